// A job asked to run on a thread of its own when the process can make no thread: it ends at
// once and names the reason among its errors, instead of staying "running" for ever.
//
// The failure is real: a child process (as the user nobody when the tests run as root, for whom
// the limit does not hold) lowers its limit of processes and threads to 0, then starts the job.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using tvxengine::Server;

// What the job said right after it was asked to run on its own thread.
struct Outcome {
    bool done = false;
    std::string errors;
};

// Starts a job prepared beforehand and reports on it.
using StartJob = std::function<Outcome()>;

struct JobCase {
    const char* name;
    // Prepares the job with the privileges of the test and returns what starts it.
    std::function<StartJob(Server& server, const TempFolder& folder)> prepare;
};

void PrintTo(const JobCase& c, std::ostream* out) {
    *out << c.name;
}

template <typename Job>
StartJob starter(std::shared_ptr<Job> job) {
    return [job] {
        job->ExecuteInThread();
        return Outcome{job->IsThreadDone(0), job->Errors().Text()};
    };
}

const JobCase kJobs[] = {
    {"IndexJob",
     [](Server& server, const TempFolder& folder) {
         std::shared_ptr<tvxengine::IndexJob> job = server.NewIndexJob();
         job->SetIndexPath(folder.Path("index"));
         job->SetActionCreate(true);
         job->SetActionAdd(true);
         job->SetToAddDir(folder.Path("docs"));
         return starter(job);
     }},
    {"SearchJob",
     [](Server& server, const TempFolder& folder) {
         std::shared_ptr<tvxengine::SearchJob> job = server.NewSearchJob();
         job->SetIndexesToSearch(folder.Path("index"));
         job->SetRequest("apple");
         return starter(job);
     }},
};

// Runs `start` in a child process that can make no further thread. The child writes "1" or
// "0" for done, then the errors, into a pipe; a child that cannot give up its privileges, or
// whose job lets an exception out of the engine, fails the test.
Outcome startWithoutThreads(const StartJob& start) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    EXPECT_NE(child, -1) << "cannot start a child process";
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const rlimit none{0, 0};
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            _exit(4);
        Outcome outcome;
        try {
            outcome = start();
        } catch (...) {
            _exit(6);  // never back into the test runner from the child
        }
        const std::string report = (outcome.done ? "1" : "0") + outcome.errors;
        const bool written =
            write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        _exit(written ? 0 : 5);
    }
    close(fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child ended with status " << status
        << " (exit 3: could not become nobody; 4: could not lower its thread limit; 6: the job "
           "let an exception out)";
    if (report.empty())
        return {};
    return Outcome{report[0] == '1', report.substr(1)};
}

class JobThreadTest : public testing::TestWithParam<JobCase> {
protected:
    void SetUp() override {
        folder.Write("docs/a.txt", "apple orchard");
        ASSERT_EQ(enginetest::buildIndex(server, folder.Path("index"), folder.Path("docs")), "");
    }

    TempFolder folder;
    Server server;
};

TEST_P(JobThreadTest, AJobWhoseThreadCannotStartEndsAndSaysWhy) {
    const StartJob start = GetParam().prepare(server, folder);
    const Outcome outcome = startWithoutThreads(start);
    EXPECT_TRUE(outcome.done) << "the job still counts as running";
    EXPECT_NE(outcome.errors.find("The job's thread could not be started: "), std::string::npos)
        << outcome.errors;
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobThreadTest, testing::ValuesIn(kJobs),
                         [](const testing::TestParamInfo<JobCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
