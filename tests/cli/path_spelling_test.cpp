// Paths from the command line made absolute and cut into folder and name, by
// the rules of POSIX systems and of Windows (both tested everywhere).

#include <gtest/gtest.h>

#include <string>

#include "cli/path_spelling.h"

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
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.path + " in " + tc.cwd);
        EXPECT_EQ(absolute_path(tc.path, tc.cwd, tc.style), tc.absolute);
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
        split_path(tc.path, folder, name, tc.style);
        EXPECT_EQ(folder, tc.folder);
        EXPECT_EQ(name, tc.name);
    }
}

}  // namespace
}  // namespace tovrik::cli
