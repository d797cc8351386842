/*
 * Checks the private folder on the real file system: its place, its mode, the numbering of names,
 * and its removal with the object. The fixture points TMPDIR at a test folder, so a test can look
 * inside and take names before the class reaches them.
 */
#include "samplekit/privatetempfolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testsupport/tempfolder.h"

namespace samplekit {
namespace {

namespace fs = std::filesystem;

// The user's temporary folder pointed at a test folder for the test's length.
class PrivateTempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("TMPDIR", temp_.string().c_str(), 1); }
    void TearDown() override { ::unsetenv("TMPDIR"); }
    // As a member it is made before SetUp and removed after TearDown, so TMPDIR names it only
    // while it lives.
    testsupport::TempFolder temp_{"samplekit-temp"};
};

TEST_F(PrivateTempFolderTest, NamesKeepTheirNumberingAndTakeTheExtensionAsked) {
    PrivateTempFolder folder("sample-");
    const std::string first = folder.NewFileName();
    EXPECT_EQ(fs::path(first).filename(), "~CVT1.HTM");
    EXPECT_EQ(fs::path(folder.NewFileName(".rtf")).filename(), "~CVT2.rtf");
    EXPECT_EQ(fs::path(first).parent_path().parent_path(), temp_.path());
    // The mask leaves out the special bits; owner_all is mode 0700.
    EXPECT_EQ(fs::status(folder.Path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(PrivateTempFolderTest, NewFilesAreCreatedEmptyAndNeverReuseATakenName) {
    // Declared outside the block, so that the path is still at hand after the folder object is
    // gone.
    std::string made;
    {
        PrivateTempFolder folder("sample-");
        // Take the next two names before the folder hands them out: a file and a link that
        // points outside.
        const std::string probe = folder.NewFileName(".txt");  // ~CVT1.txt, left free
        const fs::path dir = fs::path(probe).parent_path();
        testsupport::writeFile(dir / "~CVT2.txt", "someone else's");
        const fs::path outside = temp_ / "outside.txt";
        testsupport::writeFile(outside, "keep");
        fs::create_symlink(outside, dir / "~CVT3.txt");

        // The tries for 2 and 3 fail on the file and on the link, so the third try makes number 4.
        made = folder.CreateNewFile(".txt");
        EXPECT_EQ(fs::path(made).filename(), "~CVT4.txt");
        EXPECT_TRUE(fs::is_regular_file(made));
        EXPECT_EQ(fs::file_size(made), 0u);
        EXPECT_EQ(testsupport::readFile(dir / "~CVT2.txt"), "someone else's");
        // Opening the link for plain writing would have emptied this file.
        EXPECT_EQ(testsupport::readFile(outside), "keep");
        EXPECT_NE(folder.CreateNewFile(".txt"), made);
    }
    EXPECT_FALSE(fs::exists(fs::path(made).parent_path())) << "the folder goes with the object";
}

TEST_F(PrivateTempFolderTest, GivesUpWhenEveryNameItTriesIsTaken) {
    PrivateTempFolder folder("sample-");
    const fs::path dir = fs::path(folder.NewFileName(".txt")).parent_path();
    // Number 1 is used up by the call above, so the 16 tries cover 2 to 17; taking names up to 40
    // leaves room to spare.
    for (int n = 2; n <= 40; ++n)
        testsupport::writeFile(dir / ("~CVT" + std::to_string(n) + ".txt"), "x");
    EXPECT_EQ(folder.CreateNewFile(".txt"), "");
}

}  // namespace
}  // namespace samplekit
