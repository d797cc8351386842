// How the search form's words are read (all, any, phrase, request), that words typed in the
// first three can never act as the engine's operators, and the link that runs a phrase or
// request that found nothing again as all the words: through the real program as CGI.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "tvxsearch/searchwords.h"
#include "tvxsearch/tests/cgitestutil.h"

namespace {

using tvxsearchtest::cgiGet;
using tvxsearchtest::listedLinks;
using Links = std::set<std::string>;

// Pages whose words are the engine's connectors, a field, a distance and a phrase, so that a
// word read as an operator finds other pages than the word read as a word.
class WordsModeTest : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of a suite, so the tests of a suite share
    // one folder and one installed program. WordsInjectionTest inherits it and gets its own run
    // with a fresh folder.
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder("tvxsearch-words");
        // The first four pages put a different connector between the same two words. Only d8 has
        // "keeper lamps" side by side, so a phrase search can be told from one for both words.
        folder->write("data/d1.txt", "keeper and lamps");
        folder->write("data/d2.txt", "keeper or lamps");
        folder->write("data/d3.txt", "keeper not lamps");
        folder->write("data/d4.txt", "keeper w/5 lamps");
        folder->write("data/d5.txt", "title contains keeper");
        folder->write("data/d6.txt", "lamps only");
        folder->write("data/d7.txt", "keeper only");
        folder->write("data/d8.txt", "the keeper lamps shine");
        folder->write("cgi-bin/search.ini", "[tvxsearch]\nIndex=../index\nDocuments=../data\n");
        program = new std::string(tvxsearchtest::installSearchProgram(*folder));
    }
    // The pointers keep their old values here. A later suite that uses this fixture assigns them
    // again in its own setup before its tests read them.
    static void TearDownTestSuite() {
        delete program;
        delete folder;
    }

    static std::string Get(const std::string& query) { return cgiGet(*program, query); }

    // Static because GoogleTest builds a new fixture object for each test, while these two must
    // last for the whole suite.
    static testsupport::TempFolder* folder;
    static std::string* program;
};

testsupport::TempFolder* WordsModeTest::folder = nullptr;
std::string* WordsModeTest::program = nullptr;

// The pages that hold both words in any position: d5 and d7 lack "lamps", and d6 lacks "keeper".
const Links kBoth = {"/d1.txt", "/d2.txt", "/d3.txt", "/d4.txt", "/d8.txt"};
// Each page holds at least one of the two words, so a search for any of them lists the whole
// collection.
const Links kEvery = {"/d1.txt", "/d2.txt", "/d3.txt", "/d4.txt",
                      "/d5.txt", "/d6.txt", "/d7.txt", "/d8.txt"};

TEST_F(WordsModeTest, EachModeReadsTheWordsItsOwnWay) {
    // The links are compared as a set, so the order of the results does not matter. An unknown
    // mode such as "nonsense" must act as "all", and the mode's name is taken in either case. In
    // the engine's own syntax two adjacent words are a phrase, which is why match=request finds d8
    // alone.
    const struct {
        const char* query;
        Links found;
    } cases[] = {
        {"q=keeper+lamps&match=all", kBoth},
        {"q=keeper+lamps&match=ALL", kBoth},
        {"q=keeper+lamps&match=any", kEvery},
        {"q=keeper+lamps&match=phrase", {"/d8.txt"}},
        {"q=keeper+lamps&match=request", {"/d8.txt"}},
        {"q=keeper+or+lamps&match=request", kEvery},
        {"q=keeper+lamps&match=nonsense", kBoth},
        // Without the field: typed words are all the words, unless written as a request (a
        // link made before the field existed); the web search server's "request" field is
        // the engine's syntax.
        {"q=keeper+lamps", kBoth},
        {"q=keeper+or+lamps", kEvery},
        {"q=%22keeper+lamps%22", {"/d8.txt"}},
        {"request=keeper+lamps", {"/d8.txt"}},
    };
    for (const auto& c : cases) {
        const std::string page = Get(c.query);
        EXPECT_EQ(listedLinks(page), c.found) << c.query;
        // An error shown beside the right links would pass the comparison above, so its absence is
        // checked separately.
        EXPECT_EQ(page.find("class=\"error\""), std::string::npos) << c.query << page;
    }
}

TEST_F(WordsModeTest, TheResultsPageKeepsTheModeInItsFormAndLinks) {
    const std::string page = Get("q=keeper+lamps&match=any");
    EXPECT_NE(page.find("<option value=\"any\" selected>any of the words</option>"),
              std::string::npos)
        << page;
    EXPECT_EQ(page.find("<option value=\"all\" selected>"), std::string::npos);
    // The ampersand is expected as an entity because the link stands in an HTML attribute.
    EXPECT_NE(page.find("q=keeper%20lamps&amp;match=any"), std::string::npos)
        << "the links to a found page's hits search the same way";
    // With no match field, the form must show the mode that was worked out from the words: "all"
    // for plain words, "request" once a connector is among them.
    EXPECT_NE(Get("q=keeper+lamps").find("<option value=\"all\" selected>"), std::string::npos);
    EXPECT_NE(Get("q=keeper+or+lamps").find("<option value=\"request\" selected>"),
              std::string::npos);
}

