// Every construct of the request syntax against a small real index.
#include "engine/searchjob.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/indexjob.h"
#include "engine/options.h"
#include "engine/server.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::Found;
using enginetest::search;
using enginetest::TempFolder;
using Names = std::set<std::string>;

// One index of five small documents and one server are built once and shared by the tests of this
// suite, so a test must leave both as it found them. Tests that need other options, rules or
// documents create their own server or folder.
class SearchJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        // The expected names, hit positions and counts in the tests below are worked out by hand
        // from these texts. Adding, removing or moving a word here can change many of them: a word
        // put before "fox" in d1.txt, for instance, shifts its hit from 4 to 5.
        folder->Write("docs/d1.txt", "the quick brown fox jumps over the lazy dog");
        folder->Write("docs/d2.txt", "a quick red fox; brown dogs sleep");
        folder->Write("docs/d3.txt", "lazy afternoon with nothing to do, 2024 report");
        // "do" and "2024" are here for the single-character wildcards: "do?" must pass over the
        // two-letter "do", and "20=4" must find the number.
        folder->Write("docs/d4.html",
                      "<html><title>Fox Tales</title><body>first-class travel</body></html>");
        // "Smith" stands only in the author element and not in the body, so that a field search
        // can be seen to look in one field and leave the other out.
        folder->Write("docs/d5.xml",
                      "<doc><author>Jane Smith</author><body>Running ponies walked home</body>"
                      "</doc>");
        server = new tvxengine::Server;
        auto job = server->NewIndexJob();
        job->SetIndexPath(folder->Path("index"));
        job->SetActionCreate(true);
        job->SetActionAdd(true);
        job->SetToAddDir(folder->Path("docs"));
        ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    }
    // Torn down in the reverse order of creation: the server goes before the folder that holds its
    // index.
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }
    static Found Search(const std::string& request) {
        return search(*server, folder->Path("index"), request);
    }

    // Static because the suite's set-up and tear-down are static functions, and because each test
    // runs in a fresh fixture object that could not carry the index over.
    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* SearchJobTest::folder = nullptr;
tvxengine::Server* SearchJobTest::server = nullptr;

// The expected names are a set, so these cases check which documents are found and not how they
// are ranked.
struct RequestCase {
    const char* request;
    Names expected;
};

TEST_F(SearchJobTest, EveryConstructFindsTheExpectedDocuments) {
    // Near misses decide several rows. In d2.txt "quick" and "fox" are words 2 and 4, so w/2 finds
    // them and w/1 does not. "do?" needs exactly one more character, which leaves out "do" and
    // "dogs". "quikc" swaps two letters of "quick", which counts as two edits, so one "%" fails
    // and two succeed. "class first" fails although d4.html holds both words, because a phrase
    // keeps their order. The weight in "fox:5" does not change which documents match.
    const RequestCase cases[] = {
        {"fox", {"d1.txt", "d2.txt", "d4.html"}},
        {"FOX", {"d1.txt", "d2.txt", "d4.html"}},
        {"quick brown", {"d1.txt"}},  // adjacent words: a phrase
        {"\"brown fox\"", {"d1.txt"}},
        {"quick and brown", {"d1.txt", "d2.txt"}},
        {"fox or afternoon", {"d1.txt", "d2.txt", "d3.txt", "d4.html"}},
        {"fox not lazy", {"d2.txt", "d4.html"}},
        {"fox and not lazy", {"d2.txt", "d4.html"}},
        {"not fox", {"d3.txt", "d5.xml"}},
        {"quick w/2 fox", {"d1.txt", "d2.txt"}},
        {"quick w/1 fox", {}},
        {"red fox w/3 dogs", {"d2.txt"}},
        {"(fox or afternoon) and lazy", {"d1.txt", "d3.txt"}},
        {"fox and (lazy or sleep)", {"d1.txt", "d2.txt"}},
        {"qu*k", {"d1.txt", "d2.txt"}},
        {"do?", {"d1.txt"}},
        {"*oon", {"d3.txt"}},
        {"20=4", {"d3.txt"}},
        {"author contains smith", {"d5.xml"}},
        {"author contains (jane smith)", {"d5.xml"}},
        {"body contains smith", {}},
        {"title contains tales", {"d4.html"}},
        {"%quack", {"d1.txt", "d2.txt"}},  // one edit from "quick"
        {"%quikc", {}},                    // two edits
        {"%%quikc", {"d1.txt", "d2.txt"}},
        {"#smyth", {"d5.xml"}},
        {"pony~", {"d5.xml"}},
        {"walk~ home", {"d5.xml"}},
        {"fox:5", {"d1.txt", "d2.txt", "d4.html"}},
        {"first-class", {"d4.html"}},
        {"class first", {}},
        {"lazy and the", {"d1.txt"}},
    };
    for (const RequestCase& c : cases) {
        const Found found = Search(c.request);
        // The request and the error text are printed with a failure, since the row is not named
        // otherwise; the remaining rows still run.
        EXPECT_EQ(found.names, c.expected) << c.request << " " << found.error;
    }
}

