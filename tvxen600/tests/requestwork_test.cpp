// The work one request may cause: the bound on the index words its words stand for (just inside
// and just outside it, for all words and for those whose positions are read), hostile requests
// that end at once in bounded memory, and the time limit and stop requests that end the work
// while the words are looked up and documents matched. Against a real index of 20,000 words.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/jobstatushandler.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "tvxen600/search/requestmatcher.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/search/requestwork.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;

constexpr int kGeneratedWords = 20000;

// Generated word `i`: "e", four letters of an alphabet without "y", "a": each holds "e" and
// "a", and "e*a" finds exactly the generated words.
std::string generatedWord(int i) {
    static const char letters[] = "bcdfghjklmnpqrstvwxz";
    std::string word = "e";
    for (int digit = 0; digit < 4; ++digit) {
        word += letters[i % 20];
        i /= 20;
    }
    return word + "a";
}

// `piece` `times` times, joined by `joint`.
std::string joined(const std::string& piece, int times, const std::string& joint) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += (i == 0 ? "" : joint) + piece;
    }
    return out;
}

// A phrase of 997 wildcards that no index word matches, each read over the whole word list: a
// long look-up (twenty million index words) of words that stand for no index word.
const std::string kLongExpansion = joined("*y*", 997, " ");

class RequestWorkTest : public ::testing::Test {
protected:
    // 40 documents of 500 generated words each, and fox.txt:
    // "the quick brown fox jumps over ebbbba" (generated word 0 three words after "fox").
    static void SetUpTestSuite() {
        folder = new TempFolder;
        for (int doc = 0; doc < kGeneratedWords / 500; ++doc) {
            std::string text;
            for (int i = doc * 500; i < (doc + 1) * 500; ++i) {
                text += generatedWord(i) + " ";
            }
            folder->Write("docs/g" + std::to_string(doc) + ".txt", text);
        }
        folder->Write("docs/fox.txt", "the quick brown fox jumps over " + generatedWord(0));
        tvxengine::Server server;
        ASSERT_EQ(enginetest::buildIndex(server, Index(), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() { delete folder; }
    static std::string Index() { return folder->Path("index"); }

    static TempFolder* folder;
};

TempFolder* RequestWorkTest::folder = nullptr;

struct BoundCase {
    const char* name;
    int maxIndexWords;  // the job's setting; 0 or less is the default
    std::string request;
    std::string error;  // "" when the request is searched
    int found;
};

const std::string kTooBroad = "the request is too broad: its words ";

// "e*a" stands for the 20,000 generated words, "fox" and every other plain word for one.
TEST_F(RequestWorkTest, TheBoundOnIndexWordsHoldsJustInsideAndRefusesJustOutside) {
    const std::string five = joined("e*a", 5, " or ");
    const BoundCase cases[] = {
        {"FiveWildcardsAreTheDefaultBound", 0, five, "", 41},
        {"OneWordMoreIsRefusedAtThatWord", 0, five + " or fox",
         "Request error at position 36: " + kTooBroad + "stand for more than 100,000 index words",
         0},
        {"ANegativeSettingIsTheDefault", -5, "fox or " + five,
         "Request error at position 36: " + kTooBroad + "stand for more than 100,000 index words",
         0},
        {"ASmallerSettingJustInside", 20000, "e*a", "", 41},
        {"ASmallerSettingJustOutside", 20000, "fox or e*a",
         "Request error at position 8: " + kTooBroad + "stand for more than 20,000 index words", 0},
        {"NearReadsPositionsATenthOfTheDefault", 0, "e*a w/3 fox",
         "Request error at position 1: " + kTooBroad +
             "inside phrases and w/N stand for more than 10,000 index words",
         0},
        {"NearJustInsideATenth", 200010, "e*a w/3 fox", "", 1},
        {"NearJustOutsideATenth", 200000, "e*a w/3 fox",
         "Request error at position 9: " + kTooBroad +
             "inside phrases and w/N stand for more than 20,000 index words",
         0},
        {"PhraseJustInsideATenth", 200020, "jumps over e*a", "", 1},
        {"PhraseJustOutsideATenth", 200010, "jumps over e*a",
         "Request error at position 1: " + kTooBroad +
             "inside phrases and w/N stand for more than 20,001 index words",
         0},
        {"WordsOutsidePhrasesDoNotCountAsPositional", 20010, "e*a and fox", "", 1},
    };
    tvxengine::Server server;
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto job = server.NewSearchJob();
        job->SetIndexesToSearch(Index());
        job->SetRequest(c.request);
        job->SetMaxIndexWords(c.maxIndexWords);
        const enginetest::Found found = enginetest::run(*job);
        if (c.error.empty()) {
            EXPECT_TRUE(found.errors.empty()) << found.error;
        } else {
            EXPECT_EQ(found.errors, std::vector<std::string>{c.error});
        }
        EXPECT_EQ(found.results->Count(), c.found);
    }
}

// A field of this process's /proc/self/status in kilobytes ("VmRSS", "VmHWM"); -1 when it
// cannot be read.
long statusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::atol(line.c_str() + field.size() + 1);
        }
    }
    return -1;
}

