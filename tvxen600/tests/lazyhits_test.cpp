// A search run by Execute with no status handler leaves the hit positions of requests that are
// decided without them to be read when asked for. What callers see must be what a search that
// reads them at once (one with a handler) gives.
#include <gtest/gtest.h>

#include <xapian.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/jobstatushandler.h"
#include "engine/reportjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

// Counts what the search tells; its presence makes the search read hits at once.
class CountingHandler : public tvxengine::JobStatusHandler {
public:
    // Adds up the hits of each call; the sum has to agree with the job's own HitCount at the end.
    void ReceiveFound(const std::string&, int hits) override { told += hits; }
    long long told = 0;
};

// What a caller can learn from a finished search, as plain values. The maps are keyed by file
// name, so the order of the results does not matter to the comparison; `byHits` alone records an
// order.
struct Seen {
    std::map<std::string, std::string> hitsByName;   // DocHits
    std::map<std::string, int> countByName;          // DocHitCount
    std::map<std::string, std::string> detailCount;  // DocDetailItem("_hitCount")
    long long total = 0;                             // TotalHits
    long long jobHits = 0;                           // the job's HitCount
    std::string byHits;                              // names after Sort(kSortByHits)
    std::string error;
};

// Asks through each public way of getting at hits, so the same calls in the same order are made on
// a lazy and an eager job.
Seen seen(tvxengine::SearchJob& job) {
    Seen s;
    // Asked before this function has touched a document, so a lazy job must give the right total
    // without help from the calls below.
    s.jobHits = job.HitCount();
    s.error = job.Errors().Join("; ");
    auto results = job.Results();
    // GetNthDoc makes document i the current one, which the Doc calls then describe, and returns
    // false past the last one.
    for (int i = 0; results->GetNthDoc(i); ++i) {
        const std::string name = results->DocDetailItem("_shortName");
        s.detailCount[name] = results->DocDetailItem("_hitCount");
        s.hitsByName[name] = results->DocHits();
        s.countByName[name] = results->DocHitCount();
    }
    s.total = results->TotalHits();
    // Sorting changes which document each number selects, so it waits until the first pass is
    // over, and the names are gathered in a new pass.
    results->Sort(tvxengine::kSortByHits | tvxengine::kSortByName, "");
    for (int i = 0; results->GetNthDoc(i); ++i) {
        s.byHits += results->DocName() + "\n";
    }
    return s;
}

struct Case {
    const char* name;
    const char* request;
};

// Lets GoogleTest show a failing parameter by its name instead of by its raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class LazyHitsTest : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        temp = new enginetest::TempFolder;
        server = new tvxengine::Server;
        // "apple" occurs three times here, once in b.txt and c.txt, and not in d.txt. The words
        // "orange", "oranges" and "orchard" in c.txt separate what orang* matches from what it
        // must leave out.
        temp->Write("docs/a.txt", "apple pear apple plum orange apple");
        temp->Write("docs/b.txt", "pear pear plum\n\napple tree grows");
        temp->Write("docs/c.txt", "orange juice and apple pie, orchard of oranges");
        temp->Write("docs/d.txt", "nothing here but stones and sand");
        ASSERT_EQ(enginetest::buildIndex(*server, temp->Path("index"), temp->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        delete server;
        delete temp;
    }
    // Returns the job before it has run, so that the caller can still attach a handler, which
    // decides how hits are read.
    std::unique_ptr<tvxengine::SearchJob> Job(const std::string& request) const {
        auto job = server->NewSearchJob();
        job->SetIndexesToSearch("\"" + temp->Path("index") + "\"");
        job->SetRequest(request);
        return job;
    }
    static enginetest::TempFolder* temp;
    static tvxengine::Server* server;
};

enginetest::TempFolder* LazyHitsTest::temp = nullptr;
tvxengine::Server* LazyHitsTest::server = nullptr;

