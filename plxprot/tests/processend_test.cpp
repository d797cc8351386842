// When the process that runs the server ends, however it ends, the cgi-bin programs it started
// end with it. plxserve stands in for the browser: it starts the server through the C interface
// and, with --until-input-ends, leaves the stop signals at their default action and returns
// from main without plxEnd once its standard input closes.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "plxprot/tests/testcollection.h"

extern char** environ;

namespace plxprot {
namespace {

using test::endsWithin;
using test::isRunning;
using test::makeRequest;
using test::TempCollection;

const std::string kPlxserve = std::string(TOLVENIX_BINARY_DIR) + "/plxprot/plxserve";

// Records its own and its child's process ids, then waits far beyond the test.
const char kSlowScript[] =
    "#!/bin/sh\n"
    "sleep 300 &\n"
    "echo \"$$ $!\" > \"$VIRTUAL_BASE/../slow.pids.tmp\"\n"
    "mv \"$VIRTUAL_BASE/../slow.pids.tmp\" \"$VIRTUAL_BASE/../slow.pids\"\n"
    "wait\n";

struct EndCase {
    const char* name;
    int signal;  // 0: standard input closes and main returns
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class ProcessEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessEndTest, EndsRunningPrograms) {
    ASSERT_EQ(access(kPlxserve.c_str(), X_OK), 0) << kPlxserve << " is not built";
    TempCollection collection;
    collection.write("data/index.html", "home");
    collection.write("cgi-bin/slow.sh", kSlowScript, true);

    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string data = collection.data();
    char* argv[] = {const_cast<char*>(kPlxserve.c_str()), data.data(),
                    const_cast<char*>("--until-input-ends"), nullptr};
    pid_t server = -1;
    ASSERT_EQ(posix_spawn(&server, kPlxserve.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);

    FILE* lines = fdopen(output[0], "r");
    int port = 0;
    char secret[80] = "";
    ASSERT_EQ(std::fscanf(lines, "port %d\nsecret %79s", &port, secret), 2)
        << "plxserve did not report its port and secret";

    // The request stays open while the program runs; its client is a thread of its own.
    std::thread client([port, secret = std::string(secret)] {
        test::httpExchange(port, makeRequest("GET", "/cgi-bin/slow.sh", secret, "localhost"));
    });
    const std::string pidsFile = collection.root() + "/slow.pids";
    for (int i = 0; i < 500 && access(pidsFile.c_str(), F_OK) != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_t program = 0;
    pid_t grandchild = 0;
    std::ifstream(pidsFile) >> program >> grandchild;
    ASSERT_GT(program, 0) << "the program did not start";
    ASSERT_TRUE(isRunning(program));

    if (GetParam().signal != 0) {
        kill(server, GetParam().signal);
    } else {
        close(input[1]);
        input[1] = -1;
    }
    int status = 0;
    waitpid(server, &status, 0);
    if (GetParam().signal != 0) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal)
            << "status " << status;
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    EXPECT_TRUE(endsWithin(program, std::chrono::seconds(5))) << "the program outlived plexor";
    EXPECT_TRUE(endsWithin(grandchild, std::chrono::seconds(5)))
        << "what the program started outlived plexor";
    client.join();
    if (input[1] >= 0) {
        close(input[1]);
    }
    std::fclose(lines);
    kill(-program, SIGKILL);  // nothing is left behind when the test fails
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessEndTest,
                         ::testing::Values(EndCase{"SIGTERM", SIGTERM}, EndCase{"SIGINT", SIGINT},
                                           EndCase{"SIGHUP", SIGHUP}, EndCase{"normal_exit", 0}),
                         [](const ::testing::TestParamInfo<EndCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace plxprot
