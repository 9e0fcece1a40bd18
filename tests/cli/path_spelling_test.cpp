// Paths from the command line made absolute and cut into folder and name, by
// the rules of POSIX systems and of Windows (both tested everywhere).

#include <gtest/gtest.h>

#include <string>

#include "cli/path_spelling.h"
#include "extract/text/utf16.h"

namespace tovrik::cli {
namespace {

TEST(PathSpelling, AbsolutePaths) {
    struct Case {
        PathStyle style;
        std::string path;
        std::string cwd;
        std::string absolute;
    };
    const PathStyle P = PathStyle::Posix, W = PathStyle::Windows;
    // Each row gives a style, the path as typed, the current folder and the expected spelling; the
    // style is an argument, so the result never depends on the host. On Windows, forward slashes
    // become backslashes; a rooted "\\x" takes the current drive; "C:a.csv" joins a current folder
    // on the same drive even in another case, while "D:a.csv" goes to D's root; ".." never climbs
    // above the drive or the server share.
    const Case cases[] = {
        {P, "a.csv", "/data", "/data/a.csv"},
        {P, "./sub/a.csv", "/data", "/data/sub/a.csv"},
        {P, "././a.csv", "/", "/a.csv"},
        {P, ".", "/data", "/data"},
        {P, "sub//", "/data", "/data/sub"},
        {P, "/x/a.csv", "/data", "/x/a.csv"},
        {P, "/", "/data", "/"},
        {P, "//", "/data", "/"},
        {P, "C:\\a.csv", "/data", "/data/C:\\a.csv"},  // a file name like any other
        {W, "a.csv", "C:\\data", "C:\\data\\a.csv"},
        {W, "sub/a.csv", "C:\\data", "C:\\data\\sub\\a.csv"},
        {W, ".\\a.csv", "C:\\data", "C:\\data\\a.csv"},
        {W, "./a.csv", "C:\\", "C:\\a.csv"},
        {W, ".", "C:\\data", "C:\\data"},
        {W, "sub\\", "C:\\data", "C:\\data\\sub"},
        {W, "D:\\x\\a.csv", "C:\\data", "D:\\x\\a.csv"},
        {W, "d:/x/a.csv", "C:\\data", "d:\\x\\a.csv"},
        {W, "C:\\", "C:\\data", "C:\\"},
        {W, "C:/", "C:\\data", "C:\\"},
        {W, "\\x\\a.csv", "C:\\data", "C:\\x\\a.csv"},
        {W, "\\", "C:\\data", "C:\\"},
        {W, "C:a.csv", "c:\\data", "c:\\data\\a.csv"},
        {W, "D:a.csv", "C:\\data", "D:\\a.csv"},
        {W, "D:", "C:\\data", "D:\\"},
        {W, "\\\\server\\share\\a.csv", "C:\\data", "\\\\server\\share\\a.csv"},
        {W, "//server/share/a.csv", "C:\\data", "\\\\server\\share\\a.csv"},
        {W, "a.csv", "\\\\server\\share\\data", "\\\\server\\share\\data\\a.csv"},
        // Tidied: Windows takes ".." by the spelling.
        {W, "..\\a\\b.lst", "C:\\data\\x", "C:\\data\\a\\b.lst"},
        {W, "sub\\.\\..\\..\\a.lst", "C:\\data", "C:\\a.lst"},
        {W, "..\\..\\..\\a.lst", "C:\\data", "C:\\a.lst"},
        {W, "..", "C:\\data", "C:\\"},
        {W, "C:\\x\\.\\y\\\\..\\a.csv", "D:\\", "C:\\x\\a.csv"},
        {W, "\\..\\a.csv", "C:\\data", "C:\\a.csv"},
        {W, "D:..\\a.csv", "C:\\data", "D:\\a.csv"},
        {W, "..\\..\\a.csv", "\\\\server\\share\\data", "\\\\server\\share\\a.csv"},
        {W, "\\\\?\\C:\\x\\..\\a.csv", "C:\\data", "\\\\?\\C:\\x\\..\\a.csv"},  // as it is
        // Without the file system's word, POSIX systems keep "..": after a
        // symbolic link it is not the name before it.
        {P, "../a/b.lst", "/data/x", "/data/x/../a/b.lst"},
        {P, "a/./b/.//c", "/data", "/data/a/b/c"},
        {P, "/..", "/data", "/"},
        {P, "/../../a", "/data", "/a"},
    };
    for (const Case& tc : cases) {
        // SCOPED_TRACE labels a failure with its path and folder, since one test runs every row.
        SCOPED_TRACE(tc.path + " in " + tc.cwd);
        // No PlainFolderCheck is passed here, so a POSIX ".." stays as typed except right under
        // the root, where "/.." is "/".
        EXPECT_EQ(absolute_path(tc.path, tc.cwd, tc.style), tc.absolute);
    }
}

// On POSIX systems "a/.." goes where a is a plain folder, and only there.
TEST(PathSpelling, DotDotAfterPlainFoldersOnly) {
    struct Case {
        std::string path;
        std::string absolute;
    };
    // Plain folders: /data, /data/x, /data/x/y; /data/link is a symbolic link.
    const PlainFolderCheck plain = [](const std::string& folder) {
        return folder == "/data" || folder == "/data/x" || folder == "/data/x/y";
    };
    // "/data/x/../link/../a.lst" shows the steps: x is plain, so "x/.." goes, leaving "link/..",
    // which stays because link is not plain. "../../../../a.lst" from /data/x climbs to /data,
    // then to "/", and stops there.
    const Case cases[] = {
        {"../a/b.lst", "/data/a/b.lst"},
        {"y/../../a.lst", "/data/a.lst"},
        {"../../../../a.lst", "/a.lst"},
        {"/data/link/../a.lst", "/data/link/../a.lst"},
        {"/data/link/../../a.lst", "/data/link/../../a.lst"},  // nothing before a kept ".." goes
        {"/data/link/../x/y/../a.lst", "/data/link/../x/y/../a.lst"},
        {"/data/x/../link/../a.lst", "/data/link/../a.lst"},
        {"/data/missing/../a.lst", "/data/missing/../a.lst"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.path);
        // Every row starts from /data/x, so a relative "../a/b.lst" reads "/data/x/../a/b.lst"
        // before it is tidied.
        EXPECT_EQ(absolute_path(tc.path, "/data/x", PathStyle::Posix, plain), tc.absolute);
    }
}

// Windows' device names, which no file can have in any folder.
TEST(PathSpelling, DeviceNames) {
    // A match ignores case, spaces at the end of the stem ("PRN ", "CON .lst") and everything
    // after the first dot ("Aux.tar.lst").
    for (const char* name : {"CON", "con.lst", "NUL", "nul.csv", "Aux.tar.lst", "PRN ", "CON .lst", "COM1.lst",
                             "lpt9", "CONIN$", "conout$.lst", "COM\xC2\xB9.lst"})
        EXPECT_TRUE(is_device_name(name)) << name;
    // Only the whole stem counts. A longer stem ("CONS", "NULL", "xCON"), the word as an extension
    // ("a.con"), COM or LPT with no digit, with 0 or with two digits, full-width letters, and an
    // empty stem are all rejected.
    for (const char* name : {"CONS.lst", "a.con", "COM", "COM0.lst", "COM10", "LPT", "NULL.csv", "ＣＯＮ.lst", "xCON",
                             "", ".lst"})
        EXPECT_FALSE(is_device_name(name)) << name;
}

TEST(PathSpelling, Wildcards) {
    // has_wildcards reports whether the name holds a "*" or a "?".
    EXPECT_TRUE(has_wildcards("*.lst"));
    EXPECT_TRUE(has_wildcards("a?.lst"));
    EXPECT_FALSE(has_wildcards("a.lst"));
    struct Case {
        std::u16string pattern;
        std::u16string name;
        bool matches;
    };
    // "*" takes any run of characters, none included, and "?" takes exactly one. The pattern must
    // cover the whole name, so "*A*B" fails on "XAYBZ" because nothing may follow the last B, and
    // "*?" fails on "" because "?" needs a character.
    const Case cases[] = {
        {u"*.LST", u"A.LST", true},
        {u"*.LST", u".LST", true},
        {u"*.LST", u"A.LST.CSV", false},
        {u"*.LST", u"A.LSTX", false},
        {u"*", u"ANY.THING", true},
        {u"*", u"", true},
        {u"A?.LST", u"AB.LST", true},
        {u"A?.LST", u"A.LST", false},
        {u"A?.LST", u"ABC.LST", false},
        {u"*A*B*", u"XAYBZ", true},
        {u"*A*B", u"XAYBZ", false},
        {u"**.LST", u"A.LST", true},
        {u"東*.LST", u"東京.LST", true},
        {u"?.LST", u"\U0002000B.LST", true},  // a surrogate pair is one character
        {u"??.LST", u"\U0002000B.LST", false},
        {u"*?", u"", false},
    };
    for (const Case& tc : cases) {
        // The strings are UTF-16, so they are turned to UTF-8 for the trace message.
        SCOPED_TRACE(utf8_of(tc.pattern) + " " + utf8_of(tc.name));
        EXPECT_EQ(wildcard_matches(tc.pattern, tc.name), tc.matches);
    }
}

// A relative path needs the current folder, which may not be known.
TEST(PathSpelling, WhatNeedsTheCurrentFolder) {
    struct Case {
        PathStyle style;
        std::string path;
        bool absolute;
    };
    const PathStyle P = PathStyle::Posix, W = PathStyle::Windows;
    // POSIX knows only a leading "/", so "C:\\x" is relative there. On Windows only a drive with a
    // slash, or a "\\\\" or "//" server share, is absolute; "\\x" still needs the current drive
    // and "C:x" the current folder on C.
    const Case cases[] = {
        {P, "/x", true}, {P, "x", false}, {P, "C:\\x", false},
        {W, "C:\\x", true}, {W, "C:/x", true}, {W, "\\\\s\\h", true}, {W, "//s/h", true},
        {W, "\\x", false}, {W, "/x", false}, {W, "C:x", false}, {W, "x", false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.path);
        EXPECT_EQ(is_absolute(tc.path, tc.style), tc.absolute);
    }
}

TEST(PathSpelling, FolderAndName) {
    struct Case {
        PathStyle style;
        std::string path;
        std::string folder;
        std::string name;
    };
    const PathStyle P = PathStyle::Posix, W = PathStyle::Windows;
    // The folder keeps a trailing separator only at a root ("/", "C:\\"). A root or a bare server
    // share splits into itself and the name ".".
    const Case cases[] = {
        {P, "/data/a.csv", "/data", "a.csv"},
        {P, "/a.csv", "/", "a.csv"},
        {P, "/", "/", "."},
        {W, "C:\\data\\a.csv", "C:\\data", "a.csv"},
        {W, "C:\\a.csv", "C:\\", "a.csv"},
        {W, "C:\\", "C:\\", "."},
        {W, "\\\\server\\share\\a.csv", "\\\\server\\share", "a.csv"},
        {W, "\\\\server\\share", "\\\\server\\share", "."},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.path);
        std::string folder, name;
        // split_path returns its results through the two out-parameters, which are declared fresh
        // for each row.
        split_path(tc.path, folder, name, tc.style);
        EXPECT_EQ(folder, tc.folder);
        EXPECT_EQ(name, tc.name);
    }
}

}  // namespace
}  // namespace tovrik::cli
