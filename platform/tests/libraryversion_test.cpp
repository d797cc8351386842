/*
 * Checks how a library's version is read from its file name and how the file is found. The first
 * test calls the parser alone. The others use a fixture with two folders of fake libraries, whose
 * contents are irrelevant because the version comes from the name. The searches run over a given
 * list of folders, on a full path, and finally on the loader's own search path, for which the test
 * changes LD_LIBRARY_PATH and puts it back.
 */
#include "platform/libraryversion.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/tempfolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(LibraryVersion, ReadsNumbersFromTheFileName) {
    // Only digits after ".so." count, so the 3.11 in libpython3.11 is ignored. Missing parts
    // become 0, a fifth is dropped, and reading stops at the first character that does not fit:
    // "7a" gives 7 and "2.x" gives 2. With no digit right after ".so." there is no version.
    const struct {
        const char* name;
        bool ok;
        unsigned parts[4];
    } cases[] = {
        {"libX.so.6.4.2", true, {6, 4, 2, 0}},
        {"libc.so.6", true, {6, 0, 0, 0}},
        {"libfoo.so.1.2.3.4.5", true, {1, 2, 3, 4}},
        {"libpython3.11.so.1.0", true, {1, 0, 0, 0}},
        {"libfoo.so.7a", true, {7, 0, 0, 0}},
        {"libfoo.so.2.x", true, {2, 0, 0, 0}},
        {"libfoo.so", false, {}},
        {"libfoo.so.", false, {}},
        {"libfoo.so.x1", false, {}},
        {"libfoo-2.0.so", false, {}},
    };
    for (const auto& c : cases) {
        // The nines show up any part the parser fails to write: "libc.so.6" must give 6, 0, 0, 0
        // and not 6, 9, 9, 9.
        unsigned parts[4] = {9, 9, 9, 9};
        EXPECT_EQ(parseLibraryFileVersion(c.name, parts), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(std::vector<unsigned>(parts, parts + 4),
                      std::vector<unsigned>(c.parts, c.parts + 4))
                << c.name;
        }
    }
}

// A folder of fake libraries laid out as packages install them.
class LibraryFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(first());
        fs::create_directory(second());
        // second: libfake with the development link; libruntime without it.
        std::ofstream(second() / "libfake.so.6.4.2") << "x";
        // Link targets are relative to the link's own folder, so the chain runs from libfake.so
        // through libfake.so.6 to the real file.
        fs::create_symlink("libfake.so.6.4.2", second() / "libfake.so.6");
        fs::create_symlink("libfake.so.6", second() / "libfake.so");
        // With no link to follow, the highest version must win, compared as numbers: 1.10 beats
        // 1.9.9, although 1.9.9 sorts later as text.
        std::ofstream(second() / "libruntime.so.1.2") << "x";
        std::ofstream(second() / "libruntime.so.1.10") << "x";
        std::ofstream(second() / "libruntime.so.1.9.9") << "x";
        // This has the higher version 9 but belongs to another library, so matching on the start
        // of the name alone would pick it wrongly.
        std::ofstream(second() / "libruntimeX.so.9") << "x";
        std::ofstream(second() / "libplain.so") << "x";
        // first: an older libfake that comes earlier in the search.
        std::ofstream(first() / "libshadow.so.2.0.1") << "x";
        // This one is newer, but the earlier folder decides, so the search must answer 2.0.1.
        std::ofstream(second() / "libshadow.so.3.0.0") << "x";
    }
    fs::path first() const { return root_ / "first"; }
    fs::path second() const { return root_ / "second"; }
    // The list begins with a folder that does not exist, which the search has to pass over without
    // giving up.
    std::vector<std::string> folders() const {
        return {(root_ / "missing").string(), first().string(), second().string()};
    }

    testsupport::TempFolder root_{"libversion-test"};
};

TEST_F(LibraryFolderTest, FindsTheVersionAlongTheFolders) {
    const struct {
        const char* name;
        const char* text;
        const char* file;
    } cases[] = {
        {"libfake.so", "6.4.2.0", "second/libfake.so.6.4.2"},
        {"libfake.so.6", "6.4.2.0", "second/libfake.so.6.4.2"},
        {"libruntime.so", "1.10.0.0", "second/libruntime.so.1.10"},
        {"libshadow.so", "2.0.1.0", "first/libshadow.so.2.0.1"},
        {"libplain.so", "Not found", ""},
        {"libabsent.so", "Not found", ""},
    };
    for (const auto& c : cases) {
        LibraryVersion version;
        // An empty file column means that nothing may be found; the version text is then "Not
        // found" and the path is empty.
        EXPECT_EQ(findLibraryVersion(c.name, folders(), version), *c.file != '\0') << c.name;
        EXPECT_EQ(version.versionText(), c.text) << c.name;
        EXPECT_EQ(version.path, *c.file ? (root_ / c.file).string() : "") << c.name;
    }
}

TEST_F(LibraryFolderTest, KeepsTheFileTimeAndTakesPathsAsGiven) {
    fs::path file = second() / "libfake.so.6.4.2";
    auto when = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(file, when);
    LibraryVersion version;
    // A name containing a folder is used as it stands, so an empty folder list is enough. The last
    // check shows the reverse: first has no libfake.so, and the copy in second must not be taken
    // instead.
    ASSERT_TRUE(findLibraryVersion((second() / "libfake.so").string(), {}, version));
    EXPECT_EQ(version.path, file.string());
    EXPECT_EQ(version.major, 6u);
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(version.modified, st.st_mtime);
    EXPECT_FALSE(
        findLibraryVersion((first() / "libfake.so").string(), {second().string()}, version));
}

TEST_F(LibraryFolderTest, LoaderSearchPathStartsWithLdLibraryPath) {
    const char* saved = ::getenv("LD_LIBRARY_PATH");
    // The text is copied because setenv may invalidate the pointer that getenv returned.
    std::string savedText = saved ? saved : "";
    ::setenv("LD_LIBRARY_PATH", (first().string() + ":" + second().string()).c_str(), 1);
    LibraryVersion fake;
    EXPECT_TRUE(findLibraryVersion("libfake.so", fake));
    LibraryVersion libc;
    EXPECT_TRUE(findLibraryVersion("libc.so.6", libc));  // from the ld.so cache
    LibraryVersion absent;
    EXPECT_FALSE(findLibraryVersion("libtolvenix-absent.so", absent));
    // The variable is restored before the values are checked, and it is unset again if it was not
    // set, since that differs from being empty.
    if (saved) {
        ::setenv("LD_LIBRARY_PATH", savedText.c_str(), 1);
    } else {
        ::unsetenv("LD_LIBRARY_PATH");
    }
    EXPECT_EQ(fake.versionText(), "6.4.2.0");
    EXPECT_EQ(libc.major, 6u);
    EXPECT_EQ(absent.versionText(), "Not found");
}

}  // namespace
}  // namespace platform
