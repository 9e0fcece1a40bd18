// The temporary file of the output being written is known to signal handlers,
// and forgotten once the output is committed or dropped, so that each next
// output takes its place (tests/cli_test.cpp sends the signals themselves).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/output_file.h"
#include "extract/signal_cleanup.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using Names = std::vector<std::string>;

TEST(SignalCleanup, RemovesTheTemporaryFileOfTheOutputBeingWritten) {
    test::TempFolder dir;
    test::write_file(dir.file("A.csv"), "older");
    {
        OutputFile committed(dir.file("A.csv"));
        committed.write("newer");
        committed.commit();
    }
    {
        OutputFile dropped(dir.file("B.csv"));
        dropped.write("never");
    }
    OutputFile current(dir.file("C.csv"));
    current.write("part");
    Names entries = test::folder_entries(dir.path());
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].rfind(".C.csv.", 0), 0u) << entries[0];

    signal_cleanup::remove_registered_file();  // as the handler does
#ifdef _WIN32
    // Removed while still open, the file keeps its name until its handle is
    // closed: the console's handler ends the program right after removing it,
    // which closes it. Only the end of a process shows that (not tested).
    GTEST_SKIP() << "a file removed while open keeps its name until the program ends";
#else
    EXPECT_EQ(test::folder_entries(dir.path()), Names{"A.csv"});
#endif
    signal_cleanup::remove_registered_file();  // nothing is left registered
    EXPECT_EQ(test::read_file(dir.file("A.csv")), "newer");
}

}  // namespace
}  // namespace tovrik
