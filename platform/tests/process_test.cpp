/*
 * Runs real child programs, mostly short shell scripts, and checks their output, exit codes,
 * signals, time limits and cancellation; two more groups check the splitting of a command line
 * into words and the search for a program on a path list. Many process tests build ProcessOptions,
 * often through shell(), and pass them to run(), which starts the child, exchanges its data and
 * reaps it. Tests of limits and cancelling drive a Process step by step instead: start, read until
 * an event ends the output, then wait. Some tests change state shared by the whole test program,
 * such as environment, signal actions or descriptors, and put it back.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/tempfolder.h"

namespace platform {

// Found by GoogleTest through the enum's namespace.
void PrintTo(ProcessEvent event, std::ostream* out) {
    // The enum's numeric value is the index, so the names must stand in the order in which
    // ProcessEvent declares its events, and a new event needs its name here too.
    static const char* const kNames[] = {"kOutput", "kEnded", "kTimedOut", "kCancelled", "kFailed"};
    *out << kNames[static_cast<int>(event)];
}

namespace {

namespace fs = std::filesystem;

// What run() brings back. When the start fails, output stays empty and exitCode stays -1.
struct Outcome {
    ProcessStatus status;
    int error;
    std::string output;
    int exitCode;
};

Outcome run(ProcessOptions options, std::string_view input = {}) {
    Process process;
    // Parts of a braced initializer are evaluated from left to right, so error() is asked after
    // start() has run.
    Outcome result{process.start(options), process.error(), "", -1};
    if (result.status != ProcessStatus::kOk)
        return result;
    // Input and output travel through the pipes; without them there is nothing to exchange and
    // result.output stays empty.
    if (options.pipes) {
        EXPECT_EQ(process.exchange(input, result.output), 0);
    }
    // The wait comes after the output has been drained: a child blocked on a full pipe would not
    // exit, and the wait would not return.
    EXPECT_EQ(process.wait(result.exitCode), 0);
    return result;
}

// The script goes in as one argument after -c, so the shell parses it and no quoting is needed
// here.
ProcessOptions shell(const std::string& script) {
    ProcessOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    options.pipes = true;
    return options;
}

// Quoted parts join the text they touch, so a pair of empty quotes inside a word adds nothing,
// while a pair standing alone gives an empty word. Within double quotes the backslash stays before
// a letter and goes before a dollar sign, a quote or another backslash. A backslash before a
// newline disappears together with it, an unclosed quote runs to the end of the line, and a single
// backslash at the very end is kept.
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
    // Every line holds a different number, so a piece that is lost, doubled or out of order
    // changes the text.
    for (int i = 0; input.size() < 300000; ++i)
        input += std::to_string(i) + "\n";
    ProcessOptions options;
    options.program = "cat";
    options.pipes = true;
    Outcome result = run(options, input);
    ASSERT_EQ(result.status, ProcessStatus::kOk);
    EXPECT_EQ(result.output.size(), input.size());
    // EXPECT_TRUE keeps a mismatch from printing two texts of 300 KB each.
    EXPECT_TRUE(result.output == input);
    EXPECT_EQ(result.exitCode, 0);
}

TEST(Process, StandardOutputAndErrorShareOnePipe) {
    // The shell writes the two lines one after the other, and with a single pipe behind both
    // streams they must arrive in that order.
    Outcome result = run(shell("read line; echo \"got $line\"; echo oops >&2; exit 7"), "hello\n");
    ASSERT_EQ(result.status, ProcessStatus::kOk);
    EXPECT_EQ(result.output, "got hello\noops\n");
    EXPECT_EQ(result.exitCode, 7);
}

TEST(Process, ChildThatStopsReadingDoesNotHurtTheCaller) {
    // The shell closes its input after three bytes, while most of the 1 MB is still unsent.
    // Further writes to that pipe fail with EPIPE, and run() expects exchange() to return 0 all
    // the same. A SIGPIPE with its default action would end this whole test program.
    Outcome result = run(shell("head -c 3; exec 0<&-; echo; echo done"), std::string(1 << 20, 'x'));
    ASSERT_EQ(result.status, ProcessStatus::kOk);
    EXPECT_EQ(result.output, "xxx\ndone\n");
    EXPECT_EQ(result.exitCode, 0);
}

TEST(Process, ExitBySignalGivesShellStyleCode) {
    // The shell signals itself through $$, so it has no exit code of its own; SIGTERM is 15, which
    // makes 143.
    Outcome result = run(shell("kill -TERM $$"));
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
}

TEST(Process, SigpipeIsDefaultInTheChildEvenWhenIgnoredHere) {
    // An ignored signal stays ignored across exec. Unless start() puts the default action back,
    // the kill does nothing and the script goes on to print its last line.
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
    // One variable replaces a value the caller has, the other is new and has a blank in its value.
    options.extraEnvironment = {{"TOLVENIX_TEST_OLD", "new"}, {"VIRTUAL_BASE", "/data x"}};
    Outcome result = run(options);
    // The newline in front ties the match to the start of a line, so a longer name with the same
    // ending cannot pass.
    EXPECT_NE(result.output.find("\nTOLVENIX_TEST_OLD=new\n"), std::string::npos);
    // The old entry has to be replaced: with a second one added behind it, env would print both.
    EXPECT_EQ(result.output.find("TOLVENIX_TEST_OLD=old"), std::string::npos);
    EXPECT_NE(result.output.find("TOLVENIX_TEST_KEPT=kept\n"), std::string::npos);
    EXPECT_NE(result.output.find("VIRTUAL_BASE=/data x\n"), std::string::npos);
    // The additions belong to the child's copy; the caller's own variables stay as they were.
    EXPECT_EQ(::getenv("VIRTUAL_BASE"), nullptr);
    EXPECT_STREQ(::getenv("TOLVENIX_TEST_OLD"), "old");
    ::unsetenv("TOLVENIX_TEST_OLD");
    ::unsetenv("TOLVENIX_TEST_KEPT");
}

TEST(Process, RunsInTheWorkingFolderAndFindsRelativeProgramsFromHere) {
    testsupport::TempFolder temp("process-test");
    const fs::path& folder = temp.path();
    fs::create_directory(folder / "work");
    fs::create_directory(folder / "bin");
    // The temporary stream closes the file at the end of this statement. Running a file that is
    // still open for writing fails with ETXTBSY.
    std::ofstream(folder / "bin" / "tool") << "#!/bin/sh\necho \"$0 in $(pwd) with $#: $1\"\n";
    fs::permissions(folder / "bin" / "tool", fs::perms::owner_all);
    fs::path saved = fs::current_path();
    // The relative program path is to be resolved against this folder, although the child is sent
    // to work in another one.
    fs::current_path(folder);

    ProcessOptions options;
    options.program = "bin/tool";
    // One argument with a blank in it must arrive whole, which the script shows by printing a
    // count of 1.
    options.arguments = {"one two"};
    options.workingFolder = (folder / "work").string();
    options.pipes = true;
    Outcome result = run(options);
    fs::current_path(saved);
    // The script's $0 is the file the kernel ran: found from here, not from the work folder.
    EXPECT_EQ(result.output, (folder / "bin" / "tool").string() + " in " +
                                 (folder / "work").string() + " with 1: one two\n");

    // The program now has a full path and exists, so the ENOENT can come from the working folder
    // alone.
    options.workingFolder = (folder / "missing").string();
    options.program = (folder / "bin" / "tool").string();
    result = run(options);
    EXPECT_EQ(result.status, ProcessStatus::kStartFailed);
    EXPECT_EQ(result.error, ENOENT);
}

TEST(Process, MissingProgramFailsToStart) {
    // A path with a slash is tried as it stands and a bare name is searched for; both ways must
    // end in the same error.
    for (const char* program : {"/nonexistent/program", "no-such-program-tolvenix"}) {
        ProcessOptions options;
        options.program = program;
        options.pipes = true;
        Process process;
        EXPECT_EQ(process.start(options), ProcessStatus::kStartFailed) << program;
        EXPECT_EQ(process.error(), ENOENT) << program;
        // After a failed start there is no child, so no process id is given and an exchange is
        // refused.
        EXPECT_EQ(process.id(), -1);
        std::string output;
        EXPECT_EQ(process.exchange("", output), EINVAL);
    }
}

TEST(Process, ChildInheritsNoOtherDescriptors) {
    int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    // dup2() gives the new descriptor without the close-on-exec flag, so 47 would pass to the
    // child unless start() sees to it that it is closed.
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
    // The child has been reaped by now, so tryWait() has to answer from the exit code kept by
    // wait().
    EXPECT_TRUE(process.tryWait(exitCode));
    EXPECT_EQ(exitCode, 3);
}

// Reads the child's output piece by piece until something other than output comes, keeping
// the first 4 KB of it.
ProcessEvent readUntilEvent(Process& process, std::string& output, size_t maxSize = 65536) {
    std::string piece;
    for (;;) {
        ProcessEvent event = process.readOutput(piece, maxSize);
        if (event != ProcessEvent::kOutput)
            return event;
        EXPECT_LE(piece.size(), maxSize);
        // Reading goes on after 4096 bytes are kept, because a child that writes without end must
        // still reach its limit. With 4000 bytes kept, a piece of 200 adds 96.
        if (output.size() < 4096)
            output += piece.substr(0, 4096 - output.size());
    }
}

// Whether the process `pid` is gone (or only waits to be reaped), looking for up to 10 s.
bool endsSoon(pid_t pid) {
    // A thousand looks with 10 ms between them make up the 10 s.
    for (int i = 0; i < 1000; ++i) {
        // The file begins with the process id, the name in parentheses and the state letter. It
        // cannot be read once the process is gone; Z marks one that has ended and waits for its
        // parent. A name with a blank would shift the fields, but the sleep looked for here has
        // none.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, name, state;
        if (!(stat >> pidText >> name >> state) || state == "Z")
            return true;
        ::usleep(10000);
    }
    return false;
}

// The variable set first stands for the caller's environment and must show up in none of the
// outputs.
TEST(Process, ExactEnvironmentIsAllTheChildGets) {
    ::setenv("TOLVENIX_TEST_CALLER", "caller", 1);
    ProcessOptions options;
    options.program = "/usr/bin/env";
    options.pipes = true;
    // env prints the variables in the order it got them, so comparing the whole output checks the
    // order as well and shows that nothing was added.
    options.exactEnvironment = std::vector<std::string>{"GATEWAY_INTERFACE=CGI/1.1", "EMPTY="};
    EXPECT_EQ(run(options).output, "GATEWAY_INTERFACE=CGI/1.1\nEMPTY=\n");
    // Extra variables are laid over the exact list: EMPTY gets its new value in its old place and
    // ADDED goes to the end.
    options.extraEnvironment = {{"EMPTY", "filled"}, {"ADDED", "1"}};
    EXPECT_EQ(run(options).output, "GATEWAY_INTERFACE=CGI/1.1\nEMPTY=filled\nADDED=1\n");
    // An empty list differs from no list: the child then gets no variables instead of the
    // caller's.
    options.exactEnvironment = std::vector<std::string>{};
    options.extraEnvironment.clear();
    EXPECT_EQ(run(options).output, "");
    ::unsetenv("TOLVENIX_TEST_CALLER");
}

TEST(Process, StandardErrorCanStayTheCallers) {
    ProcessOptions options = shell("echo out; echo err >&2");
    options.errorToOutput = false;
    // The child writes its errors to our own stream, which therefore points to /dev/null during
    // the run and is put back before the check.
    int savedError = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(null, 0);
    ::dup2(null, STDERR_FILENO);
    Outcome result = run(options);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);
    ::close(null);
    EXPECT_EQ(result.output, "out\n");
}

TEST(Process, PipesWorkWhenTheCallerHasNoStandardInput) {
    // With 0 free, an end of one of the new pipes can get that number. dup2() of a descriptor onto
    // itself changes nothing, not even its close-on-exec flag, so putting the pipe in place for
    // the child needs care in this case.
    int savedInput = ::dup(STDIN_FILENO);
    ::close(STDIN_FILENO);  // the next descriptor made is 0
    Outcome result = run(shell("cat"), "through\n");
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    EXPECT_EQ(result.status, ProcessStatus::kOk);
    EXPECT_EQ(result.output, "through\n");
}

TEST(Process, SignalsIgnoredHereAreDefaultInTheChildWhenAsked) {
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &ignore, &old);
    // Unlike SIGPIPE, an ignored SIGINT passes on to the child by default. The same script runs
    // twice, and defaultSignals alone makes the difference between surviving the signal and dying
    // of it.
    ProcessOptions options = shell("kill -INT $$; echo survived");
    Outcome inherited = run(options);
    options.defaultSignals = true;
    Outcome reset = run(options);
    ::sigaction(SIGINT, &old, nullptr);
    EXPECT_EQ(inherited.output, "survived\n");
    EXPECT_EQ(reset.output, "");
    EXPECT_EQ(reset.exitCode, 128 + SIGINT);
}

TEST(Process, OutputIsReadInPiecesOfTheSizeAsked) {
    // 20 MB pass through a 4 KB piece without the reader holding more than one piece.
    ProcessOptions options = shell("head -c 20000000 /dev/zero");
    Process process;
    ASSERT_EQ(process.start(options), ProcessStatus::kOk);
    std::string piece;
    size_t total = 0;
    size_t largest = 0;
    ProcessEvent event;
    // At 4096 bytes a piece at most, 20000000 bytes take at least 4883 rounds.
    while ((event = process.readOutput(piece, 4096)) == ProcessEvent::kOutput) {
        total += piece.size();
        largest = std::max(largest, piece.size());
    }
    EXPECT_EQ(event, ProcessEvent::kEnded);
    EXPECT_EQ(total, 20000000u);
    // Equal, not merely at most: with this much output some piece must fill the size asked for.
    EXPECT_EQ(largest, 4096u);
    EXPECT_EQ(process.readOutput(piece), ProcessEvent::kEnded);  // stays ended
    int exitCode = -1;
    EXPECT_EQ(process.waitWithinLimit(exitCode), ProcessEvent::kEnded);
    EXPECT_EQ(exitCode, 0);
}

TEST(Process, InputIsFedWhileOutputIsRead) {
    std::string input(1 << 20, 'i');
    Process process;
    ASSERT_EQ(process.start(shell("wc -c")), ProcessStatus::kOk);
    // Nothing below writes the input, so readOutput() has to feed it while it waits for output. It
    // must also close the pipe after the last byte, since wc prints its count when its input ends.
    process.setInput(input);
    std::string output;
    EXPECT_EQ(readUntilEvent(process, output), ProcessEvent::kEnded);
    EXPECT_EQ(output, std::to_string(input.size()) + "\n");
}

// How a child ends under a time limit: what its output and its wait come to.
struct LimitCase {
    const char* name;
    const char* script;
    // The event that ends the reading. It differs from afterWait when a child closes its output
    // and runs on.
    ProcessEvent afterOutput;
    ProcessEvent afterWait;
    // Null for output without end, of which the test checks the beginning.
    const char* output;
};

// Lets GoogleTest show a case by its name in messages instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const LimitCase& c) {
    return out << c.name;
}

class ProcessLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ProcessLimitTest, EndsAsExpected) {
    const LimitCase& c = GetParam();
    ProcessOptions options = shell(c.script);
    // The programs started by the script, such as sleep and tr, belong to the same group, so
    // ending the run can reach them along with the shell.
    options.ownProcessGroup = true;
    options.timeLimit = std::chrono::milliseconds(500);
    Process process;
    ASSERT_EQ(process.start(options), ProcessStatus::kOk);
    std::string output;
    EXPECT_EQ(readUntilEvent(process, output), c.afterOutput);
    if (c.output) {
        EXPECT_EQ(output, c.output);
    } else {
        // The first line takes 6 bytes and three lines of z take 6 more, which gives the 12
        // compared.
        EXPECT_EQ(output.substr(0, 12), "start\nz\nz\nz\n");
    }
    int exitCode = -1;
    EXPECT_EQ(process.waitWithinLimit(exitCode), c.afterWait);
    // The script that finishes in time exits with 4; the others are killed, and SIGKILL is 9, so
    // they give 137.
    if (c.afterWait == ProcessEvent::kEnded) {
        EXPECT_EQ(exitCode, 4);
    } else {
        EXPECT_EQ(exitCode, 128 + SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TimeLimits, ProcessLimitTest,
    ::testing::Values(LimitCase{"FinishesInTime", "echo done; exit 4", ProcessEvent::kEnded,
                                ProcessEvent::kEnded, "done\n"},
                      LimitCase{"HoldsItsOutputOpen", "echo start; sleep 30",
                                ProcessEvent::kTimedOut, ProcessEvent::kTimedOut, "start\n"},
                      LimitCase{"ClosesItsOutputAndLingers", "echo start; exec >&- 2>&-; sleep 30",
                                ProcessEvent::kEnded, ProcessEvent::kTimedOut, "start\n"},
                      LimitCase{"WritesWithoutEnd", "echo start; exec yes | tr y z",
                                ProcessEvent::kTimedOut, ProcessEvent::kTimedOut, nullptr}),
    [](const ::testing::TestParamInfo<LimitCase>& testCase) {
        // GoogleTest builds the test names from these, so they must be unique and hold nothing but
        // letters, digits and underscores.
        return std::string(testCase.param.name);
    });

TEST(Process, CancelKillsTheWholeGroupFromAnotherThread) {
    // The shell prints the process id of its background sleep and then stays alive in wait, so the
    // group has two members when the cancel comes.
    ProcessOptions options = shell("sleep 30 & echo $!; wait");
    options.ownProcessGroup = true;
    Process process;
    ASSERT_EQ(process.start(options), ProcessStatus::kOk);
    std::string piece;
    ASSERT_EQ(process.readOutput(piece), ProcessEvent::kOutput);
    // stoi() stops at the newline that follows the number.
    pid_t grandchild = std::stoi(piece);
    std::thread canceller([&] { process.cancel(); });
    std::string rest;
    EXPECT_EQ(readUntilEvent(process, rest), ProcessEvent::kCancelled);
    canceller.join();
    int exitCode = -1;
    EXPECT_EQ(process.wait(exitCode), 0);
    EXPECT_EQ(exitCode, 128 + SIGKILL);
    // The sleep is not a child of this process, so it cannot be waited for here and is looked up
    // under /proc.
    EXPECT_TRUE(endsSoon(grandchild)) << "the child's own child " << grandchild << " runs on";
    process.cancel();  // after the reaping: signals nothing
}

TEST(Process, ACancelDescriptorEndsTheRunAndTheWait) {
    int stopPipe[2];
    ASSERT_EQ(::pipe(stopPipe), 0);
    for (bool whileReading : {true, false}) {
        SCOPED_TRACE(whileReading ? "while reading" : "while waiting");
        // The second script closes its output first, so the reading ends by itself and the stop
        // can be noticed by the wait alone.
        ProcessOptions options =
            shell(whileReading ? "echo start; sleep 30" : "echo start; exec >&- 2>&-; sleep 30");
        options.ownProcessGroup = true;
        options.cancelFd = stopPipe[0];
        Process process;
        ASSERT_EQ(process.start(options), ProcessStatus::kOk);
        std::string output;
        if (!whileReading) {
            EXPECT_EQ(readUntilEvent(process, output), ProcessEvent::kEnded);
        }
        // The byte may be written before or after the other thread begins to read or wait; both
        // orders must give the same result.
        std::thread stopper([&] { ASSERT_EQ(::write(stopPipe[1], "x", 1), 1); });
        int exitCode = -1;
        if (whileReading) {
            EXPECT_EQ(readUntilEvent(process, output), ProcessEvent::kCancelled);
            // The wait has to report the cancelling again, although the reading has already told
            // of it.
            EXPECT_EQ(process.waitWithinLimit(exitCode), ProcessEvent::kCancelled);
        } else {
            EXPECT_EQ(process.waitWithinLimit(exitCode), ProcessEvent::kCancelled);
        }
        stopper.join();
        EXPECT_EQ(exitCode, 128 + SIGKILL);
        char byte;
        // The run watches the descriptor without taking the byte out, so it is removed here; left
        // in the pipe, it would cancel the next round from its start.
        ASSERT_EQ(::read(stopPipe[0], &byte, 1), 1);
    }
    ::close(stopPipe[0]);
    ::close(stopPipe[1]);
}

TEST(Process, ReadingWithoutPipesIsRefused) {
    ProcessOptions options;
    options.program = "/bin/true";
    Process process;
    std::string piece;
    // Refused before the start and again after a start without pipes. The child is not disturbed
    // by it and is waited for as usual below.
    EXPECT_EQ(process.readOutput(piece), ProcessEvent::kFailed);
    ASSERT_EQ(process.start(options), ProcessStatus::kOk);
    EXPECT_EQ(process.readOutput(piece), ProcessEvent::kFailed);
    EXPECT_EQ(process.error(), EINVAL);
    int exitCode = -1;
    EXPECT_EQ(process.waitWithinLimit(exitCode), ProcessEvent::kEnded);
    EXPECT_EQ(exitCode, 0);
}

TEST(FindProgramOnPath, FindsAsExecvpWould) {
    testsupport::TempFolder folder;
    fs::path tool = folder.write("first/tool", "#!/bin/sh\n");
    fs::permissions(tool, fs::perms::owner_all);
    folder.write("second/plain", "not executable");
    fs::create_directories(folder / "second/dir");
    fs::path later = folder.write("third/plain", "#!/bin/sh\n");
    fs::permissions(later, fs::perms::owner_all);
    std::string first = (folder / "first").string();
    std::string second = (folder / "second").string();
    std::string third = (folder / "third").string();
    // The folder with the file that may not be run comes first, so a search that stopped at the
    // first matching name would give the wrong answer.
    std::string search = second + ":" + first + ":" + third;
    // A name with a slash is taken as a path and not searched for. That is why the plain file
    // gives EACCES when named in full but is skipped in a search.
    const struct {
        std::string name;
        std::string searchPath;
        int error;
        std::string found;
    } cases[] = {
        {"tool", search, 0, tool.string()},
        {"plain", search, 0, later.string()},  // one that may not be run is passed over
        {"dir", search, ENOENT, ""},           // a folder is not a program
        {"tool", second, ENOENT, ""},
        {"sh", "", 0, "/usr/bin/sh"},  // no search path: the system's folders
        {tool.string(), "", 0, tool.string()},
        {(folder / "second/plain").string(), search, EACCES, ""},
        {(folder / "missing").string(), search, ENOENT, ""},
        {"", search, ENOENT, ""},
    };
    for (const auto& c : cases) {
        // The old text shows that a failed search empties the path.
        std::string path = "stale";
        EXPECT_EQ(findProgramOnPath(c.name, c.searchPath, path), c.error) << c.name;
        EXPECT_EQ(path, c.found) << c.name;
    }
    // An empty folder in the list is the current folder.
    fs::path saved = fs::current_path();
    fs::current_path(folder / "first");
    std::string path;
    EXPECT_EQ(findProgramOnPath("tool", second + "::" + third, path), 0);
    EXPECT_EQ(path, "./tool");
    fs::current_path(saved);
}

}  // namespace
}  // namespace platform