struct InjectionCase {
    // Also becomes the end of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    const char* match;
    const char* words;  // as typed
    Links found;        // the pages that hold the typed words as words
};

// GoogleTest prints a failing parameter with this operator. It must stay in the namespace of
// InjectionCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const InjectionCase& c) {
    return out << c.name;
}

class WordsInjectionTest : public WordsModeTest,
                           public ::testing::WithParamInterface<InjectionCase> {};

TEST_P(WordsInjectionTest, TypedWordsAreSearchedAsWords) {
    const InjectionCase& c = GetParam();
    std::string query = "q=";
    // Each byte is percent-encoded, even letters, so that characters such as & or % in the typed
    // words cannot change the query string itself. For example "(" is 0x28: the high half gives 2,
    // the low half 8, and the result is %28.
    for (char ch : std::string(c.words)) {
        static const char* const kHex = "0123456789ABCDEF";
        // A plain char may be signed; without the cast, a byte above 0x7F could give a negative
        // index into kHex.
        const auto u = static_cast<unsigned char>(ch);
        query += std::string("%") + kHex[u >> 4] + kHex[u & 15];
    }
    const std::string page = Get(query + "&match=" + c.match);
    EXPECT_EQ(listedLinks(page), c.found) << page;
    EXPECT_EQ(page.find("class=\"error\""), std::string::npos) << page;
}

// The pages with the word "keeper", which are all but d6.
const Links kKeeper = {"/d1.txt", "/d2.txt", "/d3.txt", "/d4.txt", "/d5.txt", "/d7.txt", "/d8.txt"};

// Each expected set differs from what the operator would find. "keeper and lamps" as an operator
// would list the five pages of kBoth, but as three words it fits d1 alone. "keep*" must find
// nothing, because no page has the bare word "keep".
const InjectionCase kInjectionCases[] = {
    {"And", "all", "keeper and lamps", {"/d1.txt"}},
    {"Or", "all", "keeper or lamps", {"/d2.txt"}},
    {"Not", "all", "keeper not lamps", {"/d3.txt"}},
    {"LeadingNot", "all", "not lamps", {"/d3.txt"}},
    {"Within", "all", "keeper w/5 lamps", {"/d4.txt"}},
    {"OpenGroup", "all", "( keeper", kKeeper},
    {"Parentheses", "all", "keeper) (lamps", kBoth},
    {"QuotationMark", "all", "keeper \" lamps", kBoth},
    {"QuotedPhrase", "all", "\"keeper lamps\"", kBoth},
    {"FieldContains", "all", "title contains keeper", {"/d5.txt"}},
    {"Wildcard", "all", "keep*", {}},
    {"OneCharacterWildcard", "all", "keepe?", {}},
    {"StemmingMark", "all", "lamp~", {}},
    {"WeightMark", "all", "keeper:5", {}},
    {"FuzzyMark", "all", "%keepers", {}},
    {"Macro", "all", "@lamps", {"/d1.txt", "/d2.txt", "/d3.txt", "/d4.txt", "/d6.txt", "/d8.txt"}},
    {"DateCondition", "all", "date>2000-01-01", {}},
    {"RegularExpression", "all", "/kee.*/", {}},
    {"AnyWithOr", "any", "keeper or", kKeeper},
    {"AnyWithNot",
     "any",
     "not lamps",
     {"/d1.txt", "/d2.txt", "/d3.txt", "/d4.txt", "/d6.txt", "/d8.txt"}},
    {"AnyWithWildcard", "any", "keep* lamp~", {}},
    {"PhraseWithQuotes", "phrase", "keeper\" or \"lamps", {"/d2.txt"}},
    {"PhraseWithWithin", "phrase", "keeper w/5 lamps", {"/d4.txt"}},
};

