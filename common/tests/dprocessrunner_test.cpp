/*
 * Starts real child processes through the runner and checks what comes back: arguments, input,
 * output, environment, working folder, exit code and error state. The fixture writes a shell
 * script that prints how it was started, so several tests compare that printed text, while others
 * run system programs. Output reaches a test only through the string passed to run. The failure
 * tests expect -1 with the cause kept in systemError.
 */
#include "common/dprocessrunner.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/codepage.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

// A folder with a program "tool" that reports how it was started.
class DProcessRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dprocessrunner-test-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so pattern holds the real folder
        // path only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        tool_ = (folder_ / "tool").string();
        // The unnamed stream closes at the end of this statement. The script must be complete and
        // closed before it runs, because Linux refuses to execute a file still open for writing.
        std::ofstream(tool_) << "#!/bin/sh\n"
                                "printf '%s|' \"$@\"; echo\n"
                                "pwd\n"
                                "echo \"base=$VIRTUAL_BASE\"\n"
                                "echo \"err\" >&2\n"
                                "wc -c | tr -d ' '\n"
                                "exit 5\n";
        fs::permissions(tool_, fs::perms::owner_all);
    }
    void TearDown() override {
        platform::setCodePage("");
        fs::remove_all(folder_);
    }

    fs::path folder_;
    std::string tool_;
};

TEST_F(DProcessRunnerTest, ArgumentsAreWordsAndTheProgramRunsAsNamed) {
    DProcessRunner runner(tool_, "-q 'two words' \"a \\\"b\\\"\" $HOME;x");
    EXPECT_EQ(runner.workingFolder(), fs::canonical("/proc/self/exe").parent_path().string());
    EXPECT_EQ(runner.commandLine(), "\"" + tool_ + "\" -q 'two words' \"a \\\"b\\\"\" $HOME;x");
    runner.setWorkingFolder(folder_.string());
    DString output;
    ASSERT_EQ(runner.run(true, "12345", output), 0);
    // No shell expands the arguments, so $HOME;x stays as typed. The line err comes from standard
    // error and lands in order between the other lines, and the last 5 is the byte count of the
    // input 12345.
    EXPECT_EQ(output.toStdString(),
              "-q|two words|a \"b\"|$HOME;x|\n" + folder_.string() + "\nbase=\nerr\n5\n");
    EXPECT_TRUE(runner.started());
    EXPECT_EQ(runner.systemError(), 0);
    EXPECT_GT(runner.processId(), 0);
    EXPECT_EQ(runner.exitCode(), 5);
}

TEST_F(DProcessRunnerTest, LargeInputAndOutputPassThroughThePipes) {
    // 200,000 bytes exceed the usual Linux pipe capacity of 64 KiB. cat stops reading once its own
    // output pipe is full, so writing all the input before reading would block both sides forever.
    std::string input;
    for (int i = 0; input.size() < 200000; ++i)
        input += "line " + std::to_string(i) + "\n";
    DProcessRunner runner("/bin/cat");
    DString output;
    ASSERT_EQ(runner.run(true, input, output), 0);
    EXPECT_EQ(output.length(), input.size());
    EXPECT_TRUE(output.view() == input);
    EXPECT_EQ(runner.exitCode(), 0);
}

TEST_F(DProcessRunnerTest, EnvironmentPairsReachTheChildInTheCodePage) {
    platform::setCodePage("ISO-8859-1");
    DProcessRunner runner(tool_);
    runner.addEnvironment("VIRTUAL_BASE", "/first");
    runner.addEnvironment("VIRTUAL_BASE", "/caf\xc3\xa9");
    DString output;
    ASSERT_EQ(runner.run(true, "", output), 0);
    // The later pair replaces the earlier one with the same name, and the UTF-8 bytes c3 a9 arrive
    // as the single ISO-8859-1 byte e9.
    EXPECT_NE(output.view().find("\nbase=/caf\xe9\n"), std::string_view::npos) << output.c_str();
    EXPECT_EQ(::getenv("VIRTUAL_BASE"), nullptr);
}

TEST_F(DProcessRunnerTest, WithoutWaitingTheExitCodeIsUnknownUntilWaitedFor) {
    DProcessRunner runner("/bin/sh", "-c 'exit 3'");
    ASSERT_EQ(runner.run(false), 0);
    EXPECT_EQ(runner.exitCode(), -1);
    ASSERT_EQ(runner.waitForExit(), 0);
    EXPECT_EQ(runner.exitCode(), 3);
}

TEST_F(DProcessRunnerTest, FailedStartKeepsTheSystemError) {
    for (const std::string& program : {(folder_ / "tool.exe").string(), std::string("tool")}) {
        DProcessRunner runner(program);
        // The old content must be gone even when nothing starts, so a caller can't take it for
        // program output.
        DString output("stale");
        EXPECT_EQ(runner.run(true, "x", output), -1) << program;
        EXPECT_EQ(runner.systemError(), ENOENT) << program;
        EXPECT_FALSE(runner.started());
        EXPECT_EQ(runner.exitCode(), -1);
        EXPECT_EQ(output.length(), 0u);
    }
    DProcessRunner noFolder(tool_);
    noFolder.setWorkingFolder((folder_ / "missing").string());
    EXPECT_EQ(noFolder.run(true), -1);
    EXPECT_EQ(noFolder.systemError(), ENOENT);
}

TEST_F(DProcessRunnerTest, PipesThatCannotBeMadeStartNothing) {
    // The command would create this file, so its absence shows that the child never ran.
    fs::path marker = folder_ / "started";
    DProcessRunner runner("/bin/sh", "-c 'touch " + marker.string() + "'");
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Leave no descriptor free for a pipe.
    int lowest = ::dup(0);
    ::close(lowest);
    struct rlimit tight = saved;
    // The soft limit is one more than the highest descriptor number allowed. If 0 to 4 are open,
    // lowest is 5, and a limit of 5 leaves no number to hand out.
    tight.rlim_cur = static_cast<rlim_t>(lowest);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    DString output;
    int result = runner.run(true, "", output);
    // The limit goes back before the checks, which may need descriptors themselves.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(runner.systemError(), DProcessRunner::kPipeError);
    EXPECT_FALSE(runner.started());
    EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