TEST_F(SearchJobTest, HitsAreWordPositionsOfWhatMatched) {
    // Positions count words from 1, so "over" is 6 and the second "the" is 7. In "(lazy or the)
    // w/1 over" only the "the" at 7 is within one word of 6; "lazy" at 8 and the "the" at 1 are
    // too far off and are not hits. Likewise "th? lazy" gives 7 8 and leaves out the first "the".
    // The excluded side of "not" adds no hit, and a word matched by two parts of a request, as in
    // "quick or qu*", is listed once.
    const struct {
        const char* request;
        const char* hits;  // in d1.txt: the(1) quick(2) brown(3) fox(4) jumps over the lazy(8) dog
    } cases[] = {
        {"quick brown", "2 3"},
        {"lazy", "8"},
        {"fox or lazy", "4 8"},
        {"quick w/2 fox", "2 4"},
        {"fox not afternoon", "4"},
        {"the", "1 7"},
        {"lazy or quick or the", "1 2 7 8"},  // merged in order, each once
        {"(lazy or the) w/1 over", "6 7"},
        {"th? lazy", "7 8"},
        {"quick or qu*", "2"},
    };
    for (const auto& c : cases) {
        Found found = Search(c.request);
        // Without this flag a request that misses d1.txt would pass, as the checks inside the loop
        // would not run at all.
        bool seen = false;
        for (int i = 0; i < found.results->Count(); ++i) {
            // Makes document i the current one; the Doc calls that follow read from it.
            found.results->GetNthDoc(i);
            if (found.results->DocDetailItem("_shortName") == "d1.txt") {
                seen = true;
                EXPECT_EQ(found.results->DocHits(), c.hits) << c.request;
                EXPECT_EQ(found.results->DocHitCount(),
                          static_cast<int>(found.results->DocHitPositions().size()));
            }
        }
        EXPECT_TRUE(seen) << c.request;
    }
}

TEST_F(SearchJobTest, BadRequestsNameThePosition) {
    // Positions count characters from 1 and may point just past the end: "fox and" has seven
    // characters, and the missing word is reported at 8. An unclosed group or quotation mark is
    // reported where it opens, an empty group at its closing parenthesis, which is 9 in "fox or
    // ()".
    const struct {
        const char* request;
        const char* error;
    } cases[] = {
        {"", "position 1: the request is empty"},
        {"fox and", "position 8: \"and\" at position 5 needs a word or group after it"},
        {"and fox", "position 1: a word or group is expected, not \"and\""},
        {"(fox or dog", "position 1: missing \")\""},
        {"fox)", "position 4: \")\" has no matching \"(\""},
        {"fox (dog)", "position 5: a connector (and, or, not, w/N) is missing before \"(\""},
        {"\"fox", "position 1: the quotation mark is not closed"},
        {"contains fox", "position 1: \"contains\" needs a field name"},
        {"fox:x", "position 4: the weight"},
        {"fox or ()", "position 9: the group at position 8 is empty"},
        {"%", "position 1: \"%\" holds no word"},
    };
    for (const auto& c : cases) {
        const Found found = Search(c.request);
        EXPECT_TRUE(found.names.empty()) << c.request;
        // Looks for a part of the message, because some rows give only its beginning, such as "the
        // weight".
        EXPECT_NE(found.error.find(c.error), std::string::npos)
            << c.request << " gave: " << found.error;
        // rfind with start 0 can match only at the beginning, so this checks the prefix of the
        // message.
        EXPECT_EQ(found.error.rfind("Request error at ", 0), 0u) << found.error;
    }
}

