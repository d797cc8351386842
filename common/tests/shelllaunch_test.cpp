/*
 * Runs ShellLaunch2 with TOLVENIX_SHELL_OPEN naming a script that records its arguments, then with
 * it naming a file that does not exist. The return value, the log line, the recorded argument and
 * errno are checked.
 */
#include "common/shelllaunch.h"

#include "common/ddebuglog.h"
#include "platform/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace common;

namespace {

namespace fs = std::filesystem;

TEST(ShellLaunch2, HandsTheFileToTheOpener) {
    std::string pattern = (fs::temp_directory_path() / "shelllaunch-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path folder = pattern;
    fs::path record = folder / "record";
    // A bar follows each argument, so a path split at its blank would show as two fields. The
    // rename makes the record appear only once it is complete.
    std::ofstream(folder / "opener")
        << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << record.string() << ".tmp'\nmv '"
        << record.string() << ".tmp' '" << record.string() << "'\n";
    fs::permissions(folder / "opener", fs::perms::owner_all);
    ::setenv("TOLVENIX_SHELL_OPEN", (folder / "opener").c_str(), 1);
    DDebugLog log("launch.log", folder.c_str(), DDebugLog::kEnableAtOnce);

    EXPECT_EQ(ShellLaunch2("/tmp/Halvane Results.xml", 1), 0);
    std::string logged;
    ASSERT_EQ(platform::readWholeFile((folder / "launch.log").string(), logged), 0);
    EXPECT_NE(logged.find("ShellLaunch2 /tmp/Halvane Results.xml\r\n"), std::string::npos);
    // The opener may still be running after ShellLaunch2 returns, so wait up to 500 times 10 ms,
    // five seconds.
    for (int i = 0; i < 500 && !fs::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string opened;
    std::getline(std::ifstream(record), opened);
    EXPECT_EQ(opened, "/tmp/Halvane Results.xml|");

    ::setenv("TOLVENIX_SHELL_OPEN", (folder / "missing").c_str(), 1);
    errno = 0;
    EXPECT_EQ(ShellLaunch2("x", 1), -1);
    EXPECT_EQ(errno, ENOENT);
    ::unsetenv("TOLVENIX_SHELL_OPEN");
    fs::remove_all(folder);
}

}  // namespace
