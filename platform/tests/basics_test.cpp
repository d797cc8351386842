/*
 * Tests file reading and writing, code page conversion and the temporary folder against the real
 * file system and environment. The file tests work in a folder of their own that the fixture
 * removes. The temporary folder tests change TMPDIR for the whole process, so their fixture saves
 * it and puts it back. The code page is state shared between calls as well, which makes the order
 * of lines in its test matter.
 */
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/scopedfd.h"
#include "platform/tempfolder.h"

namespace {

class PlatformFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep runs at the same time, and tests of one run, out of
        // each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("platform-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // Runs after a failed ASSERT too, so the folder does not stay behind.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(PlatformFilesTest, WholeFileRoundTripsBinaryData) {
    // The length 6 is given because a constructor without it would stop at the zero byte after
    // "a".
    std::string data("a\0b\xff\r\n", 6);
    data += std::string(200000, 'x');
    std::string path = (dir_ / "f.bin").string();
    ASSERT_EQ(platform::writeWholeFile(path, data), 0);
    std::string back;
    ASSERT_EQ(platform::readWholeFile(path, back), 0);
    EXPECT_EQ(back, data);

    ASSERT_EQ(platform::replaceFileAtomically(path, "new"), 0);
    ASSERT_EQ(platform::readWholeFile(path, back), 0);
    EXPECT_EQ(back, "new");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(PlatformFilesTest, ReadErrorsReportErrnoAndLeaveOutputEmpty) {
    // Starts with old text to show that a failed read clears it.
    std::string out = "old";
    EXPECT_EQ(platform::readWholeFile((dir_ / "missing").string(), out), ENOENT);
    EXPECT_EQ(out, "");
    EXPECT_EQ(platform::readWholeFile(dir_.string(), out), EISDIR);
    EXPECT_EQ(platform::writeWholeFile((dir_ / "no/such/dir").string(), "x"), ENOENT);
    EXPECT_EQ(platform::replaceFileAtomically((dir_ / "no/such/dir").string(), "x"), ENOENT);
    // Files in /proc report size 0, so a reader that trusted the reported size would return
    // nothing.
    ASSERT_EQ(platform::readWholeFile("/proc/self/status", out), 0);  // size unknown up front
    EXPECT_NE(out.find("Name:"), std::string::npos);
}

TEST(CodePageTest, ConvertsThroughTheCodePageAndMarksMissingCharacters) {
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    EXPECT_EQ(platform::codePageToUtf8("caf\xE9"), "caf\xC3\xA9");
    // The euro sign has no place in ISO-8859-1, and the test expects "$" for it; the accented
    // letter shrinks from two bytes to one.
    EXPECT_EQ(platform::utf8ToCodePage("caf\xC3\xA9 \xE2\x82\xAC!"), "caf\xE9 $!");
    EXPECT_EQ(platform::utf8ToCodePage("ok\xC3"), "ok");  // cut-off sequence ends the text
    EXPECT_EQ(platform::utf8ToCodePage("plain"), "plain");
    ASSERT_TRUE(platform::setCodePage("UTF-8"));
    EXPECT_EQ(platform::utf8ToCodePage("\xE2\x82\xAC"), "\xE2\x82\xAC");
    EXPECT_FALSE(platform::setCodePage("NO-SUCH-CHARSET"));
    // The refused name above must leave the earlier code page in force.
    EXPECT_EQ(platform::codePageName(), "UTF-8");
    ASSERT_TRUE(platform::setCodePage(""));
}

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("TMPDIR");
        if (old)
            saved_ = old;
        // Tells an unset TMPDIR from an empty one, so that TearDown() can restore either.
        had_ = old != nullptr;
    }
    void TearDown() override {
        if (had_) {
            setenv("TMPDIR", saved_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }
    std::string saved_;
    bool had_ = false;
};

TEST_F(TempFolderTest, UsesTmpdirOrAPrivateFolder) {
    std::string folder;
    // The trailing slash must be gone from the result.
    setenv("TMPDIR", "/tmp/", 1);
    ASSERT_EQ(platform::userTempFolder(folder), 0);
    EXPECT_EQ(folder, "/tmp");

    unsetenv("TMPDIR");
    ASSERT_EQ(platform::userTempFolder(folder), 0);
    EXPECT_EQ(folder, "/tmp/tolvenix-" + std::to_string(getuid()));
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    // The test needs mode 0700 here: a folder left open to others by an earlier run would already
    // have failed the call above with EPERM.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Opened up to others, the folder is refused rather than used.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    std::string refused;
    // EXPECT and not ASSERT, so that a failure still reaches the chmod that restores 0700; without
    // it, later calls would be refused.
    EXPECT_EQ(platform::userTempFolder(refused), EPERM);
    EXPECT_EQ(refused, "");
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
}

TEST_F(TempFolderTest, FixedNamesAreNotFollowedThroughLinks) {
    // temp_directory_path() itself reads TMPDIR, so the base is worked out before the variable is
    // changed.
    std::string base = std::filesystem::temp_directory_path() / ("tf-" + std::to_string(getpid()));
    std::filesystem::create_directories(base);
    setenv("TMPDIR", base.c_str(), 1);
    std::filesystem::create_symlink("/etc/hostname", base + "/link");
    std::string path;
    // Opening fails on the link itself, so it does not matter whether its target exists.
    int fd = platform::openInTempFolder("link", O_RDONLY, 0, path);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, ELOOP);
    fd = platform::openInTempFolder("plain", O_WRONLY | O_CREAT, 0600, path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(path, base + "/plain");
    close(fd);
    std::filesystem::remove_all(base);
}

}  // namespace