// The deepest trees the parser lets through are searched, not just parsed: every step after
// the parser walks the tree recursively.
TEST_F(SearchJobTest, RequestsAtTheBoundsAreAnswered) {
    // Builds a request of at most `words` words, counting the connector as a word: `first` is one
    // and each `link` adds two. With a budget of 5 two links fit; with 4 only one does, which
    // leaves a word unused.
    const auto chain = [](const std::string& first, const std::string& link, size_t words) {
        std::string request = first;
        for (size_t used = 1; used + 2 <= words; used += 2) {
            request += link;
        }
        return request;
    };
    // The bounds come from the parser's own constants, so the requests stay at the edge when those
    // values change.
    const size_t words = tvxengine::detail::kMaxRequestWords;
    const int nesting = tvxengine::detail::kMaxRequestNesting;
    const struct {
        const char* name;
        std::string request;
        Names expected;
    } cases[] = {
        {"or chain",
         chain("afternoon", " or fox", words - 1),
         {"d1.txt", "d2.txt", "d3.txt", "d4.html"}},
        {"not chain", chain("fox", " not lazy", words - 1), {"d2.txt", "d4.html"}},
        {"and chain", chain("fox", " and quick", words - 1), {"d1.txt", "d2.txt"}},
        {"near chain", chain("fox", " w/9 quick", words - 1), {"d1.txt", "d2.txt"}},
        {"nested groups",
         std::string(static_cast<size_t>(nesting), '(') + "lazy" +
             std::string(static_cast<size_t>(nesting), ')'),
         {"d1.txt", "d3.txt"}},
    };
    for (const auto& c : cases) {
        const Found found = Search(c.request);
        EXPECT_EQ(found.error, "") << c.name;
        EXPECT_EQ(found.names, c.expected) << c.name;
    }
    // The same bound for a natural-language request, filled with exactly `words` words. No
    // document holds both "afternoon" and "smith", so finding d3.txt and d5.xml shows that one of
    // the words is enough; as an ordinary request, adjacent words would form a phrase.
    auto job = server->NewSearchJob();
    std::string natural;
    for (size_t i = 0; i < words; ++i) {
        natural += i % 2 == 0 ? "afternoon " : "smith ";
    }
    job->SetRequest(natural);
    job->SetNaturalLanguage(true);
    job->SetIndexesToSearch(folder->Path("index"));
    job->Execute();
    EXPECT_EQ(job->Errors().Text(), "");
    EXPECT_EQ(job->Results()->Count(), 2);
}

TEST_F(SearchJobTest, RequestsPastTheBoundsAreRefused) {
    std::string tooManyWords;
    // The `<=` makes this one word more than the bound.
    for (size_t i = 0; i <= tvxengine::detail::kMaxRequestWords; ++i) {
        tooManyWords += "fox ";
    }
    // Ten thousand groups that are opened and never closed. The request breaks more than one rule,
    // so the check below accepts an error at any position and does not ask which rule was
    // reported.
    std::string tooDeep;
    for (int i = 0; i < 10000; ++i) {
        tooDeep += "(fox and ";
    }
    for (const std::string& request : {tooManyWords, tooDeep}) {
        const Found found = Search(request);
        EXPECT_TRUE(found.names.empty());
        EXPECT_EQ(found.error.rfind("Request error at position ", 0), 0u) << found.error;
    }
}

