// How the window spells Windows paths, apart from Windows' calls: a path
// handed over with the \\?\ prefix is shown and kept without it, and one with
// a name that ends in a dot or a space gets it back for the calls, which
// would otherwise cut that name.

#include <gtest/gtest.h>

#include <string>

#include "extract/platform/windows_path_spelling.h"

namespace tovrik::platform {
namespace {

TEST(WindowsPathSpelling, ThePrefixIsTakenOffForShowing) {
    EXPECT_EQ(plain_windows_path("\\\\?\\C:\\data\\a.csv"), "C:\\data\\a.csv");
    EXPECT_EQ(plain_windows_path("\\\\?\\C:\\"), "C:\\");
    EXPECT_EQ(plain_windows_path("\\\\?\\UNC\\server\\share\\a"), "\\\\server\\share\\a");
    for (const char* asItIs : {"C:\\data", "\\\\server\\share\\a", "data\\a.csv", "\\\\.\\pipe\\x", ""}) {
        EXPECT_EQ(plain_windows_path(asItIs), asItIs);
    }
}

TEST(WindowsPathSpelling, NamesEndingInADotOrASpaceAreTold) {
    for (const char* cut : {"C:\\x\\a.", "C:\\x\\a.\\orders.csv", "C:\\b \\c", "C:/x/b ", "\\\\server\\share \\a", "C:\\x\\...\\y"}) {
        EXPECT_TRUE(has_name_windows_cuts(cut)) << cut;
    }
    for (const char* whole : {"C:\\x\\a.b", "C:\\x\\.\\y", "C:\\x\\..\\y", "C:\\x\\", "C:\\ x\\y", "C:\\", ""}) {
        EXPECT_FALSE(has_name_windows_cuts(whole)) << whole;
    }
}

TEST(WindowsPathSpelling, AbsolutePathsAreResolvedByNameKeepingEveryNameWhole) {
    struct Case {
        const char* given;
        const char* resolved;
    };
    for (const Case& c : {
             Case{"C:\\data\\a.", "C:\\data\\a."},
             Case{"c:/data//b \\.\\x\\..\\orders.csv", "C:\\data\\b \\orders.csv"},
             Case{"C:\\data\\a.\\", "C:\\data\\a."},
             Case{"C:\\..\\..", "C:\\"},
             Case{"C:/", "C:\\"},
             Case{"\\\\server\\share", "\\\\server\\share\\"},
             Case{"\\\\server\\share\\..\\a. ", "\\\\server\\share\\a. "},
             Case{"//server/share/x", "\\\\server\\share\\x"},
             // Not absolute: the system's current folder is needed first.
             Case{"data\\a.", ""},
             Case{"C:data", ""},
             Case{"\\data", ""},
             Case{"\\\\server", ""},
             Case{"\\\\server\\", ""},
         }) {
        EXPECT_EQ(resolved_windows_path(c.given), c.resolved) << c.given;
    }
}

TEST(WindowsPathSpelling, ThePrefixIsPutOnForTheCalls) {
    EXPECT_EQ(prefixed_windows_path("C:\\data\\a."), "\\\\?\\C:\\data\\a.");
    EXPECT_EQ(prefixed_windows_path("\\\\server\\share\\b "), "\\\\?\\UNC\\server\\share\\b ");
    // And off again as it was.
    for (const char* path : {"C:\\data\\a.", "\\\\server\\share\\b ", "C:\\"}) {
        EXPECT_EQ(plain_windows_path(prefixed_windows_path(path)), path);
    }
}

}  // namespace
}  // namespace tovrik::platform