// What a search in a child process ended with, and how far the child's peak memory rose above
// what it had when it began (what it shares with this process aside).
struct ChildSearch {
    std::string outcome;  // "<documents found>: <errors>", or why the child failed
    long peakGrowthKilobytes = -1;
};

// Runs `request` over `index` in a forked child with its own engine, so that its peak memory
// is its own and a search that would take gigabytes cannot take them from the machine: the
// child's address space is capped at 2 GB (not under AddressSanitizer, whose shadow memory
// needs more), and it is ended after 300 seconds.
ChildSearch searchInChild(const std::string& index, const std::string& request) {
    ChildSearch result;
    int channel[2];
    if (pipe(channel) != 0) {
        result.outcome = "no pipe: errno " + std::to_string(errno);
        return result;
    }
    const pid_t child = fork();
    if (child < 0) {
        result.outcome = "no child process: errno " + std::to_string(errno);
        return result;
    }
    if (child == 0) {
        close(channel[0]);
#ifndef __SANITIZE_ADDRESS__
        const rlimit cap{2048L << 20, 2048L << 20};
        setrlimit(RLIMIT_AS, &cap);
#endif
        alarm(300);
        const long before = statusKilobytes("VmRSS");
        std::string outcome;
        {
            tvxengine::Server server;
            auto job = server.NewSearchJob();
            job->SetIndexesToSearch(index);
            job->SetRequest(request);
            job->Execute();
            outcome = std::to_string(job->Results()->Count()) + ": " + job->Errors().Join(" | ");
        }
        const long peak = statusKilobytes("VmHWM");
        outcome = std::to_string(before < 0 || peak < 0 ? -1 : peak - before) + "\n" + outcome;
        const ssize_t written = write(channel[1], outcome.data(), outcome.size());
        _exit(written == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    close(channel[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.outcome.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        result.outcome = "the child was lost";
        return result;
    }
    const size_t lineEnd = result.outcome.find('\n');
    if (lineEnd != std::string::npos) {
        result.peakGrowthKilobytes = std::atol(result.outcome.c_str());
        result.outcome.erase(0, lineEnd + 1);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.outcome += WIFSIGNALED(status)
                              ? " [ended by signal " + std::to_string(WTERMSIG(status)) + "]"
                              : " [exit status " + std::to_string(WEXITSTATUS(status)) + "]";
    }
    return result;
}

// "*e*" stands for the 20,000 generated words, "the" and "over": 20,002 index words; the fifth
// such word passes 100,000. Before the bound, 500 of them held ten million index words.
TEST_F(RequestWorkTest, HostileRequestsEndAtOnceWithTheErrorInBoundedMemory) {
    const struct {
        const char* name;
        std::string request;
        std::string outcome;
    } cases[] = {
        {"FiveHundredWildcardsJoinedByOr", joined("*e*", 500, " or "),
         "0: Request error at position 29: " + kTooBroad +
             "stand for more than 100,000 index words"},
        {"ChainOfWildcardsWithinAThousandWords", joined("*e* w/1000 *a*", 166, " w/1000 "),
         "0: Request error at position 1: " + kTooBroad +
             "inside phrases and w/N stand for more than 10,000 index words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.request.size(), 4000u);
        const ChildSearch search = searchInChild(Index(), c.request);
        EXPECT_EQ(search.outcome, c.outcome);
        RecordProperty(std::string(c.name) + "PeakGrowthKilobytes",
                       std::to_string(search.peakGrowthKilobytes));
        ASSERT_GE(search.peakGrowthKilobytes, 0) << "/proc/self/status gave no VmRSS or VmHWM";
        EXPECT_LT(search.peakGrowthKilobytes, 500L * 1024) << "peak memory the search added";
    }
}

// Records the questions whether to stop; the first one waits `firstWait` (a slow program, or
// a slow machine) and then answers `answer`, later ones answer `answer` at once.
class StopAsker : public tvxengine::JobStatusHandler {
public:
    int CheckForAbort() override {
        if (++asked == 1) {
            std::this_thread::sleep_for(firstWait);
        }
        return answer;
    }
    void ReceiveFound(const std::string&, int) override { ++found; }
    int asked = 0;
    int found = 0;
    int answer = 0;
    std::chrono::milliseconds firstWait{0};
};

// The time limit counts while the request's words are looked up: a long expansion ends with
// the error, and no document is listed. The same request without a limit finds fox.txt.
TEST_F(RequestWorkTest, TheTimeLimitEndsALongExpansion) {
    tvxengine::Server server;
    const std::string request = kLongExpansion + " or fox";
    for (const int limit : {1, 0}) {
        SCOPED_TRACE("time limit " + std::to_string(limit));
        StopAsker asker;
        asker.firstWait = std::chrono::milliseconds(1100);  // past the limit of one second
        auto job = server.NewSearchJob();
        job->SetIndexesToSearch(Index());
        job->SetRequest(request);
        job->SetTimeoutSeconds(limit);
        job->SetStatusHandler(&asker);
        const enginetest::Found found = enginetest::run(*job);
        if (limit > 0) {
            EXPECT_EQ(found.errors,
                      std::vector<std::string>{"The search was stopped by its time limit of 1 "
                                               "second before it found any document"});
            EXPECT_EQ(found.results->Count(), 0);
            EXPECT_EQ(asker.found, 0);
        } else {
            EXPECT_TRUE(found.errors.empty()) << found.error;
            EXPECT_EQ(found.names, std::set<std::string>{"fox.txt"});
        }
    }
}

// A stop asked for while the words are looked up ends the work there: the request, whose words
// stand for no index word, would otherwise be read to its end and refused.
TEST_F(RequestWorkTest, AStopRequestEndsTheLookUpOfTheWords) {
    tvxengine::Server server;
    {
        auto job = server.NewSearchJob();
        job->SetIndexesToSearch(Index());
        job->SetRequest(kLongExpansion);
        EXPECT_EQ(enginetest::run(*job).error,
                  "Request error: the request has no word that can be searched for");
    }
    StopAsker asker;
    asker.answer = -1;
    auto job = server.NewSearchJob();
    job->SetIndexesToSearch(Index());
    job->SetRequest(kLongExpansion);
    job->SetStatusHandler(&asker);
    const enginetest::Found found = enginetest::run(*job);
    EXPECT_TRUE(found.errors.empty()) << found.error;
    EXPECT_EQ(found.results->Count(), 0);
    EXPECT_EQ(asker.asked, 1) << "asked once, and not again after it said stop";
}

// Xapian's matching and the reading of which documents hold which words stop when asked; asked
// never to stop, the match finds what it finds without being asked.
TEST_F(RequestWorkTest, MatchingStopsWhenAsked) {
    using namespace tvxengine::detail;
    const ParsedRequest parsed = parseRequest("e*a or fox", SpecialChars{}, false);
    ASSERT_TRUE(parsed.root) << parsed.error;
    const Xapian::Database db(Index());
    const EngineSettings settings;
    std::vector<std::string> notes;
    RequestMatcher matcher(*parsed.root, db, settings, MatchOptions{}, notes, requestWorkLimits(0));
    Xapian::Enquire enquire(db);
    enquire.set_query(matcher.Query());

    std::vector<Xapian::docid> plain;
    for (const Xapian::docid did : enquire.get_mset(0, 100)) {
        plain.push_back(did);
    }
    ASSERT_EQ(plain.size(), 41u);
    int asked = 0;
    const StopDecider never([&asked] { return ++asked < 0; });
    std::vector<Xapian::docid> decided;
    for (const Xapian::docid did : enquire.get_mset(0, 100, nullptr, &never)) {
        decided.push_back(did);
    }
    EXPECT_EQ(decided, plain);
    EXPECT_GE(asked, 41);

    asked = 0;
    const StopDecider third([&asked] { return ++asked >= 3; });
    EXPECT_THROW(enquire.get_mset(0, 100, nullptr, &third), WorkStopped);
    EXPECT_EQ(asked, 3);

    asked = 0;
    EXPECT_THROW(matcher.Prepare(plain, [&asked] { return ++asked >= 10; }), WorkStopped);
    EXPECT_EQ(asked, 10);
    matcher.Prepare(plain);
    EXPECT_TRUE(matcher.Match(plain.front()).matched) << "prepared again after the stop";

    RequestWorkLimits stopping = requestWorkLimits(0);
    asked = 0;
    stopping.stop = [&asked] { return ++asked >= 100; };
    EXPECT_THROW((void)RequestMatcher(*parsed.root, db, settings, MatchOptions{}, notes, stopping),
                 WorkStopped);
    EXPECT_EQ(asked, 100);
}

}  // namespace
