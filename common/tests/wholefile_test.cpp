/*
 * Checks whole-file reading and writing and the temporary file functions against real files. The
 * fixture gives each test a new folder and points TMPDIR at it, so the functions under test and
 * the fixture's path() name the same files. Later tests replace TMPDIR with a path that cannot
 * serve as a folder, or occupy the wanted name beforehand, and then check the exact error number.
 */
#include "common/wholefile.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/paths.h"
#include "common/temporaryfiles.h"
#include "platform/codepage.h"

using namespace common;

namespace {

// TMPDIR and the code page belong to the whole process, so each test must hand them back; the
// folder goes with all its content.
class FileFunctionsTest : public testing::Test {
protected:
    void SetUp() override {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X characters.
        char pattern[] = "/tmp/wholefile_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The value is copied before setenv, which may invalidate the pointer from getenv.
        // hadTmpdir_ keeps an unset variable apart from one set to an empty text.
        const char* saved = getenv("TMPDIR");
        hadTmpdir_ = saved != nullptr;
        savedTmpdir_ = saved ? saved : "";
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        if (hadTmpdir_)
            setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        platform::setCodePage("");
        std::filesystem::remove_all(folder_);
    }
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    // Reads through the standard library, so the write checks do not depend on readWholeFile. A
    // missing file gives an empty text.
    std::string readFile(const std::string& name) {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string folder_;
    bool hadTmpdir_ = false;
    std::string savedTmpdir_;
};

TEST_F(FileFunctionsTest, WriteAndReadWholeFile) {
    EXPECT_EQ(writeWholeFile("first", path("f.txt"), false), 0);
    EXPECT_EQ(writeWholeFile(" second", path("f.txt"), true), 0);
    EXPECT_EQ(readFile("f.txt"), "first second");
    EXPECT_EQ(writeWholeFile("new", path("f.txt"), false), 0);
    EXPECT_EQ(readFile("f.txt"), "new");
    // A missing file is created, but a missing folder is not.
    EXPECT_EQ(writeWholeFile("x", path("missing/f.txt"), false), -1);

    DString text("old content");
    EXPECT_EQ(readWholeFile(text, path("f.txt")), 0);
    EXPECT_EQ(text, "new");

    // The explicit length keeps the NUL in the text. With 3000 more bytes the file has 3004.
    const std::string binary = std::string("a\0b\xff", 4) + std::string(3000, 'z');
    EXPECT_EQ(writeWholeFile(binary, path("b.bin"), false), 0);
    EXPECT_EQ(readWholeFile(text, path("b.bin")), 0);
    EXPECT_EQ(text.view(), binary);
    // A limit of 3 ends just after the NUL and "b", 0 reads nothing yet succeeds, and 99999 is
    // lowered to the file's size.
    EXPECT_EQ(readWholeFile(text, path("b.bin"), 3), 0);
    EXPECT_EQ(text.view(), std::string_view("a\0b", 3));
    EXPECT_EQ(readWholeFile(text, path("b.bin"), 0), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(readWholeFile(text, path("b.bin"), 99999), 0);
    EXPECT_EQ(text.length(), 3004u);

    // Old text must not survive a failed open, nor an attempt to read a folder.
    text.assign("stale");
    EXPECT_EQ(readWholeFile(text, path("none.txt")), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(readWholeFile(text, folder_), -1);
    EXPECT_EQ(text, "");
}

TEST_F(FileFunctionsTest, WriteWholeFileFailsOnShortWrite) {
    // On Linux /dev/full can be opened, but each write to it fails with ENOSPC, as on a full disk.
    EXPECT_EQ(writeWholeFile("data", "/dev/full", true), -1);
}

TEST_F(FileFunctionsTest, CodePageName) {
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    // The name goes in with the single byte E9 and the file appears under the UTF-8 bytes C3 A9.
    EXPECT_EQ(writeWholeFileCodePageName("text", path("caf\xe9.txt"), false), 0);
    EXPECT_EQ(readFile("caf\xc3\xa9.txt"), "text");
}

TEST_F(FileFunctionsTest, TemporaryPaths) {
    // An empty name is replaced by TempFile.tmp, and a name that begins with a slash or backslash
    // gets no further separator.
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"Tolvenix_ErrorPage.html", folder_ + "/Tolvenix_ErrorPage.html"},
        {"", folder_ + "/TempFile.tmp"},
        {"/x.txt", folder_ + "/x.txt"},
        {"\\x.txt", folder_ + "\\x.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(temporaryPath(c.name), c.expected) << c.name;

    // The hexadecimal time field is padded with spaces to four characters.
    EXPECT_EQ(uniqueTemporaryPath("Tolvenix_ErrorPage", 0x000101a2, 0xbeef),
              folder_ + "/Tolvenix_ErrorPage_ 1a2beef.TMP");
    // Only the low 16 bits of the time are used: abcdef12 gives "ef12", and the second number
    // follows as "0" without padding.
    EXPECT_EQ(uniqueTemporaryPath("Base", 0xabcdef12, 0), folder_ + "/Base_ef120.TMP");
    const std::string unique = uniqueTemporaryPath("Tolvenix_ErrorPage");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(unique.rfind(folder_ + "/Tolvenix_ErrorPage_", 0), 0u) << unique;
    EXPECT_EQ(pathExtension(unique), "TMP");
    // The error page's fallback name.
    DString page(unique);
    replaceExtension(page, ".html");
    EXPECT_EQ(pathExtension(page.view()), "html");

    DString folder;
    EXPECT_EQ(temporaryFolder(folder, ""), 0);
    EXPECT_EQ(folder, folder_);
    // A name of blanks and tabs counts as empty, which gives the folder itself without a trailing
    // separator.
    temporaryFolder(folder, " \t");
    EXPECT_EQ(folder, folder_);
    temporaryFolder(folder, "Tolvenix_plexor.log");
    EXPECT_EQ(folder, folder_ + "/Tolvenix_plexor.log");

    // A folder ending with a separator gets none added.
    setenv("TMPDIR", (folder_ + "/").c_str(), 1);
    EXPECT_EQ(temporaryPath("a"), folder_ + "/a");
}

// Without a temporary folder there is no name in it: never one in the root folder instead.
TEST_F(FileFunctionsTest, UnavailableTemporaryFolderGivesNoPath) {
    std::ofstream(path("a-file")) << "x";
    const struct {
        std::string tmpdir;
        int error;
    } cases[] = {
        {path("does-not-exist"), ENOENT},
        {path("a-file"), ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        setenv("TMPDIR", c.tmpdir.c_str(), 1);
        EXPECT_EQ(temporaryPath("Tolvenix_ErrorPage.html"), "");
        EXPECT_EQ(temporaryPath(""), "");
        EXPECT_EQ(uniqueTemporaryPath("Tolvenix_ErrorPage"), "");
        DString folder("stale");
        EXPECT_EQ(temporaryFolder(folder, "Tolvenix_plexor.log"), c.error);
        EXPECT_EQ(folder, "");
        std::string written = "stale";
        // Both modes must report the folder's error and empty the path, whatever it held before.
        for (const bool exclusive : {false, true}) {
            EXPECT_EQ(writeTemporaryFile("page.html", "text", exclusive, written), c.error);
            EXPECT_EQ(written, "");
        }
    }
    EXPECT_EQ(noTemporaryFolderText(ENOTDIR),
              "there is no private temporary folder ($TMPDIR, else /tmp/tolvenix-<uid> of this "
              "user alone): Not a directory");
}

TEST_F(FileFunctionsTest, TemporaryFileIsMadeTheUsersAloneAndRewritten) {
    std::string written;
    EXPECT_EQ(writeTemporaryFile("page.html", "a longer first text", false, written), 0);
    EXPECT_EQ(written, path("page.html"));
    // Shorter than the first text, so bytes left over from it would show.
    EXPECT_EQ(writeTemporaryFile("page.html", "second", false, written), 0);
    EXPECT_EQ(readFile("page.html"), "second");
    struct stat st;
    // lstat examines the name itself, so a link would not be mistaken for the file behind it.
    ASSERT_EQ(lstat(written.c_str(), &st), 0);
    // The mask drops the file type and keeps the permission and special bits, which must be read
    // and write for the owner and nothing else.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // A new name must be new.
    EXPECT_EQ(writeTemporaryFile("page.html", "third", true, written), EEXIST);
    EXPECT_EQ(readFile("page.html"), "second");
    EXPECT_EQ(writeTemporaryFile("new.html", "fourth", true, written), 0);
    EXPECT_EQ(written, path("new.html"));
    EXPECT_EQ(readFile("new.html"), "fourth");
    ASSERT_EQ(lstat(written.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// $TMPDIR may be a folder others write (/tmp): what they put under a name first is neither
// followed nor written, whether the name is to be new or not.
TEST_F(FileFunctionsTest, TemporaryFileLeavesPlantedNamesAlone) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        // Puts something under `name`; returns the file whose content ("theirs") must stay.
        std::string (*plant)(const std::string& name, const std::string& victim);
        // Expected when the name may already exist; a name that must be new gives EEXIST in each
        // row.
        int error;
    } cases[] = {
        {"a link to a file",
         [](const std::string& name, const std::string& victim) {
             fs::create_symlink(victim, name);
             return victim;
         },
         ELOOP},
        {"a link to a missing file",
         [](const std::string& name, const std::string& victim) {
             // The target does not exist, so an open that creates through the link would make it;
             // the end of the loop checks that it is still absent.
             fs::create_symlink(victim + ".made-through-the-link", name);
             return victim;
         },
         ELOOP},
        {"a hard link",
         [](const std::string& name, const std::string& victim) {
             // Both names are then one file, so writing under the planted name would change the
             // victim.
             fs::create_hard_link(victim, name);
             return victim;
         },
         EMLINK},
        {"a FIFO",
         [](const std::string& name, const std::string& victim) {
             // Opening a FIFO for writing without a reader blocks, or fails with ENXIO when opened
             // non-blocking.
             EXPECT_EQ(mkfifo(name.c_str(), 0666), 0);
             return victim;
         },
         ENXIO},
        {"a file of another user",
         [](const std::string& name, const std::string&) {
             // ASSERT cannot be used in a function that returns a value, so this records the
             // failure and goes on.
             EXPECT_EQ(geteuid(), 0u)
                 << "making a file of another user needs the tests to run as root";
             std::ofstream(name, std::ios::binary) << "theirs";
             EXPECT_EQ(chown(name.c_str(), 65534, 65534), 0);
             // Everyone may write this file, so the refusal has to come from its owner and not
             // from its mode.
             EXPECT_EQ(chmod(name.c_str(), 0666), 0);
             return name;
         },
         EPERM},
    };
    // Lies beside the folder, so emptying the folder spares it, and on the same file system, as a
    // hard link requires.
    const std::string victim = folder_ + "-victim.txt";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name must be free again before each plant, since creating a link or FIFO over an
        // existing name fails.
        fs::remove_all(folder_);
        fs::create_directory(folder_);
        fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);  // as /tmp
        std::ofstream(victim, std::ios::binary) << "theirs";
        const std::string kept = c.plant(path("page.html"), victim);
        std::string written;
        EXPECT_EQ(writeTemporaryFile("page.html", "mine", false, written), c.error);
        EXPECT_EQ(writeTemporaryFile("page.html", "mine", true, written), EEXIST);
        // The path is reported although the write was refused, unlike when the folder itself is
        // unavailable.
        EXPECT_EQ(written, path("page.html"));
        // This is the victim, or the planted file itself in the row with another owner.
        std::ifstream in(kept, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirs");
        EXPECT_FALSE(fs::exists(victim + ".made-through-the-link"));
    }
    fs::remove(victim);
}

}  // namespace
