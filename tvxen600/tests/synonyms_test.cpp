// Synonyms: the thesaurus file's format and bounds, the WordNet reader on the installed
// database, and searches and word lists that look for synonyms in a real index.
#include "tvxen600/search/synonyms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <ostream>

#include "engine/options.h"
#include "engine/searchjob.h"
#include "engine/server.h"
#include "engine/wordlistbuilder.h"
#include "platform/asciitext.h"
#include "platform/environmentvariable.h"
#include "tvxen600/search/wordnet.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::Found;
using enginetest::TempFolder;
using tvxengine::detail::Thesaurus;
using tvxengine::detail::WordNet;
using Names = std::set<std::string>;
using Words = std::vector<std::string>;

bool contains(const Words& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// A thesaurus text, the word looked up in it, the synonyms expected in that order, and the number
// of errors reading must report.
struct ThesaurusCase {
    const char* name;
    std::string text;
    const char* word;
    Words expected;
    size_t errors;
};

// Makes PrintToString() show the case's name in the trace rather than the bytes of the structure.
std::ostream& operator<<(std::ostream& out, const ThesaurusCase& c) {
    return out << c.name;
}

TEST(ThesaurusTest, GroupsAreReadAsDocumented) {
    // "big" and w0 to w99 make 101 words on one line, which is past the size allowed for a group.
    // The group is dropped as a whole, so "big" has no synonyms at all, while the line after it is
    // still read.
    const std::string hundredOne = [] {
        std::string line = "big";
        for (int i = 0; i < 100; ++i) {
            line += " w" + std::to_string(i);
        }
        return line;
    }();
    const ThesaurusCase cases[] = {
        {"commas", "car, automobile,motorcar\n", "car", {"automobile", "motorcar"}, 0},
        {"blanks and semicolons",
         "car automobile;\tmotorcar",
         "motorcar",
         {"automobile", "car"},
         0},
        {"case is folded", "Car AUTOMOBILE\n", "CAR", {"automobile"}, 0},
        {"groups are joined", "car auto\ncar automobile\r\n", "car", {"auto", "automobile"}, 0},
        {"a word alone has none", "car\n\n", "car", {}, 0},
        {"comment lines", "# car auto\n  # car van\ncar automobile", "car", {"automobile"}, 0},
        {"xml elements",
         "<?xml version=\"1.0\"?>\n<thesaurus><group>car auto</group>"
         "<group>car, van</group></thesaurus>",
         "car",
         {"auto", "van"},
         0},
        {"group too large", hundredOne + "\ncar auto", "big", {}, 1},
        {"other groups kept", hundredOne + "\ncar auto", "car", {"auto"}, 1},
        {"word too long", "car " + std::string(257, 'x') + "\ncar van", "car", {"van"}, 1},
    };
    for (const ThesaurusCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        // A new thesaurus for each case, since Read() joins groups that share a word and would
        // otherwise mix the cases.
        Thesaurus thesaurus;
        std::vector<std::string> errors;
        thesaurus.Read(c.text, errors);
        // The vectors are compared with their order, so the synonyms must come sorted, folded to
        // lower case and without the word asked for.
        EXPECT_EQ(thesaurus.Synonyms(c.word), c.expected);
        EXPECT_EQ(errors.size(), c.errors);
        if (!errors.empty()) {
            // In the cases with an error the faulty group is on the first line. rfind() with
            // position 0 matches at the start only, so this is a test for a prefix.
            EXPECT_EQ(errors[0].rfind("Thesaurus line 1: ", 0), 0u) << errors[0];
        }
    }
}

TEST(ThesaurusTest, FilesPastTheBoundAreRefused) {
    TempFolder folder;
    // One byte more than the bound, the smallest file that must be refused.
    const std::string path =
        folder.Write("big.txt", std::string(Thesaurus::kMaxFileBytes + 1, 'a'));
    Thesaurus thesaurus;
    std::vector<std::string> errors;
    EXPECT_FALSE(thesaurus.Load(path, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("larger than"), std::string::npos) << errors[0];
    // Emptied so that the count below is that of the second Load() alone.
    errors.clear();
    EXPECT_FALSE(thesaurus.Load(folder.Path("missing.txt"), errors));
    EXPECT_EQ(errors.size(), 1u);
}

// The installed database (wordnet-base) with known answers.
class WordNetTest : public ::testing::Test {
protected:
    // Opens the database anew for each test. A fatal failure in SetUp() makes GoogleTest skip the
    // test's body, so without the package the tests fail here with a message that names it.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(wordNet.Open("/usr/share/wordnet", error))
            << error << " (the package wordnet-base is needed)";
    }
    WordNet wordNet;
};

// Checks one expected synonym for each kind of word form, and for the whole result that it is
// sorted and does not contain the word itself, also when it was asked for with a capital, as
// "Car".
TEST_F(WordNetTest, SynonymsAreTheOtherWordsOfTheSynsets) {
    const struct {
        const char* word;
        const char* expected;
    } cases[] = {
        {"car", "automobile"},  {"car", "motorcar"},
        {"Car", "auto"},        {"cars", "automobile"},  // a regular plural
        {"went", "go"},          // an irregular verb form, from the exception list
        {"quickly", "rapidly"},  // an adverb
        {"big", "large"},        // an adjective
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const Words words = wordNet.Synonyms(c.word);
        EXPECT_TRUE(contains(words, c.expected));
        EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
        EXPECT_FALSE(contains(words, platform::ascii::toLower(c.word)));
        for (const std::string& word : words) {
            // WordNet's files join the words of a phrase with underscores and put markers such as
            // "(a)" after some adjectives. Neither may appear in the result.
            EXPECT_EQ(word.find_first_of("_ ("), std::string::npos) << word;
        }
    }
    EXPECT_TRUE(wordNet.Synonyms("xqzzyv").empty());
    EXPECT_TRUE(wordNet.Synonyms("").empty());
}

// The binary search in the index files finds every lemma, first and last included.
TEST_F(WordNetTest, EveryLemmaOfTheIndexFilesIsFound) {
    for (const char* part : {"noun", "verb", "adj", "adv"}) {
        std::ifstream in(std::string("/usr/share/wordnet/index.") + part);
        ASSERT_TRUE(in) << part;
        std::string line;
        std::vector<std::string> lemmas;
        while (std::getline(in, line)) {
            // The index files start with lines of licence text that begin with blanks. The other
            // lines begin with the lemma, which ends at the first blank.
            if (!line.empty() && line[0] != ' ') {
                lemmas.push_back(line.substr(0, line.find(' ')));
            }
        }
        // Guards against a file that was read as empty or nearly so, where the checks below would
        // have next to nothing to look up.
        ASSERT_GT(lemmas.size(), 1000u) << part;
        size_t missed = 0;
        // Takes every 151st lemma to keep the test short. Such a step can jump over the last one,
        // so the first and last lemmas are looked up separately below.
        for (size_t i = 0; i < lemmas.size(); i += (i + 1 < lemmas.size() ? 151 : 1)) {
            // Counts the misses, so that a broken search reports one number for each file instead
            // of a failure for each lemma.
            missed += wordNet.Knows(lemmas[i]) ? 0 : 1;
        }
        EXPECT_TRUE(wordNet.Knows(lemmas.front())) << lemmas.front();
        EXPECT_TRUE(wordNet.Knows(lemmas.back())) << lemmas.back();
        EXPECT_EQ(missed, 0u) << part;
    }
    EXPECT_FALSE(wordNet.Knows("zzzzzzzzzz"));
    // The header lines begin with blanks too, and must not be taken for lemmas. The words around
    // this one try the two ends of the sort order.
    EXPECT_FALSE(wordNet.Knows("   "));
    EXPECT_FALSE(wordNet.Knows("!"));
}

TEST_F(WordNetTest, RelatedWordsComeFromLinkedSynsets) {
    const Words related = wordNet.Related("car");
    EXPECT_TRUE(contains(related, "ambulance"));  // a hyponym
    EXPECT_TRUE(contains(related, "cab"));
    EXPECT_FALSE(contains(related, "car"));
    EXPECT_TRUE(contains(wordNet.Related("dog"), "canine"));  // a hypernym
    // "break" has a great many senses with links of their own, which makes it a good word to try
    // the limit with.
    EXPECT_LE(wordNet.Related("break").size(), WordNet::kMaxWords);
}

TEST(WordNetOpenTest, AMissingDatabaseIsNamed) {
    TempFolder folder;
    // With this file in place, the one reported as missing must be data.noun.
    folder.Write("index.noun", "");
    WordNet wordNet;
    std::string error;
    EXPECT_FALSE(wordNet.Open(folder.Path(), error));
    EXPECT_NE(error.find("WordNet"), std::string::npos);
    EXPECT_NE(error.find("data.noun"), std::string::npos) << error;
    // A database that failed to open answers with no words, so a caller can go on without
    // synonyms.
    EXPECT_TRUE(wordNet.Synonyms("car").empty());
}

// Searches and word lists over a small corpus.
class SynonymSearchTest : public ::testing::Test {
protected:
    // Builds the index once for the whole suite; the tests only read it. The corpus holds "vixen"
    // but not "fox", and neither "lorry", so a document found for "fox" can come only from a
    // synonym.
    static void SetUpTestSuite() {
        folder = new TempFolder;
        folder->Write("docs/auto.txt", "the automobile was parked");
        folder->Write("docs/car.txt", "a car in the street");
        folder->Write("docs/ambulance.txt", "an ambulance came by");
        folder->Write("docs/fox.txt", "a vixen and her cubs");
        folder->Write("docs/other.txt", "nothing of the kind");
        folder->Write("config/thesaurus.txt", "# the user's groups\nfox, vixen\ncar lorry\n");
        folder->Write("config/thesaur.xml", "<thesaurus><group>fox vixen</group></thesaurus>");
        server = new tvxengine::Server;
        // buildIndex() returns the error text, which is empty when it succeeded.
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        // The server goes before the folder that holds its index and configuration.
        delete server;
        delete folder;
    }
    // The options belong to the shared server, and some tests name another thesaurus. Setting it
    // again before each test keeps the tests independent of their order.
    void SetUp() override { SetThesaurus("thesaurus.txt"); }

    // The name is relative to the "config" folder, which is made the home folder here. The new
    // file counts for jobs run after Save().
    static void SetThesaurus(const std::string& name) {
        auto options = server->NewOptions();
        options->SetOptionsHomeDir(folder->Path("config"));
        options->SetThesaurusFile(name);
        options->Save();
    }

    // Runs a new job for each request, so no setting is carried over from one search to the next.
    static Found Search(const std::string& request, int flags) {
        auto job = server->NewSearchJob();
        job->SetIndexesToSearch(folder->Path("index"));
        job->SetRequest(request);
        job->SetSearchFlags(flags);
        return enginetest::run(*job);
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* SynonymSearchTest::folder = nullptr;
tvxengine::Server* SynonymSearchTest::server = nullptr;

// A request with the job's flags, and the documents it must find, as a set without order.
struct SynonymCase {
    const char* request;
    int flags;
    Names expected;
};

std::ostream& operator<<(std::ostream& out, const SynonymCase& c) {
    return out << c.request << " flags " << c.flags;
}

TEST_F(SynonymSearchTest, EachKindFindsItsWords) {
    using namespace tvxengine;
    // A synonym takes the place of its word in connectors too. In "the automobile was parked" the
    // words automobile and parked are the second and fourth, 2 apart, so "parked w/2 &car" finds
    // that document although "car" is not in it.
    const SynonymCase cases[] = {
        {"car", 0, {"car.txt"}},
        // The synonym character: WordNet's synonyms and the thesaurus named in the options.
        {"&car", 0, {"auto.txt", "car.txt"}},
        {"&fox", 0, {"fox.txt"}},
        {"&car or street", 0, {"auto.txt", "car.txt"}},
        // The job's settings: every word.
        {"car", kSearchSynonyms, {"auto.txt", "car.txt"}},
        {"car", kSearchWordNetSynonyms, {"auto.txt", "car.txt"}},
        // Related words include "automobile" too: the verb "to automobile" derives from "car".
        {"car", kSearchWordNetRelated, {"ambulance.txt", "auto.txt", "car.txt"}},
        {"ambulance", kSearchWordNetSynonyms, {"ambulance.txt"}},
        {"car",
         kSearchWordNetSynonyms | kSearchWordNetRelated,
         {"ambulance.txt", "auto.txt", "car.txt"}},
        {"vixen", kSearchUserSynonyms, {"fox.txt"}},
        {"fox", kSearchUserSynonyms, {"fox.txt"}},
        {"car", kSearchUserSynonyms, {"car.txt"}},  // "lorry" is not in the index
        // The kinds a word with the synonym character looks for follow the settings.
        {"&fox", kSearchWordNetSynonyms, {}},  // to WordNet a vixen is a kind of fox
        {"&car not automobile", 0, {"car.txt"}},
        {"parked w/2 &car", 0, {"auto.txt"}},
    };
    for (const SynonymCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const Found outcome = Search(c.request, c.flags);
        EXPECT_EQ(outcome.names, c.expected);
        // GoogleTest evaluates the streamed part only when the check fails, and then there is a
        // first error to show.
        EXPECT_TRUE(outcome.errors.empty()) << outcome.errors[0];
    }
}

TEST_F(SynonymSearchTest, TheJobsSettingsChooseTheKindsLikeTheFlags) {
    // Each case holds a pointer to one setter of SearchJob. That setter alone, with no flags set,
    // must give the result the matching flag gives in the test above.
    const struct {
        void (tvxengine::SearchJob::*set)(bool);
        const char* request;
        Names expected;
    } cases[] = {
        {&tvxengine::SearchJob::SetSynonyms, "car", {"auto.txt", "car.txt"}},
        {&tvxengine::SearchJob::SetUserSynonyms, "fox", {"fox.txt"}},
        {&tvxengine::SearchJob::SetWordNetSynonyms, "car", {"auto.txt", "car.txt"}},
        {&tvxengine::SearchJob::SetWordNetRelated, "car", {"ambulance.txt", "auto.txt", "car.txt"}},
        {&tvxengine::SearchJob::SetRegularExpression, "ca[rt]", {"car.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto job = server->NewSearchJob();
        job->SetIndexesToSearch(folder->Path("index"));
        job->SetRequest(c.request);
        (job.get()->*c.set)(true);
        const Found found = enginetest::run(*job);
        EXPECT_EQ(found.names, c.expected);
        EXPECT_TRUE(found.errors.empty()) << found.error;
    }
}

TEST_F(SynonymSearchTest, TheThesaurusMayBeXml) {
    // The file holds the single group fox and vixen, so a search for "vixen" must read it without
    // an error. SetUp() puts the plain text file back for the next test.
    SetThesaurus("thesaur.xml");
    const Found outcome = Search("vixen", tvxengine::kSearchUserSynonyms);
    EXPECT_EQ(outcome.names, Names{"fox.txt"});
    EXPECT_TRUE(outcome.errors.empty());
}

TEST_F(SynonymSearchTest, MissingSourcesAreErrorsAndTheWordIsStillSearched) {
    // With a file that does not exist the search reports one error and goes on with the word as it
    // was typed.
    SetThesaurus("missing.txt");
    Found outcome = Search("vixen", tvxengine::kSearchUserSynonyms);
    EXPECT_EQ(outcome.names, Names{"fox.txt"});
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0], "Thesaurus file not found: missing.txt");

    // An empty name gives an error of its own, which tells a thesaurus that was never set from one
    // that cannot be found.
    SetThesaurus("");
    outcome = Search("vixen", tvxengine::kSearchUserSynonyms);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0], "User synonyms need a thesaurus file in the options");

    TempFolder empty;
    // Points the WordNet reader to an empty folder. No check stands between this line and the one
    // that unsets the variable, so a failure cannot leave it set for later tests.
    ASSERT_EQ(platform::setEnvironmentVariable("TOLVENIX_WORDNET_DIR", empty.Path()), 0);
    outcome = Search("&car", 0);
    // Asks a word list for the same missing database, to see that it reports the error as a search
    // does. The text is kept and checked after the variable is unset.
    const std::string wordList = [&] {
        auto builder = server->NewWordListBuilder();
        builder->OpenIndex(folder->Path("index"));
        builder->ListMatchingWords("car", 40, tvxengine::kSearchWordNetRelated, 0);
        return builder->Errors().Item(0);
    }();
    ::unsetenv("TOLVENIX_WORDNET_DIR");
    EXPECT_EQ(outcome.names, Names{"car.txt"});
    // One error, for WordNet. The options still name no thesaurus, but the synonym character does
    // not report that; the flag for user synonyms did so above.
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_EQ(outcome.errors[0].rfind("The WordNet database is not installed: " + empty.Path(), 0),
              0u)
        << outcome.errors[0];
    EXPECT_EQ(wordList.rfind("The WordNet database is not installed", 0), 0u) << wordList;
}

// A word list holds words of the index only, so synonyms such as "lorry" or "motorcar" are left
// out, and so is the word asked for when no document has it.
TEST_F(SynonymSearchTest, WordListsShowTheSynonymsTheIndexHolds) {
    using namespace tvxengine;
    const struct {
        const char* request;
        int flags;
        Words expected;
    } cases[] = {
        {"car", kSearchWordNetSynonyms, {"automobile", "car"}},
        {"car", kSearchWordNetRelated, {"ambulance", "automobile", "car"}},
        {"fox", kSearchUserSynonyms, {"vixen"}},  // "fox" itself is not in the index
        {"&car", 0, {"automobile", "car"}},
        {"car", 0, {"car"}},
    };
    // One builder serves all cases, so each call of ListMatchingWords() must replace the words and
    // errors of the call before it.
    auto builder = server->NewWordListBuilder();
    ASSERT_EQ(builder->OpenIndex(folder->Path("index")), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.request) + " " + std::to_string(c.flags));
        builder->ListMatchingWords(c.request, 40, c.flags, 0);
        Words listed;
        for (int i = 0; i < builder->Count(); ++i) {
            listed.push_back(builder->GetNthWord(i));
        }
        // Compared as vectors, so the synonyms must be sorted in among the matching words and not
        // added at the end: "automobile" comes before "car".
        EXPECT_EQ(listed, c.expected);
        EXPECT_EQ(builder->Errors().Count(), 0) << builder->Errors().Text();
    }
}

}  // namespace
