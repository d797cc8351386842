/*
 * Checks how shellOpen starts an opener, using a shell script in a temporary folder instead of a
 * real one. SetUp writes the script and names it in TOLVENIX_SHELL_OPEN; the script leaves a
 * record file, which recorded() waits for, reads and removes. The tests compare its lines with the
 * target they passed. The failure test points the variable at openers that cannot be run and
 * expects an errno value back.
 */
#include "platform/shellopen.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "testsupport/tempfolder.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// TOLVENIX_SHELL_OPEN points at a script that records its arguments, its session and its
// standard input in a file, as an opener would receive them.
class ShellOpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        record_ = folder_ / "record";
        fs::path opener = folder_ / "opener";
        // The record holds the argument count, the arguments, the session id (sixth field of the
        // process's stat line) and what standard input is linked to. The count and arguments must
        // be printed first, since "set --" replaces them. The final mv makes the record appear
        // under its name only when complete.
        std::ofstream(opener) << "#!/bin/sh\n"
                                 "{ echo \"$#\"; printf '%s\\n' \"$@\"; "
                                 "read -r stat < /proc/$$/stat; set -- $stat; echo \"$6\"; "
                                 "readlink /proc/$$/fd/0; } "
                                 "> '"
                              << record_.string()
                              << ".tmp'\n"
                                 "mv '"
                              << record_.string() << ".tmp' '" << record_.string() << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
        ::setenv("TOLVENIX_SHELL_OPEN", opener.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TOLVENIX_SHELL_OPEN"); }

    // The record's lines, once the detached opener has written it.
    std::vector<std::string> recorded() {
        // Waits at most 500 times 10 ms, about 5 seconds. Without a record the result is empty,
        // which the callers' size checks catch.
        for (int i = 0; i < 500 && !fs::exists(record_); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(record_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Removed so that a second shellOpen in the same test waits for its own record.
        fs::remove(record_);
        return lines;
    }

    testsupport::TempFolder folder_{"shellopen-test"};
    fs::path record_;
};

TEST_F(ShellOpenTest, TargetIsOneArgumentOfADetachedOpener) {
    // A shell parsing this text would split it or run parts of it; a count of 1 and an equal
    // string show that it arrived whole.
    const std::string target = "/data/My File; rm -rf x $(id) `id` 'q'.pdf";
    ASSERT_EQ(shellOpen(target), 0);
    std::vector<std::string> lines = recorded();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "1");
    EXPECT_EQ(lines[1], target);
    // A session of its own.
    ASSERT_NE(lines[2].find_first_of("0123456789"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2], std::to_string(::getsid(0)));
    EXPECT_EQ(lines[3], "/dev/null");
}

TEST_F(ShellOpenTest, TargetLikeAnOptionIsMadeAPath) {
    ASSERT_EQ(shellOpen("--help"), 0);
    std::vector<std::string> lines = recorded();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "./--help");

    ASSERT_EQ(shellOpen("http://localhost/a-b"), 0);
    lines = recorded();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "http://localhost/a-b");
}

TEST_F(ShellOpenTest, MissingOpenerIsReported) {
    ::setenv("TOLVENIX_SHELL_OPEN", (folder_ / "no-such-opener").c_str(), 1);
    EXPECT_EQ(shellOpen("x"), ENOENT);
    ::setenv("TOLVENIX_SHELL_OPEN", "no-such-opener-on-the-path", 1);
    EXPECT_EQ(shellOpen("x"), ENOENT);
    // Created without execute permission, hence EACCES where the absent openers give ENOENT.
    std::ofstream(folder_ / "not-executable") << "#!/bin/sh\n";
    ::setenv("TOLVENIX_SHELL_OPEN", (folder_ / "not-executable").c_str(), 1);
    EXPECT_EQ(shellOpen("x"), EACCES);
}

}  // namespace
}  // namespace platform