TEST_F(SearchJobTest, TwoIndexesAreSearchedTogether) {
    TempFolder other;
    other.Write("docs/e1.txt", "another lazy fox");
    auto job = server->NewIndexJob();
    job->SetIndexPath(other.Path("index"));
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(other.Path("docs"));
    job->Execute();
    // Both ways to name several indexes: quoted paths separated by a space, and one path per line.
    for (const std::string& indexes :
         {"\"" + folder->Path("index") + "\" \"" + other.Path("index") + "\"",
          folder->Path("index") + "\n" + other.Path("index")}) {
        Found found = search(*server, indexes, "lazy and fox");
        EXPECT_EQ(found.names, (Names{"d1.txt", "e1.txt"})) << indexes;
        for (int i = 0; i < found.results->Count(); ++i) {
            found.results->GetNthDoc(i);
            // e1.txt exists only in the second index, so each document must report the path of the
            // index it came from, not that of the first or of the whole list.
            const bool mine = found.results->DocDetailItem("_shortName") == "e1.txt";
            EXPECT_EQ(found.results->DocDetailItem("_indexPath"),
                      mine ? other.Path("index") : folder->Path("index"));
        }
    }
    // An index that cannot be opened is reported by its path, while the documents of the other
    // index are still returned.
    Found missing = search(*server, "\"" + other.Path("index") + "\" \"/no/such/index\"", "fox");
    EXPECT_EQ(missing.names, Names{"e1.txt"});
    EXPECT_NE(missing.error.find("/no/such/index"), std::string::npos);
}

TEST_F(SearchJobTest, SortOrdersByTheKeysAndDirection) {
    Found found = Search("fox or lazy or the");
    auto& r = *found.results;
    // Reads the names in their present order. Sort rearranges the results in place, so this has to
    // be called again after each sort.
    const auto order = [&]() {
        std::vector<std::string> names;
        for (int i = 0; i < r.Count(); ++i) {
            r.GetNthDoc(i);
            names.push_back(r.DocDetailItem("_shortName"));
        }
        return names;
    };
    r.Sort(tvxengine::kSortByName + tvxengine::kSortAscending + 0x10000, "");
    EXPECT_EQ(order(), (std::vector<std::string>{"d1.txt", "d2.txt", "d3.txt", "d4.html"}));
    // Without kSortAscending the order is descending, so the last name comes first.
    r.Sort(tvxengine::kSortByName, "");
    EXPECT_EQ(order().front(), "d4.html");
    r.Sort(tvxengine::kSortByHits, "");
    EXPECT_EQ(order().front(), "d1.txt");  // the, fox, the, lazy
    // d1.txt has four hits, at 1, 4, 7 and 8; the other three documents have one each, seven in
    // all.
    EXPECT_EQ(r.TotalHits(), 4 + 1 + 1 + 1);
    EXPECT_EQ(r.Request(), "fox or lazy or the");
    // Indexes start at 0, so 4 is one past the last of four documents. The failed call leaves no
    // current document, which is why the name read next is empty.
    EXPECT_FALSE(r.GetNthDoc(4));
    EXPECT_EQ(r.DocName(), "");
}

// Counts the callbacks of a search.
class SearchRecorder : public tvxengine::JobStatusHandler {
public:
    void ReceiveSearching(const std::string& what) override { searching.push_back(what); }
    void ReceiveHits(const std::string& hits) override { lastHits = hits; }
    void ReceiveHitCountByWord(const std::string& counts) override { lastCounts = counts; }
    // Joins the document's name with the hits and counts received last. The entry is right only if
    // both of those callbacks come before this one for the same document, and the test below
    // relies on that order.
    void ReceiveFound(const std::string& what, int) override {
        found.push_back(std::filesystem::path(what).filename().string() + " [" + lastHits + "] " +
                        lastCounts);
    }
    // Answers -1, which asks the search to stop, once `stopAfter` documents have been reported.
    // The default of 100 is more than the suite's index holds, so a plain recorder never stops a
    // search.
    int CheckForAbort() override { return static_cast<int>(found.size()) >= stopAfter ? -1 : 0; }
    std::vector<std::string> searching;
    std::vector<std::string> found;
    std::string lastHits;
    std::string lastCounts;
    int stopAfter = 100;
};

