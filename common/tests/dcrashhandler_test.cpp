/*
 * Crashes child processes on purpose and checks what the crash handler leaves behind: the wait
 * status, the report file and the names passed to the opener. The fixture gives each test a folder
 * of its own and a shell script as opener, and a forked child learns of both through the
 * environment. A crash test lets the child install a handler and fault inside runChild, then reads
 * the results in the parent with reports() and opens(). The tests of installation, report path and
 * message text run without a child.
 */
#include "common/dcrashhandler.h"

#include <gtest/gtest.h>
#include <setjmp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using namespace common;

namespace {

namespace fs = std::filesystem;

// Drops the end markers. A last piece without a marker is kept, but a marker at the very end adds
// no empty line: "a\r\nb" and "a\r\nb\r\n" both give two lines, and "a\r\n\r\n" gives "a" and an
// empty one.
std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t found; (found = text.find(end, start)) != std::string::npos;
         start = found + end.size())
        lines.push_back(text.substr(start, found - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string programPath() {
    return fs::read_symlink("/proc/self/exe").string();
}

// The section number of ".text" in the program file, as readelf counts them.
unsigned textSectionNumber() {
    // The quotes keep a path with spaces in one piece for the shell, and -W keeps each section on
    // one line, which the line-by-line search below needs.
    std::string command = "readelf -SW '" + programPath() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return 0;
    char line[512];
    // Stays 0 when no line matches. Section 0 is the reserved null entry of an ELF file, so 0 can
    // stand for failure.
    unsigned number = 0;
    // Takes 14 from "  [14] .text   PROGBITS"; the white space required after the name rules out
    // longer names such as ".text.hot".
    std::regex text(R"(^\s*\[\s*(\d+)\]\s+\.text\s)");
    std::cmatch match;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (std::regex_search(line, match, text))
            number = static_cast<unsigned>(std::stoul(match[1]));
    }
    ::pclose(pipe);
    return number;
}

// Faults in the program's own code, each in a function of its own so that the call stack
// has a caller to show. The operands are volatile so that the compiler cannot see the fault
// coming and replace it by something else. The undefined-behaviour sanitizer leaves the first
// two alone: the fault itself, turned into a signal, is what the tests need.
__attribute__((noinline, no_sanitize("undefined"))) void writeThroughNull() {
    // Both the pointer and the integer behind it are volatile: the first hides the null value from
    // the compiler, the second keeps the store.
    volatile int* volatile target = nullptr;
    *target = 1;
}
__attribute__((noinline, no_sanitize("undefined"))) void divideByZero() {
    volatile int numerator = 7;
    volatile int zero = 0;
    volatile int result = numerator / zero;
    (void)result;
}
__attribute__((noinline)) void executeIllegalInstruction() {
    // On x86 this becomes an undefined instruction, which the kernel reports as SIGILL.
    __builtin_trap();
}
// The signal is sent from inside the C library, so the fault address lies in libc and not in the
// program; the case table marks this with inOwnCode false.
__attribute__((noinline)) void raiseAbort() {
    ::raise(SIGABRT);
}
// High enough for the stack to end first: at 256 bytes or more a level, 2^30 levels would need at
// least 256 GiB. Being volatile, the limit also keeps the compiler from working out the depth.
volatile int recursionLimit = 1 << 30;
__attribute__((noinline)) int recurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    // The addition after the call keeps this from being a tail call, which could be turned into a
    // loop that never uses up the stack.
    return depth < recursionLimit ? recurse(depth + 1) + frame[0] : 0;
}
__attribute__((noinline)) void overflowTheStack() {
    recurse(0);
}

