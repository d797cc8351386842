#include "samplekit/samplefolders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

namespace samplekit {
namespace {

TEST(SampleFoldersTest, WritableFilesLieInTheUsersDataFolder) {
    ::setenv("XDG_DATA_HOME", "/srv/ann/data", 1);
    const SampleFolders folders = SampleFolders::ForProgram("dorvel");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folders.data, "/srv/ann/data/tolvenix/dorvel");
    EXPECT_EQ(folders.defaultIndex, "/srv/ann/data/tolvenix/dorvel/index");
    EXPECT_EQ(std::filesystem::path(folders.debugLog).filename(), "debuglog.txt");
    EXPECT_EQ(folders.program, std::filesystem::canonical("/proc/self/exe").parent_path().string());
}

// With no usable temporary folder the log used to become "/debuglog.txt", at the root; it is a
// name without a folder now, which the engine refuses to place anywhere but the private
// temporary folder.
TEST(SampleFoldersTest, TheDebugLogNeverFallsBackToTheRoot) {
    const std::string notAFolder = "/proc/self/exe";
    ::setenv("TMPDIR", notAFolder.c_str(), 1);
    const SampleFolders folders = SampleFolders::ForProgram("velmora");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(folders.debugLog, "debuglog.txt");
}

}  // namespace
}  // namespace samplekit
