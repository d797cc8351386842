// The write lock of an index: jobs that change an index (create, add, merge, remove deleted,
// compress) hold it for their whole run, so that two of them never work on one index at once.
// The second one fails at once and says the index is in use, with the words Xapian uses for two
// writers of one database.
//
// The races run real processes: two children forked from the test wait at one pipe and start
// their jobs together when it closes, many times over; each trial checks what is left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <xapian.h>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

namespace fs = std::filesystem;
using enginetest::search;
using enginetest::TempFolder;

// What the second writer of an index is told.
std::string inUseText(const std::string& index) {
    return "Index " + index + ": DatabaseLockError: Unable to get write lock on " + index +
           ": already locked";
}

// What one job did, as a child process hands it back.
struct JobReport {
    bool ran = false;  // the child reported at all
    bool ok = false;
    long long docs = -1;
    std::string errors;
};

std::string describe(const JobReport& report) {
    return std::string(report.ok ? "succeeded" : "failed") + ", " + std::to_string(report.docs) +
           " documents" + (report.errors.empty() ? "" : ", errors: " + report.errors);
}

// Runs `job` in a child process that waits until every write end of `start` is closed; `out`
// receives its report. The child closes `others`, the descriptors that are not its own.
pid_t startChild(int start, int out, const std::vector<int>& others,
                 const std::function<JobReport()>& job) {
    const pid_t child = fork();
    if (child != 0) {
        return child;
    }
    for (int fd : others) {
        close(fd);
    }
    char byte;
    while (read(start, &byte, 1) > 0) {
    }
    const JobReport report = job();
    const std::string line = std::string(report.ok ? "1" : "0") + "\n" +
                             std::to_string(report.docs) + "\n" + report.errors;
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = write(out, line.data() + done, line.size() - done);
        if (n <= 0) {
            _exit(3);
        }
        done += static_cast<size_t>(n);
    }
    _exit(0);
}

JobReport collect(pid_t child, int in) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(in);
    int status = 0;
    waitpid(child, &status, 0);
    JobReport report;
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || second == std::string::npos) {
        report.errors = "the child ended with status " + std::to_string(status);
        return report;
    }
    report.ran = true;
    report.ok = text[0] == '1';
    report.docs = std::stoll(text.substr(first + 1, second - first - 1));
    report.errors = text.substr(second + 1);
    while (!report.errors.empty() && report.errors.back() == '\n') {
        report.errors.pop_back();
    }
    return report;
}

// Starts `a` and `b` in two processes at the same instant and waits for both.
std::pair<JobReport, JobReport> race(const std::function<JobReport()>& a,
                                     const std::function<JobReport()>& b) {
    int start[2];
    int outA[2];
    int outB[2];
    if (pipe(start) != 0 || pipe(outA) != 0 || pipe(outB) != 0) {
        ADD_FAILURE() << "cannot make pipes";
        return {};
    }
    std::fflush(nullptr);
    const pid_t childA = startChild(start[0], outA[1], {start[1], outA[0], outB[0], outB[1]}, a);
    const pid_t childB = startChild(start[0], outB[1], {start[1], outB[0], outA[0]}, b);
    close(start[0]);
    close(outA[1]);
    close(outB[1]);
    if (childA < 0 || childB < 0) {
        ADD_FAILURE() << "cannot start the child processes";
    }
    close(start[1]);  // both go
    JobReport reportA = collect(childA, outA[0]);
    JobReport reportB = collect(childB, outB[0]);
    return {reportA, reportB};
}

// Runs an index job on `index` with a fresh engine, as another program would.
JobReport runJob(const std::function<void(tvxengine::IndexJob&)>& setUp) {
    tvxengine::Server server;
    auto job = server.NewIndexJob();
    setUp(*job);
    JobReport report;
    report.ran = true;
    report.ok = job->Execute();
    report.docs = job->DocsIndexed();
    report.errors = job->Errors().Text();
    return report;
}