// Each test has a temporary folder as TMPDIR and an opener (TOLVENIX_SHELL_OPEN) that
// records each time what it is asked to open, in a file "opened.<pid>" of the folder
// "opened".
class DCrashHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        // A writable array, since mkdtemp puts the name it made in place of the six X's.
        char pattern[] = "/tmp/dcrashhandler_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        report_ = folder_ / "Tolvenix_error.txt";
        opened_ = folder_ / "opened";
        fs::create_directory(opened_);
        fs::path opener = folder_ / "opener";
        // The script writes its record under another name and then renames it, so opens() cannot
        // read half a record. "$$" is the process id of the shell, which gives each launch its own
        // file. A record holds the argument count and the first argument, as in
        // "1|/tmp/x/Tolvenix_error.txt".
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '"
                              << folder_.string() << "/open.$$' && mv '" << folder_.string()
                              << "/open.$$' '" << opened_.string() << "/opened.$$'\n";
        // The stream above was a temporary, closed at the end of its statement, so the script is
        // complete before it becomes executable.
        fs::permissions(opener, fs::perms::owner_all);
        ::setenv("TMPDIR", folder_.c_str(), 1);
        ::setenv("TOLVENIX_SHELL_OPEN", opener.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        ::unsetenv("TOLVENIX_SHELL_OPEN");
        fs::remove_all(folder_);
    }

    // Runs `body` in a child process without core dumps; returns its wait status.
    static int runChild(const std::function<int()>& body) {
        pid_t child = ::fork();
        // _exit ends the child without running the exit handlers of the test program or going on
        // with the parent's test. The value of body becomes the exit status, so a body that
        // returns instead of crashing shows up as WIFEXITED.
        if (child == 0) {
            struct rlimit noCore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::_exit(body());
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    // What the opener was asked to open, once it has been asked at least once (the opener
    // runs detached, so it is waited for, up to ten seconds).
    std::vector<std::string> opens() {
        std::vector<std::string> records;
        // Without a record this runs to its limit, so a test that expects an empty list spends the
        // full ten seconds here.
        for (int i = 0; i < 1000 && fs::is_empty(opened_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        for (const fs::directory_entry& entry : fs::directory_iterator(opened_))
            records.push_back(readFile(entry.path()));
        return records;
    }

    // The reports in the file, each as its lines (every line having ended with CR LF).
    std::vector<std::vector<std::string>> reports() {
        std::string text = readFile(report_);
        // A bare LF ends a line in the first split only: "a\nb\r\n" gives 2 pieces against 1.
        // Equal counts therefore mean that every LF follows a CR.
        EXPECT_EQ(splitLines(text, "\n").size(), splitLines(text, "\r\n").size())
            << "every line ends with CR LF";
        std::vector<std::vector<std::string>> result;
        std::vector<std::string> lines = splitLines(text, "\r\n");
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].empty() && lines[i + 1] == std::string(58, '='))
                result.emplace_back();
            if (!result.empty())
                result.back().push_back(lines[i]);
        }
        // The loop stops one line early because it looks ahead, so the last line is added here.
        if (!result.empty() && !lines.empty())
            result.back().push_back(lines.back());
        return result;
    }

    fs::path folder_;
    fs::path report_;
    fs::path opened_;
};

struct CrashCase {
    const char* name;
    void (*crash)();
    int signalNumber;
    const char* exceptionLine;  // null: code E0000006 with the system's text for SIGABRT
    bool inOwnCode;
};

