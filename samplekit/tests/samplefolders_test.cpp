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

}  // namespace
}  // namespace samplekit