class IndexLockTest : public ::testing::Test {
protected:
    // Writes `count` files "<prefix>NNNN.txt" into `folderName`, each holding the word "common",
    // a word of its own and some text, so that adding them takes a while.
    void WriteFiles(const std::string& folderName, const std::string& prefix, int count) {
        std::string text;
        for (int word = 0; word < 60; ++word) {
            text += " filler" + std::to_string(word);
        }
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%s%04d", prefix.c_str(), i);
            folder.Write(folderName + "/" + name + ".txt",
                         std::string("common ") + name + text + "\n");
        }
    }

    std::unique_ptr<tvxengine::IndexJob> Job(const std::string& index) {
        auto job = server.NewIndexJob();
        job->SetIndexPath(index);
        return job;
    }

    // Verifies `index` and returns the number of documents holding "common", which every
    // document holds; -1 when the index fails verification.
    long long VerifiedCount(const std::string& index, std::string& problems) {
        auto verify = Job(index);
        verify->SetActionVerify(true);
        if (!verify->Execute()) {
            problems = verify->Errors().Text();
            return -1;
        }
        const enginetest::Found found = search(server, index, "common");
        if (!found.error.empty()) {
            problems = found.error;
            return -1;
        }
        if (static_cast<long long>(found.names.size()) != verify->DocsIndexed()) {
            problems = "\"common\" is found in " + std::to_string(found.names.size()) +
                       " documents of " + std::to_string(verify->DocsIndexed());
            return -1;
        }
        return verify->DocsIndexed();
    }

    TempFolder folder;
    tvxengine::Server server;
};

// A compress beside an add, as two programs might run them on one index: whichever starts first
// holds the index; the other is told the index is in use. The index is whole afterwards and
// holds the added documents exactly when the add says it succeeded.
TEST_F(IndexLockTest, CompressBesideAddNeverOverlap) {
    constexpr int kFirst = 800;
    constexpr int kAdded = 250;
    constexpr int kTrials = 30;
    WriteFiles("first", "f", kFirst);
    WriteFiles("added", "a", kAdded);
    const std::string base = folder.Path("base");
    ASSERT_EQ(enginetest::buildIndex(server, base, folder.Path("first")), "");
    int addsDone = 0;
    int compressesDone = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string index = folder.Path("trial" + std::to_string(trial));
        fs::copy(base, index, fs::copy_options::recursive);
        const std::string toAdd = folder.Path("added");
        auto [compress, add] = race(
            [&] {
                return runJob([&](tvxengine::IndexJob& job) {
                    job.SetIndexPath(index);
                    job.SetActionCompress(true);
                });
            },
            [&] {
                return runJob([&](tvxengine::IndexJob& job) {
                    job.SetIndexPath(index);
                    job.SetActionAdd(true);
                    job.SetToAddDir(toAdd);
                });
            });
        ASSERT_TRUE(compress.ran) << compress.errors;
        ASSERT_TRUE(add.ran) << add.errors;
        EXPECT_TRUE(compress.ok || compress.errors == inUseText(index)) << describe(compress);
        EXPECT_TRUE(add.ok || add.errors == inUseText(index)) << describe(add);
        EXPECT_TRUE(compress.ok || add.ok) << "one of the two runs";
        if (add.ok) {
            EXPECT_EQ(add.docs, kFirst + kAdded) << describe(add);
        }
        std::string problems;
        EXPECT_EQ(VerifiedCount(index, problems), add.ok ? kFirst + kAdded : kFirst)
            << problems << "\ncompress " << describe(compress) << "\nadd " << describe(add);
        addsDone += add.ok ? 1 : 0;
        compressesDone += compress.ok ? 1 : 0;
        fs::remove_all(index);
    }
    RecordProperty("AddsDone", addsDone);
    RecordProperty("CompressesDone", compressesDone);
}

// Two creates of one new index at the same instant: one builds it, the other says the index is
// in use and leaves the winner's folder alone.
TEST_F(IndexLockTest, TwoCreatesOfOneNewIndex) {
    constexpr int kFiles = 150;
    constexpr int kTrials = 30;
    WriteFiles("docs", "d", kFiles);
    const std::string docs = folder.Path("docs");
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const std::string index = folder.Path("new" + std::to_string(trial) + "/index");
        const auto create = [&] {
            return runJob([&](tvxengine::IndexJob& job) {
                job.SetIndexPath(index);
                job.SetActionCreate(true);
                job.SetActionAdd(true);
                job.SetToAddDir(docs);
            });
        };
        auto [first, second] = race(create, create);
        ASSERT_TRUE(first.ran) << first.errors;
        ASSERT_TRUE(second.ran) << second.errors;
        EXPECT_NE(first.ok, second.ok) << "exactly one builds the index:\nfirst " << describe(first)
                                       << "\nsecond " << describe(second);
        const JobReport& loser = first.ok ? second : first;
        const JobReport& winner = first.ok ? first : second;
        EXPECT_EQ(loser.errors, inUseText(index));
        EXPECT_EQ(winner.docs, kFiles) << describe(winner);
        std::string problems;
        EXPECT_EQ(VerifiedCount(index, problems), kFiles) << problems;
    }
}

