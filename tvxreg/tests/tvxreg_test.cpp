// The tvxreg program itself: its streams, its exit code and the terminal question, with
// hives in a temporary TOLVENIX_REGISTRY_DIR. The command's behaviour is tested in-process in
// regcommand_test.cpp.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "testsupport/runprogram.h"
#include "testsupport/tempfolder.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child sees
// the variable set just before.
extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kNotFound[] =
    "ERROR: The system was unable to find the specified registry key or value.\n";

// Here -1 also stands for a pseudo-terminal that could not be set up and for a child that did not
// exit normally.
struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Every command is a new process, so a value found by a later one must have been kept in the hives
// folder, not in memory.
class TvxregTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directory(hives()); }
    fs::path hives() const { return folder_ / "hives"; }

    Result tvxreg(const std::vector<std::string>& arguments) {
        testsupport::ProgramRun run;
        run.arguments = arguments;
        run.environment = {{"TOLVENIX_REGISTRY_DIR", hives().string()}};
        testsupport::ProgramResult ran = testsupport::runProgram(TVXREG_PROGRAM, run);
        // ASSERT_TRUE cannot be used here, because it returns without a value and this function
        // returns a Result.
        EXPECT_TRUE(ran.started) << TVXREG_PROGRAM;
        return Result{ran.exitCode, ran.output, ran.errors};
    }

    // Runs tvxreg on a pseudo-terminal that answers `answer`; `out` gets what the terminal
    // showed (the question, the echoed answer, the outcome).
    Result tvxregOnTerminal(const std::vector<std::string>& arguments, const std::string& answer) {
        Result result;
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
        // grantpt and unlockpt must succeed before the other end can be opened by name.
        int master = ::posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(master, 0);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return result;
        // ptsname may return a buffer that a later call overwrites, so the name is copied at once.
        std::string terminal = ::ptsname(master);
        std::string errPath = (folder_ / "err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child carries these actions out in the order added: descriptor 0 has to be the
        // terminal before it is duplicated to 1. Descriptor 2 goes to a file, which keeps errors
        // apart from what the terminal shows.
        posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<std::string> texts{TVXREG_PROGRAM};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        // The pointers lead into the strings of texts, so that list must be complete before they
        // are taken and must stay unchanged until the spawn. The null pointer marks the end of the
        // arguments.
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        // The answer is written before the program starts and waits in the terminal's input. Its
        // echo can therefore come before the question in the output.
        EXPECT_EQ(::write(master, answer.data(), answer.size()),
                  static_cast<ssize_t>(answer.size()));
        ::setenv("TOLVENIX_REGISTRY_DIR", hives().c_str(), 1);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, TVXREG_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        posix_spawn_file_actions_destroy(&actions);
        char buffer[512];
        // The test process does not open the child's end itself, so once the child has closed it,
        // read returns 0 or, on Linux, an error, and the loop ends. Reading comes before waitpid
        // because a child blocked on a full terminal buffer would not exit.
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) {
            result.out.append(buffer, static_cast<size_t>(n));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(master);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.err = testsupport::readFile(errPath);
        return result;
    }

    void expectSuccess(const std::vector<std::string>& arguments) {
        Result result = tvxreg(arguments);
        EXPECT_EQ(result.exitCode, 0) << arguments[0] << " " << arguments[1] << ": " << result.err;
        EXPECT_EQ(result.out, "The operation completed successfully.\n");
        EXPECT_EQ(result.err, "");
    }

    // Besides the hives, this folder holds the error file of the terminal runs.
    testsupport::TempFolder folder_{"tvxreg-test"};
};

TEST_F(TvxregTest, AnswersHelpAndVersion) {
    const Result version = tvxreg({"--version"});
    // regex_match has to cover the whole output, so extra text or a missing line break fails,
    // while any three-part version number passes.
    EXPECT_TRUE(std::regex_match(version.out,
                                 std::regex("tvxreg \\(Tolvenix\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    EXPECT_EQ(version.exitCode, 0);
    const Result help = tvxreg({"--help"});
    EXPECT_EQ(help.out.substr(0, help.out.find('\n')), "Usage:");
    EXPECT_NE(help.out.find("tvxreg query  KEY"), std::string::npos);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.exitCode, 0);
}

TEST_F(TvxregTest, WritesResultsAndErrorsToTheirStreams) {
    expectSuccess({"add", "HKCU\\Software\\T", "/v", "v", "/d", "1"});
    Result found = tvxreg({"query", "HKCU\\Software\\T"});
    EXPECT_EQ(found.exitCode, 0);
    EXPECT_EQ(found.out, "\nHKEY_CURRENT_USER\\Software\\T\n    v    REG_SZ    1\n\n");
    Result missing = tvxreg({"query", "HKCU\\Software\\Missing"});
    EXPECT_EQ(missing.exitCode, 1);
    // Not even the blank line that opens a successful query is written.
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, kNotFound);
    // Standard input is not a terminal here: a change that needs an answer is refused.
    Result refused = tvxreg({"add", "HKCU\\Software\\T", "/v", "v", "/d", "2"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("/f"), std::string::npos) << refused.err;
}

// On a terminal the program asks; the answers themselves are tested in-process.
TEST_F(TvxregTest, OnATerminalTheQuestionIsAsked) {
    const std::string key = "HKCU\\Software\\T";
    expectSuccess({"add", key, "/v", "v", "/d", "old"});
    // The line break is part of the answer: a terminal in its usual line mode hands input over
    // once the line is complete.
    Result accepted = tvxregOnTerminal({"add", key, "/v", "v", "/d", "new"}, "yes\n");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.out << accepted.err;
    EXPECT_NE(accepted.out.find("Value v exists, overwrite (Yes/No)? "), std::string::npos)
        << accepted.out;
    // The text is searched for without its line break, since a terminal normally shows "\n" as
    // "\r\n".
    EXPECT_NE(accepted.out.find("The operation completed successfully."), std::string::npos);
    // This query runs without the terminal, so its line break arrives unchanged and can be part of
    // the search.
    EXPECT_NE(tvxreg({"query", key, "/v", "v"}).out.find("REG_SZ    new\n"), std::string::npos);
}

}  // namespace
