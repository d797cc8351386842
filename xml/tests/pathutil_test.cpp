/*
 * Checks path classification, normalization and joining against tables of literal cases. Each loop
 * uses EXPECT_EQ, so a failing row is reported with its input and the remaining rows still run.
 * Inputs mix both separators, drive letters, shares and URLs.
 */
#include "xml/pathutil.h"

#include <gtest/gtest.h>

using xml::isRelativePath;
using xml::normalizePath;
using xml::resolvePath;

namespace {

// A drive letter makes a path absolute only with a separator after it, so "C:x" is relative and
// "c:/Data" is not.
TEST(PathUtilTest, IsRelativePath) {
    struct Case {
        const char* path;
        bool relative;
    } cases[] = {
        {"Indexes/Manuals", true},
        {"Indexes\\Manuals", true},
        {"", true},
        {"C:", true},
        {"C:x", true},
        {"/srv/idx", false},
        {"\\Data", false},
        {"C:\\Data", false},
        {"c:/Data", false},
        {"\\\\server\\share", false},
        {"http://host/x", false},
        {"..\\up", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isRelativePath(c.path), c.relative) << c.path;
}

// A ".." stops at the root, which for a share includes both the server and share names. Relative
// paths have no root, so "../../x" keeps its leading parts.
TEST(PathUtilTest, NormalizePath) {
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\Data\\Web\\..\\.\\Indexes\\Manuals", "C:/Data/Indexes/Manuals"},
        {"/a//b/./c/../d", "/a/b/d"},
        {"/a/../../b", "/b"},
        {"/..", "/"},
        {"/", "/"},
        {"a/../b", "b"},
        {"../x/./y", "../x/y"},
        {"../../x", "../../x"},
        {"C:\\..\\x", "C:/x"},
        {"C:", "C:"},
        {"\\\\server\\share\\dir\\..\\f", "//server/share/f"},
        {"\\\\server\\share\\..\\..", "//server/share"},
        {"http://host/a/../b", "http://host/b"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(normalizePath(c.path), c.expected) << c.path;
}

// Only relative paths are joined to the folder and normalized: "..\Shared\Index" drops Web from
// "C:\Data\Web".
TEST(PathUtilTest, ResolvePath) {
    struct Case {
        const char* path;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"..\\Shared\\Index", "C:\\Data\\Web", "C:/Data/Shared/Index"},
        {"../Shared/Index", "/data/Web", "/data/Shared/Index"},
        {"Index", "/data/Web/", "/data/Web/Index"},
        {"Index", "", "Index"},
        {"/abs/./x", "/data", "/abs/./x"},  // absolute paths are returned as they are
        {"D:\\x\\..\\y", "/data", "D:\\x\\..\\y"},
        {"search?q=1", "http://host/app", "http://host/app/search?q=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolvePath(c.path, c.folder), c.expected) << c.path << " in " << c.folder;
    }
}

}  // namespace