// A status handler that holds its job inside the index until released.
class HoldingHandler : public tvxengine::JobStatusHandler {
public:
    int CheckForAbort() override {
        std::unique_lock<std::mutex> lock(mutex_);
        inside_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return 0;
    }
    void WaitInside() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return inside_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false;
    bool released_ = false;
};

struct SecondJob {
    const char* name;
    std::function<void(tvxengine::IndexJob&, const TempFolder&)> setUp;
};

void PrintTo(const SecondJob& job, std::ostream* out) {
    *out << job.name;
}

class SecondJobTest : public IndexLockTest, public ::testing::WithParamInterface<SecondJob> {};

// While an add holds the index, every job that would change it is told at once that the index
// is in use and changes nothing; a verify reads it meanwhile; once the add is done the same job
// runs.
TEST_P(SecondJobTest, IsToldTheIndexIsInUseAndChangesNothing) {
    WriteFiles("first", "f", 5);
    WriteFiles("more", "m", 3);
    folder.Write("other/x.txt", "common xylophone");
    const std::string index = folder.Path("index");
    ASSERT_EQ(enginetest::buildIndex(server, index, folder.Path("first")), "");
    ASSERT_EQ(enginetest::buildIndex(server, folder.Path("other-index"), folder.Path("other")), "");

    HoldingHandler holding;
    auto add = Job(index);
    add->SetActionAdd(true);
    add->SetToAddDir(folder.Path("more"));
    add->SetStatusHandler(&holding);
    add->ExecuteInThread();
    holding.WaitInside();

    auto second = Job(index);
    GetParam().setUp(*second, folder);
    EXPECT_FALSE(second->Execute());
    EXPECT_EQ(second->Errors().Text(), inUseText(index) + "\n");
    std::string problems;
    EXPECT_EQ(VerifiedCount(index, problems), 5) << problems;
    EXPECT_FALSE(fs::exists(folder.Path("index.compact-tmp")));

    holding.Release();
    ASSERT_TRUE(add->IsThreadDone(60000));
    EXPECT_EQ(add->Errors().Text(), "");
    auto again = Job(index);
    GetParam().setUp(*again, folder);
    EXPECT_TRUE(again->Execute()) << again->Errors().Text();
    EXPECT_GE(VerifiedCount(index, problems), 0) << problems;
}

INSTANTIATE_TEST_SUITE_P(
    EveryChange, SecondJobTest,
    ::testing::Values(SecondJob{"Create",
                                [](tvxengine::IndexJob& job, const TempFolder& folder) {
                                    job.SetActionCreate(true);
                                    job.SetActionAdd(true);
                                    job.SetToAddDir(folder.Path("first"));
                                }},
                      SecondJob{"Add",
                                [](tvxengine::IndexJob& job, const TempFolder& folder) {
                                    job.SetActionAdd(true);
                                    job.SetToAddDir(folder.Path("more"));
                                }},
                      SecondJob{"Compress", [](tvxengine::IndexJob& job,
                                               const TempFolder&) { job.SetActionCompress(true); }},
                      SecondJob{"Merge",
                                [](tvxengine::IndexJob& job, const TempFolder& folder) {
                                    job.SetActionMerge(true);
                                    job.SetIndexesToMerge(folder.Path("other-index"));
                                }},
                      SecondJob{"RemoveDeleted",
                                [](tvxengine::IndexJob& job, const TempFolder&) {
                                    job.SetActionRemoveDeleted(true);
                                }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Another program writing the index through Xapian alone gets the same answer from Xapian:
// the message is the one two writers always got.
TEST_F(IndexLockTest, AWriterOutsideTheEngineGivesTheSameMessage) {
    WriteFiles("first", "f", 3);
    const std::string index = folder.Path("index");
    ASSERT_EQ(enginetest::buildIndex(server, index, folder.Path("first")), "");
    Xapian::WritableDatabase outside(index, Xapian::DB_OPEN);
    for (bool compress : {false, true}) {
        auto job = Job(index);
        job->SetActionAdd(!compress);
        job->SetToAddDir(folder.Path("first"));
        job->SetActionCompress(compress);
        EXPECT_FALSE(job->Execute());
        EXPECT_EQ(job->Errors().Text(), inUseText(index) + "\n") << (compress ? "compress" : "add");
    }
    outside.close();
    std::string problems;
    EXPECT_EQ(VerifiedCount(index, problems), 3) << problems;
}

}  // namespace