TEST_F(SearchJobTest, CallbacksLimitsAndOptionsOfTheJob) {
    SearchRecorder recorder;
    auto job = server->NewSearchJob();
    job->SetIndexesToSearch(folder->Path("index"));
    job->SetRequest("brown");
    job->SetStatusHandler(&recorder);
    job->SetOutputListName(folder->Path("found.lst"));
    EXPECT_TRUE(job->Execute());
    EXPECT_EQ(recorder.searching, std::vector<std::string>{folder->Path("index")});
    ASSERT_EQ(recorder.found.size(), 2u);
    EXPECT_EQ(job->FileCount(), 2);
    EXPECT_EQ(job->HitCount(), 2);
    // Searched for rather than compared by index, so the test does not depend on how the two
    // documents rank. "brown" is the fifth word of d2.txt.
    EXPECT_TRUE(std::find(recorder.found.begin(), recorder.found.end(), "d2.txt [5] brown:1") !=
                recorder.found.end());
    const std::string list = folder->read("found.lst");
    // The list file has one line for each document found.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 2) << list;

    auto limited = server->NewSearchJob();
    limited->SetIndexesToSearch(folder->Path("index"));
    limited->SetRequest("fox");
    limited->SetMaxFilesToRetrieve(2);
    limited->Execute();
    EXPECT_EQ(limited->Results()->Count(), 2);

    // "fox" is in three documents, but the handler asks to stop after the first, so one result
    // remains.
    SearchRecorder stopper;
    stopper.stopAfter = 1;
    auto stopped = server->NewSearchJob();
    stopped->SetIndexesToSearch(folder->Path("index"));
    stopped->SetRequest("fox");
    stopped->SetStatusHandler(&stopper);
    stopped->ExecuteInThread();
    // Waits until the thread is done before the results are read. The handler lives on this stack,
    // so the test must not go on to its end while the search could still call it.
    while (!stopped->IsThreadDone(50)) {
        stopped->AbortThread();
    }
    EXPECT_EQ(stopped->Results()->Count(), 1);

    auto stemmed = server->NewSearchJob();
    stemmed->SetIndexesToSearch(folder->Path("index"));
    stemmed->SetRequest("dog");
    stemmed->SetSearchFlags(tvxengine::kSearchStemming | 0x8000 | 0x1000);
    stemmed->Execute();
    EXPECT_EQ(stemmed->Results()->Count(), 2) << "dog and dogs";

    auto synonyms = server->NewSearchJob();
    synonyms->SetIndexesToSearch(folder->Path("index"));
    synonyms->SetRequest("fox");
    synonyms->SetSynonyms(true);
    synonyms->Execute();
    EXPECT_EQ(synonyms->Results()->Count(), 3) << "no synonym of fox is in the index";
    EXPECT_EQ(synonyms->Errors().Count(), 0) << synonyms->Errors().Text();
}

