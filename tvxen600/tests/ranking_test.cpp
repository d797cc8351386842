// The order of search results: how the words of a request weigh, on small real indexes whose
// documents are made so that a wrong weighing puts the wrong document first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;

struct Ranked {
    std::vector<std::string> names;  // in the order of the list
    std::vector<double> scores;
};

Ranked ranked(tvxengine::Server& server, const std::string& index, const std::string& request,
              bool naturalLanguage, bool stemming) {
    auto job = server.NewSearchJob();
    job->SetIndexesToSearch(index);
    job->SetRequest(request);
    job->SetNaturalLanguage(naturalLanguage);
    job->SetStemming(stemming);
    EXPECT_TRUE(job->Execute()) << job->Errors().Text();
    Ranked out;
    auto results = job->Results();
    for (int i = 0; results->GetNthDoc(i); ++i) {
        out.names.push_back(results->DocDetailItem("_shortName"));
        out.scores.push_back(results->DocScore());
    }
    return out;
}

std::string filler(int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
        text += " filler" + std::to_string(i);
    }
    return text;
}

class RankingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        // "connect" in many forms in one document, one form of it in every other document: the
        // word is common, and "zebra" (in rare.txt only) is what sets a document apart.
        folder->Write("docs/forms.txt",
                      "connect connected connecting connection connections connects connector");
        folder->Write("docs/rare.txt", "zebra connect" + filler(12));
        for (int i = 0; i < 4; ++i) {
            folder->Write("docs/common" + std::to_string(i) + ".txt", "connect" + filler(6 + i));
        }
        // "the" often in a short document, "lynx" once in a longer one.
        folder->Write("docs/articles.txt", "the the the the the the the the the the the the");
        folder->Write("docs/animal.txt", "lynx the" + filler(40));
        // "retrieval" and "retrieving" share an English stem but not one by the built-in rules:
        // a request for "retrieving" does not find "retrieval", but weighs it where it is found.
        // retrieval.txt is the longest of the documents with "systems", so that "systems" alone
        // would rank it last.
        folder->Write("docs/retrieval.txt", "retrieval systems" + filler(30));
        folder->Write("docs/records.txt", "retrieval of records" + filler(3));
        for (int i = 0; i < 3; ++i) {
            folder->Write("docs/systems" + std::to_string(i) + ".txt", "systems" + filler(5 + i));
        }
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }
    static Ranked List(const std::string& request, bool naturalLanguage, bool stemming) {
        return ranked(*server, folder->Path("index"), request, naturalLanguage, stemming);
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* RankingTest::folder = nullptr;
tvxengine::Server* RankingTest::server = nullptr;

// Each request finds the same documents however its words weigh; only the first one is checked
// for the order.
TEST_F(RankingTest, TheWordThatSetsDocumentsApartRanksFirst) {
    struct Case {
        const char* request;
        bool naturalLanguage;
        bool stemming;
        size_t found;
        const char* first;
    };
    const Case cases[] = {
        // The forms of a stemmed word weigh as one common word, not as seven rare ones.
        {"connect zebra", true, true, 6, "rare.txt"},
        {"connect~ or zebra", false, false, 6, "rare.txt"},
        {"connect* or zebra", false, false, 6, "rare.txt"},
        // Phrases and near take the forms at their word positions.
        {"\"zebra connected\"", false, true, 1, "rare.txt"},
        {"connected w/3 zebra", false, true, 1, "rare.txt"},
        {"zebra-connected", true, true, 1, "rare.txt"},
        // Without stemming "connect" is one word anyway.
        {"connect zebra", true, false, 6, "rare.txt"},
        // The forms of a word's English stem weigh it; its own stem's forms still decide what
        // is found. Under "not" they add nothing.
        {"retrieving systems", true, true, 4, "retrieval.txt"},
        {"systems not retrieving", false, true, 4, "systems0.txt"},
        {"retrieving systems", true, false, 4, "systems0.txt"},
        // A natural-language request may be typed as sentences: a "?" or ":" at a word's end is
        // punctuation; within a word "?" stays a wildcard.
        {"systems?", true, false, 4, "systems0.txt"},
        {"sys?ems", true, false, 4, "systems0.txt"},
        {"Systems:", true, false, 4, "systems0.txt"},
        // A function word weighs nothing in a natural-language request, but still finds.
        {"the lynx", true, false, 2, "animal.txt"},
        {"the lynx", true, true, 2, "animal.txt"},
        // A Boolean request weighs every word it names.
        {"the or lynx", false, false, 2, "articles.txt"},
        // A request of function words alone is ranked by them.
        {"the", true, false, 2, "articles.txt"},
    };
    for (const Case& c : cases) {
        const auto list = List(c.request, c.naturalLanguage, c.stemming);
        SCOPED_TRACE(std::string(c.request) + (c.naturalLanguage ? " (natural)" : "") +
                     (c.stemming ? " (stemming)" : ""));
        ASSERT_EQ(list.names.size(), c.found);
        EXPECT_EQ(list.names[0], c.first);
        for (size_t i = 1; i < list.scores.size(); ++i) {
            EXPECT_GE(list.scores[i - 1], list.scores[i]) << "the list is ordered by score";
        }
        EXPECT_GT(list.scores[0], 0) << "the first document weighs something";
    }
}

}  // namespace