TEST_F(DCrashHandlerTest, CrashInChildWritesReportAndOpensIt) {
    const CrashCase cases[] = {
        {"null pointer write", writeThroughNull, SIGSEGV,
         "Exception code: C0000005 ACCESS_VIOLATION", true},
        {"integer division by zero", divideByZero, SIGFPE,
         "Exception code: C0000094 INT_DIVIDE_BY_ZERO", true},
        {"illegal instruction", executeIllegalInstruction, SIGILL,
         "Exception code: C000001D ILLEGAL_INSTRUCTION", true},
        {"abort", raiseAbort, SIGABRT, nullptr, false},
        {"stack overflow", overflowTheStack, SIGSEGV, "Exception code: C00000FD STACK_OVERFLOW",
         true},
    };
    const unsigned textSection = textSectionNumber();
    ASSERT_NE(textSection, 0u);
    const std::string program = programPath();
    const std::regex hex16("[0-9A-F]{16}");
    const std::regex faultLine(
        R"(Fault address:  ([0-9A-F]{16}) ([0-9A-F]{2,}):([0-9A-F]{8,}) (.*))");
    const std::regex stackLine(
        R"(([0-9A-F]{16})  ([0-9A-F]{16})  ([0-9A-F]{4,}):([0-9A-F]{8,}) (.*))");
    const std::regex timeLine(R"( Log started at: (\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}))");

    for (const CrashCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(report_);
        // Emptied for each case: opens() stops waiting as soon as one record exists and would
        // otherwise take the one of the case before.
        fs::remove_all(opened_);
        fs::create_directory(opened_);
        time_t before = ::time(nullptr);
        int status = runChild([&] {
            DCrashHandler handler;
            // The values 1 and 2 tell a handler that was not installed from a crash that did not
            // happen. Either one fails the WIFSIGNALED check below, which prints the status.
            if (!handler.isInstalled())
                return 1;
            c.crash();
            return 2;
        });
        time_t after = ::time(nullptr) + 1;  // time() reads a coarse clock
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signalNumber);

        std::vector<std::vector<std::string>> all = reports();
        ASSERT_EQ(all.size(), 1u);
        const std::vector<std::string>& lines = all[0];
        ASSERT_GE(lines.size(), 36u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[2], "Tolvenix Error Log");
        EXPECT_EQ(lines[3], "");
        EXPECT_EQ(lines[4], std::string("Please send this file to Tolvenix Corp. (") +
                                DCrashHandler::supportAddress() + ")");
        EXPECT_EQ(lines[5], "Build version: 7467 Jul 21 2007");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[6], match, timeLine)) << lines[6];
        bool timeMatches = false;
        // The report shows whole seconds of local time, and the crash fell somewhere between the
        // two clock readings, so each second of that span is tried.
        for (time_t t = before; t <= after && !timeMatches; ++t) {
            std::tm local;
            char expected[64];
            ::localtime_r(&t, &local);
            std::strftime(expected, sizeof expected, "%a %b %e %H:%M:%S %Y", &local);
            timeMatches = match[1] == expected;
        }
        EXPECT_TRUE(timeMatches) << lines[6];
        EXPECT_EQ(lines[7], "");
        EXPECT_EQ(lines[8], "");
        EXPECT_EQ(lines[9], c.exceptionLine
                                ? std::string(c.exceptionLine)
                                : std::string("Exception code: E0000006 ") + ::strsignal(SIGABRT));

        ASSERT_TRUE(std::regex_match(lines[10], match, faultLine)) << lines[10];
        // Copied out because the next regex_match overwrites match.
        const std::string faultAddress = match[1];
        if (c.inOwnCode) {
            // The report gives the section number in hexadecimal, while readelf counts in decimal:
            // section 16 appears as "10".
            EXPECT_EQ(std::stoul(match[2], nullptr, 16), textSection);
            EXPECT_EQ(match[4], program);
        } else {
            EXPECT_NE(match[4].str().find("libc.so"), std::string::npos) << lines[10];
            EXPECT_NE(std::stoul(match[2], nullptr, 16), 0u);
        }

        EXPECT_EQ(lines[11], "");
        EXPECT_EQ(lines[12], "Registers:");
        const char* names[] = {"RAX", "RBX", "RCX", "RDX", "RSI", "RDI", "R8",
                               "R9",  "R10", "R11", "R12", "R13", "R14", "R15"};
        for (size_t i = 0; i < 14; ++i)
            EXPECT_TRUE(std::regex_match(lines[13 + i],
                                         std::regex(std::string(names[i]) + ":[0-9A-F]{16}")))
                << lines[13 + i];
        EXPECT_EQ(lines[27], "CS:RIP:0033:" + faultAddress);
        ASSERT_TRUE(std::regex_match(
            lines[28], match, std::regex(R"(SS:RSP:002B:([0-9A-F]{16})  RBP:([0-9A-F]{16}))")))
            << lines[28];
        const std::string framePointer = match[2];
        EXPECT_TRUE(std::regex_match(
            lines[29],
            std::regex(R"(DS:[0-9A-F]{4}  ES:[0-9A-F]{4}  FS:[0-9A-F]{4}  GS:[0-9A-F]{4})")))
            << lines[29];
        EXPECT_TRUE(std::regex_match(lines[30], std::regex("Flags:[0-9A-F]{8}"))) << lines[30];

        EXPECT_EQ(lines[31], "");
        EXPECT_EQ(lines[32], "Call stack:");
        EXPECT_EQ(lines[33], "Address   Frame     Logical addr  Module");
        std::vector<std::smatch> frames;
        size_t index = 34;
        for (; index < lines.size() && !lines[index].empty(); ++index) {
            ASSERT_TRUE(std::regex_match(lines[index], match, stackLine)) << lines[index];
            // A stored smatch holds iterators into its line and not a copy, so the lines must
            // outlive the frames and stay unchanged.
            frames.push_back(match);
        }
        EXPECT_EQ(index, lines.size() - 1) << "the report ends with one empty line";
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0][1], faultAddress);
        EXPECT_EQ(frames[0][2], framePointer);
        if (c.inOwnCode) {
            EXPECT_EQ(frames[1][5], program) << "the caller is in the program too";
            // Both values have 16 upper-case hexadecimal digits, so comparing them as text orders
            // them as numbers. The stack grows downwards, which puts the frame of a caller at a
            // higher address.
            EXPECT_GT(frames[1][2].str(), frames[0][2].str()) << "frames go up the stack";
        }

        EXPECT_EQ(opens(), std::vector<std::string>{"1|" + report_.string() + "\n"});
    }
}

