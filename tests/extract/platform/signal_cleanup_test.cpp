// The temporary files of the outputs being written are known to signal
// handlers, and forgotten once each output is committed or dropped
// (tests/cli/cli_test.cpp sends the signals themselves).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/output_file.h"
#include "extract/platform/signal_cleanup.h"
#include "tests/test_support.h"

namespace tovrik {
namespace {

using Names = std::vector<std::string>;

// The route of file systems that cannot make a file without a name, where the
// temporary file has its name from the start.
class NamedTemporaryFiles {
public:
    NamedTemporaryFiles() { platform::TemporaryFile::allow_unnamed(false); }
    ~NamedTemporaryFiles() { platform::TemporaryFile::allow_unnamed(true); }
};

TEST(SignalCleanup, RemovesTheTemporaryFileOfTheOutputBeingWritten) {
    const NamedTemporaryFiles named;
    // The handler removes the file also where its temporary name makes the
    // path longer than PATH_MAX.
#ifdef _WIN32
    const std::vector<std::size_t> folderLengths{0};
#else
    const std::vector<std::size_t> folderLengths{0, 4088};  // 0: a short one
#endif
    for (std::size_t length : folderLengths) {
        SCOPED_TRACE(length);
        test::TempFolder top;
        const std::string folder = length == 0 ? top.path() : test::deep_folder(top, length);
        const auto file = [&](const std::string& name) { return folder + test::kSeparator + name; };
        test::write_file(file("A.csv"), "older");
        {
            OutputFile committed(file("A.csv"));
            committed.write("newer");
            committed.commit();
        }
        {
            OutputFile dropped(file("B.csv"));
            dropped.write("never");
        }
        // One pass writes the outputs of several list files at once: all are known.
        OutputFile current(file("C.csv"));
        current.write("part");
        OutputFile alsoCurrent(file("D.csv"));
        alsoCurrent.write("part");
        Names entries = test::folder_entries(folder);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].rfind(".C.csv.", 0), 0u) << entries[0];
        EXPECT_EQ(entries[1].rfind(".D.csv.", 0), 0u) << entries[1];

        signal_cleanup::remove_registered_files();  // as the handler does
#ifdef _WIN32
        // Removed while still open, the file keeps its name until its handle is
        // closed: the console's handler ends the program right after removing it,
        // which closes it. Only the end of a process shows that (not tested).
        GTEST_SKIP() << "a file removed while open keeps its name until the program ends";
#else
        EXPECT_EQ(test::folder_entries(folder), Names{"A.csv"});
#endif
        signal_cleanup::remove_registered_files();  // nothing is left registered
        EXPECT_EQ(test::read_file(file("A.csv")), "newer");
    }
}

}  // namespace
}  // namespace tovrik