TEST_P(LazyHitsTest, HitsReadWhenAskedEqualThoseReadAtOnce) {
    auto lazy = Job(GetParam().request);
    lazy->Execute();
    const Seen later = seen(*lazy);

    // Declared before the job that is given its address, so it is destroyed after that job.
    CountingHandler handler;
    auto eager = Job(GetParam().request);
    // The handler has to be in place before Execute, as its presence then selects reading at once.
    eager->SetStatusHandler(&handler);
    eager->Execute();
    const Seen atOnce = seen(*eager);

    ASSERT_EQ(later.error, "");
    // Two searches that found nothing would agree on all the rest, so each request must match some
    // document.
    EXPECT_FALSE(later.hitsByName.empty());
    EXPECT_EQ(later.hitsByName, atOnce.hitsByName);
    EXPECT_EQ(later.countByName, atOnce.countByName);
    EXPECT_EQ(later.detailCount, atOnce.detailCount);
    EXPECT_EQ(later.total, atOnce.total);
    EXPECT_EQ(later.jobHits, atOnce.jobHits);
    // The lazy job told nobody about its hits, yet its total must equal what the eager one
    // reported along the way.
    EXPECT_EQ(later.jobHits, handler.told);
    EXPECT_EQ(later.byHits, atOnce.byHits);
}

// The names become part of the test names, so they must be unique and made of letters and digits.
// The requests range from single words to phrases and distances, alone and combined.
INSTANTIATE_TEST_SUITE_P(
    Requests, LazyHitsTest,
    ::testing::Values(Case{"Word", "apple"}, Case{"Or", "pear or orange"},
                      Case{"And", "apple and plum"}, Case{"Not", "apple not juice"},
                      Case{"Wildcard", "orang*"}, Case{"Phrase", "apple pie"},
                      Case{"Near", "pear w/3 apple"}, Case{"NotPhrase", "apple not apple pie"},
                      Case{"PhraseWildcard", "apple p*"}, Case{"NearWildcard", "orang* w/5 apple"},
                      Case{"NearOfPhrase", "apple pie w/3 juice"},
                      Case{"AndNear", "plum and pear w/2 apple"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LazyHitsTest, ReportAndByteOffsetsOfLazyResultsHaveTheHits) {
    auto job = Job("apple");
    job->Execute();
    auto results = job->Results();
    // Without this flag, a search that missed a.txt would skip the offset check and still pass.
    bool sawA = false;
    for (int i = 0; results->GetNthDoc(i); ++i) {
        if (results->DocDetailItem("_shortName") == "a.txt") {
            sawA = true;
            // Each line is a byte offset and a length: in "apple pear apple plum orange apple" the
            // word starts at bytes 0, 11 and 29 and is 5 bytes long.
            EXPECT_EQ(results->DocHitByteOffsets(), "0 5\n11 5\n29 5\n");
        }
    }
    EXPECT_TRUE(sawA);
    auto report = results->NewSearchReportJob();
    report->SelectAll();
    report->SetOutputToString(true);
    report->SetOutputFormat(tvxengine::kReportOutputText);
    report->SetBeforeHit("[");
    report->SetAfterHit("]");
    ASSERT_TRUE(report->Execute());
    EXPECT_NE(report->OutputString().find("[apple] pear [apple]"), std::string::npos)
        << report->OutputString();
}

// The index changes after the search and before the hits are read: an index job that writes
// twice makes the search's view of the index stale; the hits are read from the latest one.
TEST(LazyHitsAfterChange, HitsAreReadWhenTheIndexWasWrittenSinceTheSearch) {
    enginetest::TempFolder temp;
    tvxengine::Server server;
    temp.Write("docs/a.txt", "apple pear apple");
    const std::string index = temp.Path("index");
    ASSERT_EQ(enginetest::buildIndex(server, index, temp.Path("docs")), "");
    auto job = server.NewSearchJob();
    job->SetIndexesToSearch("\"" + index + "\"");
    job->SetRequest("apple");
    job->Execute();
    // No hits are asked for until the index has been written to; calling DocHits here would read
    // them too early and defeat the test.
    auto results = job->Results();
    ASSERT_EQ(results->Count(), 1);
    // Xapian may reuse the blocks of an old revision after two further commits, so three leave the
    // search's view out of date. The database is closed in each turn, which frees the write lock
    // for the next.
    for (int commit = 0; commit < 3; ++commit) {
        Xapian::WritableDatabase db(index, Xapian::DB_OPEN);
        Xapian::Document doc;
        // The added documents hold filler terms and no "apple", so the right answer is still the
        // one from before the writes.
        doc.add_posting("filler" + std::to_string(commit), 1);
        db.add_document(doc);
        db.commit();
    }
    ASSERT_TRUE(results->GetNthDoc(0));
    // Word positions, counted from 1: "apple pear apple" has the word at 1 and 3, which also gives
    // the job's total of 2.
    EXPECT_EQ(results->DocHits(), "1 3");
    EXPECT_EQ(job->HitCount(), 2);
}

}  // namespace