INSTANTIATE_TEST_SUITE_P(Words, WordsInjectionTest, ::testing::ValuesIn(kInjectionCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(WordsModeTest, NothingButOperatorsIsNoSearch) {
    // Decoded, the typed texts are an asterisk, a quotation mark with a question mark, and two
    // asterisks. No word is left in them, so the page must ask for words and list nothing.
    for (const char* query : {"q=*&match=all", "q=%22+%3F&match=any", "q=**&match=phrase"}) {
        const std::string page = Get(query);
        EXPECT_TRUE(listedLinks(page).empty()) << query;
        EXPECT_NE(page.find("Type one or more words"), std::string::npos) << query << page;
    }
}

TEST_F(WordsModeTest, APhraseOrRequestThatFindsNothingOffersAllTheWords) {
    const struct {
        const char* query;
        const char* rerun;  // the link's query, or "" for no link
    } cases[] = {
        {"q=lamps+keeper&match=phrase&stemming=on", "q=lamps%20keeper&match=all&stemming=on"},
        {"q=lamps+keeper&match=request", "q=lamps%20keeper&match=all"},
        {"q=lamps+keeper", ""},  // all the words already
        {"q=lamps+not+lamps", "q=lamps%20not%20lamps&match=all"},
        {"q=keeper+and+%28lamps", "q=keeper%20and%20%28lamps&match=all"},  // an error
        {"q=keeper+lamps&match=phrase", ""},                               // found
        {"q=lighthouse+keeper&match=all", ""},
        {"q=lighthouse&match=request", ""},  // the same search
        {"q=lighthouse&match=phrase", ""},
    };
    const std::regex link("<a class=\"rerun\" href=\"/cgi-bin/search\\?([^\"]*)\">");
    for (const auto& c : cases) {
        // Kept in a named variable because the match results point into this string and are read
        // further down.
        const std::string page = Get(c.query);
        std::smatch found;
        if (std::string(c.rerun).empty()) {
            EXPECT_FALSE(std::regex_search(page, found, link)) << c.query << page;
            continue;
        }
        // The captured group exists only after a match, so a missing link ends the test here.
        ASSERT_TRUE(std::regex_search(page, found, link)) << c.query << page;
        const std::string query = tvxsearchtest::unescapeAmpersands(found[1].str());
        EXPECT_EQ(query, c.rerun);
        // Following the link proves that the offer is useful: "lamps not lamps" contradicts itself
        // as a request, but read as words it finds d3.
        EXPECT_FALSE(listedLinks(Get(query)).empty()) << "the link finds pages: " << query;
    }
    EXPECT_EQ(listedLinks(Get("q=lamps%20keeper&match=all")), kBoth);
}

// A link or form made before the "match" field existed: its words are read as all the words
// unless they are written in the engine's syntax.
TEST(LooksLikeRequestTest, OnlyTheEnginesSyntaxIsARequest) {
    const tvxsearch::RequestCharacters characters;
    // Near misses: "Andover", "orchard" and "notary" only begin with connectors, "w5" lacks the
    // slash and "contained" is not "contains". Apostrophes, hyphens, commas, accented letters and
    // empty text do not make a request either.
    for (const char* plain :
         {"keeper lamps", "keepers' year", "first-class", "St. Ives, 1890",
          "Andover orchard notary", "w5 contained", "caf\xC3\xA9 cr\xC3\xA8me", ""}) {
        EXPECT_FALSE(tvxsearch::looksLikeRequest(plain, characters)) << plain;
    }
    for (const char* request : {"lamp and keeper",
                                "lamp AND keeper",
                                "lens or prism",
                                "not fog",
                                "keeper w/5 lamp",
                                "title contains keeper",
                                "\"supply boat\"",
                                "(lamp)",
                                "lamp*",
                                "lam?",
                                "pony~",
                                "%quack",
                                "#smyth",
                                "&car",
                                "fox:5",
                                "20=4",
                                "@fruit",
                                "size<10k",
                                "date > 2024-01-01",
                                "/ca[rt]/"}) {
        EXPECT_TRUE(tvxsearch::looksLikeRequest(request, characters)) << request;
    }
    // The marks come from the options passed in. With "!" as the only mark and no macro character,
    // "~" and "@" are ordinary text.
    tvxsearch::RequestCharacters changed;
    changed.marks = "!";
    changed.macro = '\0';
    EXPECT_TRUE(tvxsearch::looksLikeRequest("quack!", changed));
    EXPECT_FALSE(tvxsearch::looksLikeRequest("pony~ @fruit", changed))
        << "the engine's options name the marks";
}

TEST(RequestForTest, RefusesMoreWordsThanTheEngineReads) {
    const tvxsearch::RequestCharacters characters;
    std::string words;
    // Builds "w0 w1 ..." up to exactly the limit. The trailing space makes the "more" added below
    // a word of its own.
    for (size_t i = 0; i < tvxsearch::kMaxFormWords; ++i) {
        words += "w" + std::to_string(i) + " ";
    }
    std::string request;
    std::string error;
    for (auto mode :
         {tvxsearch::WordsMode::kAll, tvxsearch::WordsMode::kAny, tvxsearch::WordsMode::kPhrase}) {
        EXPECT_TRUE(tvxsearch::requestFor(words, mode, characters, request, error));
        EXPECT_FALSE(tvxsearch::requestFor(words + "more", mode, characters, request, error));
        // The number is spelled out here, so a new limit with a new message needs this line
        // changed as well as kMaxFormWords.
        EXPECT_NE(error.find("more than 500 words"), std::string::npos);
    }
    EXPECT_TRUE(tvxsearch::requestFor(words + "more", tvxsearch::WordsMode::kRequest, characters,
                                      request, error))
        << "a request is the engine's to bound";
}

}  // namespace
