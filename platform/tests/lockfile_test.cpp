/*
 * Checks LockFile, a lock held through a file at a given path. The tests cover two holders
 * competing, a locked file whose name is moved or removed, and names under which no lock file can
 * be opened. The lock file lies in a folder of its own, "index", so that a test can rename the
 * whole folder while the lock is held.
 */
#include "platform/lockfile.h"

#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testsupport/tempfolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class LockFileTest : public ::testing::Test {
protected:
    std::string Lock() const { return (folder_ / "index" / "writer.lock").string(); }
    void SetUp() override { fs::create_directory(folder_ / "index"); }

    testsupport::TempFolder folder_{"lockfile"};
};

// Both objects live in one process, so the lock must belong to the object; classic fcntl record
// locks belong to the process and would let the second one in.
TEST_F(LockFileTest, OneHolderAtATimeEvenInOneProcess) {
    LockFile first;
    LockFile second;
    ASSERT_EQ(first.lock(Lock()), LockFileStatus::kLocked);
    EXPECT_TRUE(first.isAt(Lock()));
    EXPECT_EQ(second.lock(Lock()), LockFileStatus::kBusy);
    EXPECT_FALSE(second.held());
    first.unlock();
    EXPECT_EQ(second.lock(Lock()), LockFileStatus::kLocked);
}

// The lock goes with its folder: the name no longer leads to the locked file once the folder
// is moved away or the file removed, and a lock on whatever lies there now is free.
TEST_F(LockFileTest, IsAtTellsWhetherTheNameStillLeadsToTheLockedFile) {
    LockFile held;
    ASSERT_EQ(held.lock(Lock()), LockFileStatus::kLocked);
    fs::rename(folder_ / "index", folder_ / "moved");
    EXPECT_FALSE(held.isAt(Lock()));
    EXPECT_TRUE(held.isAt((folder_ / "moved" / "writer.lock").string()));
    // The old name now leads to a new file, so locking it succeeds while `held` still has the
    // moved one.
    fs::create_directory(folder_ / "index");
    LockFile other;
    EXPECT_EQ(other.lock(Lock()), LockFileStatus::kLocked);
    fs::remove(folder_ / "moved" / "writer.lock");
    EXPECT_FALSE(held.isAt((folder_ / "moved" / "writer.lock").string()));
}

TEST_F(LockFileTest, WhatLiesUnderTheNameDecides) {
    LockFile file;
    // Locking creates the file but not its folder, and a missing folder has its own status.
    EXPECT_EQ(file.lock((folder_ / "missing" / "writer.lock").string()), LockFileStatus::kMissing);
    fs::create_symlink(folder_ / "elsewhere.lock", Lock());
    EXPECT_EQ(file.lock(Lock()), LockFileStatus::kFailed);
    EXPECT_EQ(file.error(), ELOOP);
    // The link's target does not exist, so following the link would have created it.
    EXPECT_FALSE(fs::exists(folder_ / "elsewhere.lock")) << "the link was followed";
    fs::remove(Lock());
    fs::create_directory(Lock());
    EXPECT_EQ(file.lock(Lock()), LockFileStatus::kFailed);
    EXPECT_FALSE(file.held());
}

}  // namespace
}  // namespace platform
