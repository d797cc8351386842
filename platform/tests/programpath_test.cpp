/*
 * Checks the reported path and folder of the running program against /proc/self/exe.
 */
#include "platform/programpath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace platform {
namespace {

TEST(ProgramPath, IsTheRunningTestProgram) {
    std::string path;
    ASSERT_EQ(programFilePath(path), 0);
    EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
    // This is the file name of the built test, so renaming the build target means changing it
    // here.
    EXPECT_EQ(std::filesystem::path(path).filename(), "platform_programpath_test");
    std::string folder;
    ASSERT_EQ(programFolder(folder), 0);
    EXPECT_EQ(folder, std::filesystem::path(path).parent_path().string());
}

}  // namespace
}  // namespace platform