// The first thread's report holds the process in its message box; the second thread
// crashes meanwhile and its report ends the process. The message box and the opener run
// once, after the message box is closed.
TEST_F(DCrashHandlerTest, TwoThreadsGiveTwoReportsAndOneMessage) {
    // Two files carry the signals between the processes: the message box script makes "shown", and
    // the test makes "closed" to let the script finish.
    const fs::path shown = folder_ / "shown";
    const fs::path closed = folder_ / "closed";
    // The script stores its first argument, renames the file to "shown" once it is complete, and
    // then waits for "closed". It gives up after 500 rounds of 20 ms, about ten seconds, so a
    // failed test does not leave it running for good.
    const std::string messageBox = "printf '%s\\n' \"$1\" > '" + shown.string() + ".tmp' && mv '" +
                                   shown.string() + ".tmp' '" + shown.string() +
                                   "'; i=0; while [ ! -e '" + closed.string() +
                                   "' ] && [ $i -lt 500 ]; do sleep 0.02; i=$((i+1)); done";

    int status = runChild([&] {
        // With "sh -c" the argument after the script becomes $0, so "messagebox" fills that place
        // and the message has to follow it to arrive as $1.
        DCrashHandler handler({"sh", "-c", messageBox, "messagebox"});
        std::thread second([&] {
            // Waiting for "shown" fixes the order: the division is reported first and its message
            // box is open before this thread faults. The checks of all[0] and all[1] rely on that.
            for (int i = 0; i < 1000 && !fs::exists(shown); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            writeThroughNull();
        });
        divideByZero();
        second.join();
        return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV) << "the second thread's signal ends the process";

    std::vector<std::vector<std::string>> all = reports();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0][9], "Exception code: C0000094 INT_DIVIDE_BY_ZERO");
    EXPECT_EQ(all[1][9], "Exception code: C0000005 ACCESS_VIOLATION");
    ASSERT_TRUE(fs::exists(shown));
    EXPECT_EQ(readFile(shown), DCrashHandler::messageText(report_.string()) + "\n");
    // The child has already ended here, but the script still waits for "closed", so a record at
    // this point would mean that the opener did not wait for it.
    EXPECT_TRUE(fs::is_empty(opened_)) << "the report opens after the message box is closed";

    // Creating the file releases the script, and only then may the opener run.
    std::ofstream(closed).close();
    EXPECT_EQ(opens(), std::vector<std::string>{"1|" + report_.string() + "\n"});
}

sigjmp_buf recoveryPoint;
std::atomic<int> recoveries{0};

// Leaves by a jump instead of returning, because a return would run the faulting store again and
// raise the same signal without end.
void recover(int, siginfo_t*, void*) {
    ++recoveries;
    siglongjmp(recoveryPoint, 1);
}

// A handler installed before the crash handler sees every signal after it, and may recover;
// the fourth signal writes no report; destruction puts that handler back.
TEST_F(DCrashHandlerTest, FourthExceptionWritesNoReport) {
    int status = runChild([] {
        struct sigaction action = {};
        action.sa_sigaction = recover;
        action.sa_flags = SA_SIGINFO;
        ::sigaction(SIGSEGV, &action, nullptr);
        {
            DCrashHandler handler;
            // Static, so that its value is certain after the jump; a plain local variable changed
            // since sigsetjmp would be indeterminate.
            static std::atomic<int> attempts{0};
            // The 1 saves the signal mask as well. The jump then restores it and unblocks SIGSEGV,
            // which is blocked while its handler runs; without that the next fault would kill the
            // child.
            sigsetjmp(recoveryPoint, 1);
            // fetch_add returns 0 to 3 on the first four passes, and each of them faults and comes
            // back to the line above. The fifth gets 4 and leaves the block, which destroys the
            // handler.
            if (attempts.fetch_add(1) < 4)
                writeThroughNull();
        }
        struct sigaction current = {};
        ::sigaction(SIGSEGV, nullptr, &current);
        // Status 4 thus proves both four recoveries and the return of recover as the handler; 100
        // says that something else was left in place.
        return current.sa_sigaction == recover ? recoveries.load() : 100;
    });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_EQ(reports().size(), 3u);
    EXPECT_EQ(opens(), std::vector<std::string>{"1|" + report_.string() + "\n"});
}

