#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    ProcessStatus status;
    int error;
    std::string output;
    int exitCode;
};

Outcome run(ProcessOptions options, std::string_view input = {}) {
    Process process;
    Outcome result{process.start(options), process.error(), "", -1};
    if (result.status != ProcessStatus::kOk)
        return result;
    if (options.pipes) {
        EXPECT_EQ(process.exchange(input, result.output), 0);
    }
    EXPECT_EQ(process.wait(result.exitCode), 0);
    return result;
}

ProcessOptions shell(const std::string& script) {
    ProcessOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    options.pipes = true;
    return options;
}

TEST(SplitCommandWords, SplitsLikeAShellWithoutExpanding) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"a b\tc\nd", {"a", "b", "c", "d"}},
        {"  lead  trail  ", {"lead", "trail"}},
        {"a \"b c\" 'd e'", {"a", "b c", "d e"}},
        {"a\\ b \"x\\\"y\" 'it'\\''s'", {"a b", "x\"y", "it's"}},
        {"\"\" a\"\"b ''", {"", "ab", ""}},
        {"\"\\a \\$ \\\\\"", {"\\a $ \\"}},
        {"'\\n $HOME \"'", {"\\n $HOME \""}},
        {"$HOME *.txt ~ `x` a;b|c", {"$HOME", "*.txt", "~", "`x`", "a;b|c"}},
        {"one\\\ntwo", {"onetwo"}},
        {"\"open to the end", {"open to the end"}},
        {"'open single", {"open single"}},
        {"trailing\\", {"trailing\\"}},
        {"/path/with\\backslash", {"/path/withbackslash"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitCommandWords(c.line), c.words) << c.line;
    }
}

TEST(Process, PipesCarryLargeInputAndOutputBothWays) {
    // cat writes back while it is still being fed: more than two pipes' worth each way.
    std::string input;
    for (int i = 0; input.size() < 300000; ++i)
        input += std::to_string(i) + "\n";
    ProcessOptions options;
    options.program = "cat";
    options.pipes = true;
    Outcome result = run(options, input);
    ASSERT_EQ(result.status, ProcessStatus::kOk);
    EXPECT_EQ(result.output.size(), input.size());
    EXPECT_TRUE(result.output == input);
    EXPECT_EQ(result.exitCode, 0);
}

TEST(Process, StandardOutputAndErrorShareOnePipe) {
    Outcome result = run(shell("read line; echo \"got $line\"; echo oops >&2; exit 7"), "hello\n");
    ASSERT_EQ(result.status, ProcessStatus::kOk);
    EXPECT_EQ(result.output, "got hello\noops\n");
    EXPECT_EQ(result.exitCode, 7);
}

TEST(Process, ChildThatStopsReadingDoesNotHurtTheCaller) {
    Outcome result = run(shell("head -c 3; exec 0<&-; echo; echo done"), std::string(1 << 20, 'x'));
    ASSERT_EQ(result.status, ProcessStatus::kOk);
    EXPECT_EQ(result.output, "xxx\ndone\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(Process, ExitBySignalGivesShellStyleCode) {
    Outcome result = run(shell("kill -TERM $$"));
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
}

TEST(Process, SigpipeIsDefaultInTheChildEvenWhenIgnoredHere) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    Outcome result = run(shell("kill -PIPE $$; echo survived"));
    ::sigaction(SIGPIPE, &old, nullptr);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitCode, 128 + SIGPIPE);
}

TEST(Process, ExtraEnvironmentIsAddedToACopy) {
    ::setenv("TOLVENIX_TEST_OLD", "old", 1);
    ::setenv("TOLVENIX_TEST_KEPT", "kept", 1);
    ProcessOptions options;
    options.program = "env";
    options.pipes = true;
    options.extraEnvironment = {{"TOLVENIX_TEST_OLD", "new"}, {"VIRTUAL_BASE", "/data x"}};
    Outcome result = run(options);
    EXPECT_NE(result.output.find("\nTOLVENIX_TEST_OLD=new\n"), std::string::npos);
    EXPECT_EQ(result.output.find("TOLVENIX_TEST_OLD=old"), std::string::npos);
    EXPECT_NE(result.output.find("TOLVENIX_TEST_KEPT=kept\n"), std::string::npos);
    EXPECT_NE(result.output.find("VIRTUAL_BASE=/data x\n"), std::string::npos);
    EXPECT_EQ(::getenv("VIRTUAL_BASE"), nullptr);
    EXPECT_STREQ(::getenv("TOLVENIX_TEST_OLD"), "old");
    ::unsetenv("TOLVENIX_TEST_OLD");
    ::unsetenv("TOLVENIX_TEST_KEPT");
}

TEST(Process, RunsInTheWorkingFolderAndFindsRelativeProgramsFromHere) {
    std::string pattern = (fs::temp_directory_path() / "process-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path folder = pattern;
    fs::create_directory(folder / "work");
    fs::create_directory(folder / "bin");
    std::ofstream(folder / "bin" / "tool") << "#!/bin/sh\necho \"$0 in $(pwd) with $#: $1\"\n";
    fs::permissions(folder / "bin" / "tool", fs::perms::owner_all);
    fs::path saved = fs::current_path();
    fs::current_path(folder);

    ProcessOptions options;
    options.program = "bin/tool";
    options.arguments = {"one two"};
    options.workingFolder = (folder / "work").string();
    options.pipes = true;
    Outcome result = run(options);
    fs::current_path(saved);
    // The script's $0 is the file the kernel ran: found from here, not from the work folder.
    EXPECT_EQ(result.output, (folder / "bin" / "tool").string() + " in " +
                                 (folder / "work").string() + " with 1: one two\n");

    options.workingFolder = (folder / "missing").string();
    options.program = (folder / "bin" / "tool").string();
    result = run(options);
    EXPECT_EQ(result.status, ProcessStatus::kStartFailed);
    EXPECT_EQ(result.error, ENOENT);
    fs::remove_all(folder);
}

TEST(Process, MissingProgramFailsToStart) {
    for (const char* program : {"/nonexistent/program", "no-such-program-tolvenix"}) {
        ProcessOptions options;
        options.program = program;
        options.pipes = true;
        Process process;
        EXPECT_EQ(process.start(options), ProcessStatus::kStartFailed) << program;
        EXPECT_EQ(process.error(), ENOENT) << program;
        EXPECT_EQ(process.id(), -1);
        std::string output;
        EXPECT_EQ(process.exchange("", output), EINVAL);
    }
}

TEST(Process, ChildInheritsNoOtherDescriptors) {
    int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::dup2(fd, 47), 47);
    Outcome result =
        run(shell("if [ -e /proc/self/fd/47 ]; then echo leaked; else echo closed; fi"));
    EXPECT_EQ(result.output, "closed\n");
    ::close(47);
    ::close(fd);
}

TEST(Process, WithoutPipesTheChildSharesOurStreams) {
    ProcessOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", "exit 3"};
    Process process;
    ASSERT_EQ(process.start(options), ProcessStatus::kOk);
    int exitCode = -1;
    EXPECT_EQ(process.wait(exitCode), 0);
    EXPECT_EQ(exitCode, 3);
    EXPECT_TRUE(process.tryWait(exitCode));
    EXPECT_EQ(exitCode, 3);
}

}  // namespace
}  // namespace platform
