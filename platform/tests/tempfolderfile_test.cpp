/*
 * Checks writing files into the temporary folder and reading and setting environment variables.
 * The fixture redirects TMPDIR to a folder of its own, so writeTempFolderFile works there and the
 * tests can prepare obstacles beside its target. Results are errno values, with 0 for success.
 */
#include "platform/tempfolderfile.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/environmentvariable.h"

#include "testsupport/tempfolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using testsupport::readFile;

// Each test gets its own temporary folder through TMPDIR.
class TempFolderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An unset and an empty TMPDIR are both kept as an empty string, and TearDown unsets the
        // variable for either.
        saved_ = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", folder_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", saved_.c_str(), 1);
    }

    testsupport::TempFolder folder_{"tempfolderfile"};
    std::string saved_;
};

TEST_F(TempFolderFileTest, WritesAndReplaces) {
    std::string path;
    // The first text is longer than the second, so a file not cut on replacement would show
    // leftovers.
    ASSERT_EQ(writeTempFolderFile("page.html", "a longer first text", false, path), 0);
    EXPECT_EQ(path, (folder_ / "page.html").string());
    ASSERT_EQ(writeTempFolderFile("page.html", "second", false, path), 0);
    EXPECT_EQ(readFile(folder_ / "page.html"), "second");
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must allow reading and writing to the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(TempFolderFileTest, RefusesWhatItMustNotWriteThrough) {
    const fs::path victim = folder_ / "victim.txt";
    std::ofstream(victim) << "keep";
    std::string path;

    // With true as the third argument an existing file is an error; with false, as above, it is
    // replaced.
    EXPECT_EQ(writeTempFolderFile("victim.txt", "new", true, path), EEXIST);
    EXPECT_EQ(readFile(victim), "keep");

    fs::create_symlink(victim, folder_ / "link.html");
    // The link itself is refused, so its target keeps its text. The path is filled in even though
    // the call fails.
    EXPECT_EQ(writeTempFolderFile("link.html", "new", false, path), ELOOP);
    EXPECT_EQ(path, (folder_ / "link.html").string());
    EXPECT_EQ(readFile(victim), "keep");

    ASSERT_EQ(::mkfifo((folder_ / "fifo.html").c_str(), 0600), 0);
    // Nobody reads this FIFO, so an ordinary open for writing would block and hang the test; ENXIO
    // is the immediate answer.
    EXPECT_EQ(writeTempFolderFile("fifo.html", "new", false, path), ENXIO);

    fs::create_directory(folder_ / "folder.html");
    EXPECT_NE(writeTempFolderFile("folder.html", "new", false, path), 0);
}

TEST(EnvironmentVariableTest, SetsAndReads) {
    ASSERT_EQ(setEnvironmentVariable("TOLVENIX_TEST_VALUE", "/media/cd/data"), 0);
    std::string value;
    ASSERT_TRUE(environmentVariable("TOLVENIX_TEST_VALUE", value));
    EXPECT_EQ(value, "/media/cd/data");
    // An empty value still counts as set: reading succeeds and gives "". Only after unsetenv does
    // reading fail.
    ASSERT_EQ(setEnvironmentVariable("TOLVENIX_TEST_VALUE", ""), 0);
    ASSERT_TRUE(environmentVariable("TOLVENIX_TEST_VALUE", value));
    EXPECT_EQ(value, "");
    ::unsetenv("TOLVENIX_TEST_VALUE");
    EXPECT_FALSE(environmentVariable("TOLVENIX_TEST_VALUE", value));

    // A name that is empty or contains "=" cannot name a variable.
    EXPECT_EQ(setEnvironmentVariable("", "x"), EINVAL);
    EXPECT_EQ(setEnvironmentVariable("A=B", "x"), EINVAL);
}

}  // namespace
}  // namespace platform