// What others may put under the report's name first, where $TMPDIR names a folder they write
// (/tmp): a symbolic link is not followed, a FIFO not waited for, and another user's file or a
// hard link not written; the process still ends by its signal.
TEST_F(DCrashHandlerTest, PlantedNameIsNotFollowed) {
    const fs::path target = folder_ / "target";
    // The lambdas capture nothing, so they convert to plain function pointers and get both paths
    // as parameters.
    const struct {
        const char* name;
        // Puts something under `report`; returns the file whose content ("keep") must stay.
        fs::path (*plant)(const fs::path& report, const fs::path& victim);
    } cases[] = {
        {"symbolic link",
         [](const fs::path& report, const fs::path& victim) {
             fs::create_symlink(victim, report);
             return victim;
         }},
        {"FIFO",
         [](const fs::path& report, const fs::path& victim) {
             EXPECT_EQ(::mkfifo(report.c_str(), 0600), 0);
             return victim;
         }},
        {"hard link",
         [](const fs::path& report, const fs::path& victim) {
             fs::create_hard_link(victim, report);
             return victim;
         }},
        {"file of another user",
         [](const fs::path& report, const fs::path&) {
             EXPECT_EQ(::geteuid(), 0u)
                 << "making a file of another user needs the tests to run as root";
             std::ofstream(report) << "keep";
             EXPECT_EQ(::chown(report.c_str(), 65534, 65534), 0);
             // Open to writing by everyone, so that the owner is the only ground for refusing the
             // file.
             EXPECT_EQ(::chmod(report.c_str(), 0666), 0);
             return report;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the planted name itself, not the file a link leads to; the target is then
        // written afresh for each case.
        fs::remove(report_);
        std::ofstream(target) << "keep";
        const fs::path kept = c.plant(report_, target);
        // symlink_status does not follow links, so a link is seen as a link. The comparison after
        // the crash shows that the name was not replaced by a file of another type.
        const fs::file_type planted = fs::symlink_status(report_).type();
        int status = runChild([] {
            DCrashHandler handler;
            writeThroughNull();
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        EXPECT_EQ(readFile(kept), "keep");
        EXPECT_EQ(fs::symlink_status(report_).type(), planted);
        EXPECT_EQ(opens(), std::vector<std::string>{});
    }
}

TEST_F(DCrashHandlerTest, InstallsOnceAndPutsDispositionsBack) {
    struct sigaction before[5];
    const int signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
    // Records whatever is in force now, which need not be the default, since the destructor has to
    // bring back exactly that.
    for (int i = 0; i < 5; ++i)
        ::sigaction(signals[i], nullptr, &before[i]);
    {
        DCrashHandler handler;
        ASSERT_TRUE(handler.isInstalled());
        EXPECT_EQ(std::string(handler.reportPath()), report_.string());
        DCrashHandler second;
        // The first handler is still alive, so the second must stay out; it is also destroyed
        // first, being declared later.
        EXPECT_FALSE(second.isInstalled());
        for (int signalNumber : signals) {
            struct sigaction current;
            ::sigaction(signalNumber, nullptr, &current);
            // After a stack overflow the normal stack has no room left for a handler, so each
            // signal must be taken on the alternate one.
            EXPECT_TRUE(current.sa_flags & SA_ONSTACK) << signalNumber;
        }
    }
    for (int i = 0; i < 5; ++i) {
        struct sigaction after;
        ::sigaction(signals[i], nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler) << signals[i];
    }
    stack_t stack;
    ::sigaltstack(nullptr, &stack);
    // SS_DISABLE says that the thread has no alternate stack, so none is left behind by the
    // destructor.
    EXPECT_TRUE(stack.ss_flags & SS_DISABLE);
}

TEST_F(DCrashHandlerTest, UnusableTemporaryFolderMeansNoReportPath) {
    ::setenv("TMPDIR", (folder_ / "missing").c_str(), 1);
    DCrashHandler handler;
    // A $TMPDIR that is set but missing is not replaced by another folder, and the path is then an
    // empty text, not null.
    EXPECT_STREQ(handler.reportPath(), "");
}

// Needs no fixture, as the message is built from the path given and nothing has to exist under
// that name.
TEST(DCrashHandlerMessage, Text) {
    EXPECT_EQ(DCrashHandler::messageText("/tmp/x/Tolvenix_error.txt"),
              std::string("An error has occurred and Tolvenix will exit.\n\n"
                          "An error report has been created in:\n\n"
                          "    /tmp/x/Tolvenix_error.txt\n\n"
                          "Please send this file to Tolvenix Corp. at ") +
                  DCrashHandler::supportAddress());
}

}  // namespace
