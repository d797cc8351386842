/*
 * Checks readFileTimes on a file whose last write time was moved far into the past, on a folder
 * and on a missing name. Moving only the write time separates it from the creation time, which
 * otherwise would be nearly equal.
 */
#include "platform/filetimes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;

TEST(FileTimesTest, ReadsTheLastWriteTimeAndACreationTimeOfItsOwn) {
    testsupport::TempFolder folder("filetimes");
    const fs::path file = folder / "notes.txt";
    std::ofstream(file) << "text";
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(5);
    // 2001-09-09 01:46:40 UTC, long before the file was made.
    const int64_t past = 1000000000;
    // The file clock may count from another epoch than the system clock, so the time has to be
    // converted.
    fs::last_write_time(
        file, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(past)));

    platform::FileTimes times;
    ASSERT_EQ(platform::readFileTimes(file.string(), times), 0);
    EXPECT_TRUE(times.isRegularFile);
    EXPECT_EQ(times.lastWriteTime, past);
    // Not every file system records a creation time; without one, the field holds the last write
    // time.
    if (times.hasCreationTime)
        EXPECT_GE(times.creationTime, std::chrono::system_clock::to_time_t(before));
    else
        EXPECT_EQ(times.creationTime, past);
}

TEST(FileTimesTest, AFolderIsNoRegularFileAndAMissingFileGivesItsError) {
    testsupport::TempFolder folder("filetimes");
    platform::FileTimes times;
    ASSERT_EQ(platform::readFileTimes(folder.path().string(), times), 0);
    EXPECT_FALSE(times.isRegularFile);

    platform::FileTimes untouched;
    // The 7 is a marker: a failed call must return the error and leave the caller's values as they
    // were.
    untouched.lastWriteTime = 7;
    EXPECT_EQ(platform::readFileTimes((folder / "missing").string(), untouched), ENOENT);
    EXPECT_EQ(untouched.lastWriteTime, 7);
}

}  // namespace
