/*
 * Fixes the behaviour of the path helpers with tables of input texts and expected results. The
 * tables cover how URLs, drive paths and network paths are told apart, and how paths are joined,
 * cut and given another extension. The loops stream an input text with each check, so a failure
 * names its row.
 */
#include "common/paths.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(PathsTest, Classification) {
    // No row sets more than one flag. A URL scheme may not be empty or start with a digit. A drive
    // needs a separator after the colon, so "C:" alone is none. A network path needs two
    // backslashes, a server and a share.
    struct Case {
        const char* text;
        bool url;
        bool drive;
        bool network;
    } cases[] = {
        {"http://localhost", true, false, false}, {"file:///tmp/x", true, false, false},
        {"1http://x", false, false, false},       {"://x", false, false, false},
        {"C:\\data", false, true, false},         {"c:/data", false, true, false},
        {"\xc3:\\data", false, true, false},      {"C:", false, false, false},
        {"1:\\x", false, false, false},           {"\\\\server\\share", false, false, true},
        {"\\\\server", false, false, false},      {"\\\\\\x\\y", false, false, false},
        {"//server/share", false, false, false},  {"/usr/share", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hasUrlScheme(c.text), c.url) << c.text;
        EXPECT_EQ(isDrivePath(c.text), c.drive) << c.text;
        EXPECT_EQ(isNetworkPath(c.text), c.network) << c.text;
    }
}

TEST(PathsTest, JoinPath) {
    // The inserted separator is a slash whatever the base uses. It is left out when the base is
    // empty or the name begins with a separator, but an empty name still gets it: "/srv" becomes
    // "/srv/".
    struct Case {
        const char* base;
        const char* name;
        const char* expected;
    } cases[] = {
        {"http://localhost", "index.htm", "http://localhost/index.htm"},
        {"/srv/collection", "data", "/srv/collection/data"},
        {"C:\\Collection", "data", "C:\\Collection/data"},
        {"\\\\server\\share", "data", "\\\\server\\share/data"},
        // A base that ends with a separator and a name that begins with one are just appended.
        {"/srv/collection/", "/data", "/srv/collection//data"},
        {"C:\\Collection\\", "\\data", "C:\\Collection\\\\data"},
        {"/srv", "\\data", "/srv\\data"},
        {"", "data", "data"},
        {"/srv", "", "/srv/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinPath(c.base, c.name), c.expected) << c.base;
}

TEST(PathsTest, StripLastComponentAndFolder) {
    struct Case {
        const char* path;
        const char* stripped;
        const char* folder;
    } cases[] = {
        {"C:\\plexor.exe", "C:\\", "C:"},
        {"C:/dir/plexor", "C:/dir", "C:/dir"},
        {"/usr/bin/plexor", "/usr/bin", "/usr/bin"},
        {"/plexor", "/", "/plexor"},
        {"/", "/", "/"},
        {"\\plexor", "", "\\plexor"},
        {"plexor", "plexor", "plexor"},
        {"a\\b/c", "a\\b", "a\\b"},
        {"dir/", "dir", "dir"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stripLastComponent(c.path), c.stripped) << c.path;
        EXPECT_EQ(folderOfPath(c.path), c.folder) << c.path;
    }
}

TEST(PathsTest, AddSeparatorAndSetAllSeparators) {
    // The added separator repeats the last one in the path, so /tmp/a\b gets a backslash and a\b/c
    // a slash. A path with none gets a slash.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"C:\\data", "C:\\data\\"}, {"/tmp/a\\b", "/tmp/a\\b\\"}, {"a\\b/c", "a\\b/c/"},
        {"data", "data/"},          {"/tmp/", "/tmp/"},           {"", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addSeparator(c.path), c.expected) << c.path;
    // Separators are replaced one for one, so the double slash stays double.
    EXPECT_EQ(setAllSeparators("a/b\\c//d", '\\'), "a\\b\\c\\\\d");
    EXPECT_EQ(setAllSeparators("Help\\page.htm", '/'), "Help/page.htm");
}

TEST(PathsTest, Extensions) {
    // A question mark bounds the search for the dot as a separator does: page.php?x=1 has no
    // extension, page.php?x=y.z has "z".
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {
        {"a/b.c.html", "html"},  {"a.b/c", ""},     {"a.b\\c", ""}, {"page.php?x=y.z", "z"},
        {"page.php?x=1", ""},    {"page?x.y", "y"}, {"a.b?c", ""},  {"name.", ""},
        {".profile", "profile"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathExtension(c.path), c.extension) << c.path;

    // The new extension may come with or without its dot, and an empty one leaves a bare dot. Here
    // the question mark is no bound: page.php?x=1 is cut at its last dot, so the query goes too.
    struct ReplaceCase {
        const char* path;
        const char* extension;
        const char* expected;
    } replacements[] = {
        {"c.tmp", ".html", "c.html"},
        {"/tmp/Tolvenix_ErrorPage_ 1a2c3.TMP", ".html", "/tmp/Tolvenix_ErrorPage_ 1a2c3.html"},
        // The only dot lies before the last separator.
        {"C:\\a.b\\c", ".html", "C:\\a.b\\c.html"},
        {"/a.b/c", "html", "/a.b/c.html"},
        {"a.b.c", "x", "a.b.x"},
        {"c.tmp", "", "c."},
        {"c", "", "c."},
        {"page.php?x=1", "htm", "page.htm"},
    };
    for (const ReplaceCase& c : replacements) {
        DString path(c.path);
        replaceExtension(path, c.extension);
        EXPECT_EQ(path, c.expected) << c.path;
        // The std::string form must agree with the DString form on each row.
        std::string text = c.path;
        setExtension(text, c.extension);
        EXPECT_EQ(text, c.expected) << c.path;
    }
}

}  // namespace