// Documents are ranked a slice at a time; a limit must still be reached when the documents
// that pass the filters rank below the first slices.
TEST(SearchJobLimitsTest, LimitsReachDocumentsRankedLow) {
    TempFolder own;
    // Sixty short documents that consist only of the word searched for rank above the five below,
    // which hold it once among forty other words.
    for (int i = 0; i < 60; ++i) {
        own.Write("docs/a" + std::to_string(i) + ".txt", "common common common");
    }
    std::string filler;
    for (int i = 0; i < 40; ++i) {
        filler += " filler" + std::to_string(i);
    }
    for (int i = 0; i < 5; ++i) {
        own.Write("docs/z" + std::to_string(i) + ".txt", "common" + filler);
    }
    tvxengine::Server engine;
    auto index = engine.NewIndexJob();
    index->SetIndexPath(own.Path("index"));
    index->SetActionCreate(true);
    index->SetActionAdd(true);
    index->SetToAddDir(own.Path("docs"));
    ASSERT_TRUE(index->Execute());
    struct Case {
        const char* include;
        int maxFiles;
        int autoStop;
        int expected;
    };
    // A limit of 0 means no limit, and an empty filter lets every document through. With "z*" only
    // five documents can be found, so a limit of 10 gives 5. Without a filter there are 65, so
    // limits of 64 and 65 test the edge and limits of 100 give 65.
    const Case cases[] = {
        {"z*", 3, 0, 3}, {"z*", 0, 4, 4}, {"z*", 0, 0, 5}, {"z*", 10, 0, 5},
        {"", 17, 0, 17}, {"", 0, 64, 64}, {"", 65, 0, 65}, {"", 100, 100, 65},
    };
    for (const Case& c : cases) {
        auto job = engine.NewSearchJob();
        job->SetIndexesToSearch(own.Path("index"));
        job->SetRequest("common");
        job->SetIncludeFilters(c.include);
        job->SetMaxFilesToRetrieve(c.maxFiles);
        job->SetAutoStopLimit(c.autoStop);
        EXPECT_TRUE(job->Execute());
        auto results = job->Results();
        ASSERT_EQ(results->Count(), c.expected) << c.include << " " << c.maxFiles;
        // A document delivered twice, say by two slices, would raise the count but not the size of
        // this set.
        std::set<std::string> names;
        for (int i = 0; results->GetNthDoc(i); ++i) {
            names.insert(results->DocDetailItem("_shortName"));
            if (*c.include != '\0') {
                EXPECT_EQ(results->DocDetailItem("_shortName")[0], 'z');
                EXPECT_EQ(results->DocHits(), "1");
            }
        }
        EXPECT_EQ(names.size(), static_cast<size_t>(c.expected)) << "each document once";
    }
}

TEST_F(SearchJobTest, OptionsChangeTheSpecialCharacters) {
    // A server of its own, because the changed option would otherwise reach the other tests. The
    // index is the shared one: the stemming character belongs to the request, so the documents
    // need not be indexed again.
    tvxengine::Server own;
    auto options = own.NewOptions();
    options->SetStemmingChar('$');
    options->Save();
    EXPECT_EQ(search(own, folder->Path("index"), "pony$").names, Names{"d5.xml"});
    EXPECT_TRUE(search(own, folder->Path("index"), "pony~").names.empty());
}

TEST_F(SearchJobTest, StemmingRulesFileDecidesTheStems) {
    TempFolder own;
    // The rule removes the ending "xyz", which takes "abcxyz" back to "abc". b.txt has only "abc",
    // so it can be found by "abcxyz~" only through this rule; without the "~" the word is looked
    // up as written and only a.txt has it.
    own.Write("rules.txt", "* test rules\n1+xyz -> \n");
    own.Write("docs/a.txt", "abc abcxyz");
    own.Write("docs/b.txt", "abc only");
    tvxengine::Server engine;
    auto options = engine.NewOptions();
    options->SetOptionsHomeDir(own.Path());
    // A bare file name, looked up in the options' home folder set above; the full path in the
    // initialization results confirms which file was read.
    options->SetStemmingRulesFile("rules.txt");
    options->Save();
    EXPECT_EQ(engine.Initialize(), tvxengine::kInitOk);
    EXPECT_NE(engine.InitResults().Text().find("Stemming rules: " + own.Path("rules.txt")),
              std::string::npos);
    auto job = engine.NewIndexJob();
    job->SetIndexPath(own.Path("index"));
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(own.Path("docs"));
    job->Execute();
    EXPECT_EQ(search(engine, own.Path("index"), "abcxyz~").names, (Names{"a.txt", "b.txt"}));
    EXPECT_EQ(search(engine, own.Path("index"), "abcxyz").names, Names{"a.txt"});
}

}  // namespace
