// Regular expressions in requests and word lists: anchored whole-word matching, classes and
// groups, bad patterns with their position, and the cut at the most words a pattern may stand
// for, against a real index.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/options.h"
#include "engine/searchjob.h"
#include "engine/server.h"
#include "engine/wordlistbuilder.h"
#include "tvxen600/search/requestparser.h"
#include "tvxen600/search/wordpattern.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::Found;
using enginetest::TempFolder;
using tvxengine::detail::parseRequest;
using tvxengine::detail::RequestSyntax;
using tvxengine::detail::WordPattern;
using Names = std::set<std::string>;
using Words = std::vector<std::string>;

TEST(WordPatternTest, MatchesWholeWordsWithoutCase) {
    const struct {
        const char* pattern;
        const char* word;
        bool matches;
    } cases[] = {
        {"ca[rt]", "car", true},
        {"ca[rt]", "cart", false},  // anchored at the end
        {"ca[rt]", "scar", false},  // and at the start
        {"CA[RT]", "cat", true},
        {"col(o|ou)r", "colour", true},
        {"col(o|ou)r", "color", true},
        {"\\d{4}", "2024", true},
        {"\\d{4}", "20245", false},
        {"^car$", "car", true},
        {"a|b", "a", true},
        {"a|b", "ab", false},                  // the alternation is enclosed
        {"\\pL+", "\xC3\xA9t\xC3\xA9", true},  // UTF-8 letters
        {"\\w+", "\xC3\xA9t\xC3\xA9", false},  // \w is ASCII only
        {".", "\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.word);
        const WordPattern pattern(c.pattern);
        // Stops at a pattern that does not compile, so that a false from Matches is not mistaken
        // for a word that fails to match.
        ASSERT_TRUE(pattern.Valid()) << pattern.Error();
        EXPECT_EQ(pattern.Matches(c.word), c.matches);
    }
}

// The prefix may be shorter than it could be but must not be longer, or words that match would be
// missed. A character followed by a repetition is left out even where one is required: ab{2}
// matches abb, yet gives "a". Alternation, a leading group or a leading class gives "", and
// letters come out in lower case.
TEST(WordPatternTest, TheLiteralPrefixBeginsEveryMatch) {
    const struct {
        const char* pattern;
        const char* prefix;
    } cases[] = {
        {"car.*", "car"}, {"Car[st]", "car"}, {"^col", "col"}, {"ca?t", "c"}, {"ca*t", "c"},
        {"ca+t", "c"},    {"ab{2}", "a"},     {"x+", ""},      {"a|b", ""},   {"car|bus", ""},
        {"(ab)c", ""},    {"[ab]c", ""},      {"\\d+", ""},    {".*car", ""}, {"2024", "2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(WordPattern(c.pattern).LiteralPrefix(), c.prefix);
    }
}

TEST(WordPatternTest, PatternsPastTheMemoryBudgetAreRefused) {
    // Short to write, but the nested repetitions stand for 100 * 100 * 100, a million, copies of
    // the letter.
    const WordPattern huge("((a{100}){100}){100}");
    EXPECT_FALSE(huge.Valid());
    EXPECT_FALSE(huge.Error().empty());
}

// patterns is the setting under which words without slashes are read as regular expressions too; a
// pattern between slashes is recognized without it.
struct ParseCase {
    const char* name;
    std::string request;
    bool patterns;
    std::string error;  // "" when accepted
};

std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
    return out << c.name;
}

TEST(PatternParseTest, BadPatternsAreRefusedAtTheirFault) {
    // Positions count from 1 in the whole request and point at the fault inside the pattern: in
    // "/ca[t/" the slash is 1 and the bracket 4. In the accented request the fault is character 7
    // but byte 9. For the empty pattern it is the closing slash, 6.
    const ParseCase cases[] = {
        {"slashes", "/ca[rt]/ or dog", false, ""},
        {"blanks and groups inside", "/(a|b) c/ and dog", false, ""},
        {"escaped slash", "/a\\/b/", false, ""},
        {"no closing slash is a word", "/usr", false, ""},
        {"setting", "ca[rt] and d.g", true, ""},
        {"open class", "/ca[t/", false,
         "Request error at position 4: the regular expression \"ca[t\" is not valid: "
         "missing ]: [t"},
        {"open class, setting", "dog or ca[t", true,
         "Request error at position 10: the regular expression \"ca[t\" is not valid: "
         "missing ]: [t"},
        {"characters, not bytes", "\xC3\xA9t\xC3\xA9 /x+*/", false,
         "Request error at position 7: the regular expression \"x+*\" is not valid: "
         "bad repetition operator: +*"},
        {"empty", "dog //", false, "Request error at position 6: the regular expression is empty"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        RequestSyntax syntax;
        syntax.patterns = c.patterns;
        const auto parsed = parseRequest(c.request, syntax);
        EXPECT_EQ(parsed.error, c.error);
        // A root is returned exactly when there is no error, so callers can test either one.
        EXPECT_EQ(parsed.root == nullptr, !c.error.empty());
    }
    RequestSyntax syntax;
    const auto parsed = parseRequest("/a\\/b/ dog", syntax);
    ASSERT_NE(parsed.root, nullptr);
    // Neighbouring words share one node, and the pattern flag belongs to the single word, so a
    // pattern can stand beside an ordinary word in a phrase.
    ASSERT_EQ(parsed.root->words.size(), 2u);
    EXPECT_TRUE(parsed.root->words[0].pattern);
    EXPECT_EQ(parsed.root->words[0].text, "a/b");
    EXPECT_FALSE(parsed.root->words[1].pattern);
}

// The words beginning with "car" are spread over three documents, so that a match that is not
// anchored, or a list cut short, changes which documents are found. The index is built once and
// the tests just read it.
class PatternSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        folder->Write("docs/a.txt", "the car and the cat sat");
        folder->Write("docs/b.txt", "colour of the cart");
        folder->Write("docs/c.txt", "color report 2024");
        folder->Write("docs/d.txt", "carpet cartoon");
        server = new tvxengine::Server;
        ASSERT_EQ(enginetest::buildIndex(*server, folder->Path("index"), folder->Path("docs")), "");
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    // Takes the engine as a parameter so that a test can search the shared index through a server
    // with options of its own. setting turns on regular expressions for words without slashes.
    static Found Search(tvxengine::Server& engine, const std::string& request,
                        bool setting = false) {
        auto job = engine.NewSearchJob();
        job->SetIndexesToSearch(folder->Path("index"));
        job->SetRequest(request);
        job->SetRegularExpression(setting);
        return enginetest::run(*job);
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
};

TempFolder* PatternSearchTest::folder = nullptr;
tvxengine::Server* PatternSearchTest::server = nullptr;

struct PatternCase {
    const char* request;
    bool setting;
    Names expected;
};

std::ostream& operator<<(std::ostream& out, const PatternCase& c) {
    return out << c.request << (c.setting ? " (setting)" : "");
}

TEST_F(PatternSearchTest, PatternsFindWholeIndexWords) {
    // A pattern that matches no index word, as in "/x+/ or sat", is not an error and leaves the
    // other side to find its documents. The last request tells the two readings apart: as a
    // wildcard "ca?" finds car and cat, while as a regular expression it would match just "c" or
    // "ca" and find nothing.
    const PatternCase cases[] = {
        {"/ca[rt]/", false, {"a.txt"}},
        {"/car.*/", false, {"a.txt", "b.txt", "d.txt"}},
        {"/col(o|ou)r/", false, {"b.txt", "c.txt"}},
        {"/\\d{4}/", false, {"c.txt"}},
        {"/[[:digit:]]+/", false, {"c.txt"}},
        {"/CAR/", false, {"a.txt"}},
        {"/^car$/", false, {"a.txt"}},
        {"/ca[rt]/ and sat", false, {"a.txt"}},
        {"the /ca[rt]/", false, {"a.txt"}},  // a phrase: "the car", not "the cart"
        {"/car.*/ not colour", false, {"a.txt", "d.txt"}},
        {"/x+/ or sat", false, {"a.txt"}},
        {"ca[rt]", true, {"a.txt"}},
        {"colou?r or \\d+", true, {"b.txt", "c.txt"}},
        {"ca?", false, {"a.txt"}},  // without the setting, a wildcard
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        const Found outcome = Search(*server, c.request, c.setting);
        EXPECT_EQ(outcome.names, c.expected);
        EXPECT_TRUE(outcome.errors.empty()) << outcome.errors[0];
    }
}

TEST_F(PatternSearchTest, ABadPatternIsARequestErrorWithItsPosition) {
    const Found outcome = Search(*server, "cat and /ca(t/");
    EXPECT_TRUE(outcome.names.empty());
    // Checked before errors[0] is read below, since an ASSERT ends the test where an EXPECT would
    // go on to index an empty list.
    ASSERT_EQ(outcome.errors.size(), 1u);
    // rfind with start 0 can match at the beginning alone, so this tests how the message begins.
    // Position 10 is the first character of the pattern, after the slash at 9, not the open
    // parenthesis at 12.
    EXPECT_EQ(outcome.errors[0].rfind("Request error at position 10: the regular expression", 0),
              0u)
        << outcome.errors[0];
}

TEST_F(PatternSearchTest, APatternIsCutAtTheMostWordsToRetrieve) {
    // A server of its own, so that the limit saved below does not reach the tests that share the
    // other one.
    tvxengine::Server engine;
    auto options = engine.NewOptions();
    options->SetMaxWordsToRetrieve(2);
    options->Save();
    // "car.*" matches car, carpet, cart, cartoon: the first two in byte order are kept.
    const Found outcome = Search(engine, "/car.*/");
    // car is in a.txt and carpet in d.txt, while b.txt is lost with cart. The cut gives a partial
    // result together with one error, unlike a bad pattern, which finds nothing.
    EXPECT_EQ(outcome.names, (Names{"a.txt", "d.txt"}));
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_NE(outcome.errors[0].find("more than 2 index words"), std::string::npos)
        << outcome.errors[0];
}

TEST_F(PatternSearchTest, WordListsMatchPatterns) {
    using tvxengine::kSearchRegularExpression;
    // max limits the words listed: seven index words match c.*, so with 3 the first three in byte
    // order are kept and one error tells of the cut. Slashes make a pattern even when flags is 0.
    const struct {
        const char* request;
        int max;
        int flags;
        Words expected;
        size_t errors;
    } cases[] = {
        {"ca[rt]", 40, kSearchRegularExpression, {"car", "cat"}, 0},
        {"/ca[rt]/", 40, 0, {"car", "cat"}, 0},
        {"car.* or \\d+",
         40,
         kSearchRegularExpression,
         {"2024", "car", "carpet", "cart", "cartoon"},
         0},
        {"c.*", 3, kSearchRegularExpression, {"car", "carpet", "cart"}, 1},
    };
    auto builder = server->NewWordListBuilder();
    ASSERT_EQ(builder->OpenIndex(folder->Path("index")), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // The one builder serves all the cases: a call replaces the words and the errors of the
        // call before, so the counts below belong to this request alone.
        builder->ListMatchingWords(c.request, c.max, c.flags, 0);
        Words listed;
        for (int i = 0; i < builder->Count(); ++i) {
            listed.push_back(builder->GetNthWord(i));
        }
        EXPECT_EQ(listed, c.expected);
        EXPECT_EQ(static_cast<size_t>(builder->Errors().Count()), c.errors)
            << builder->Errors().Text();
    }
    // A bad pattern returns -1 and not a count. There is no slash to count here, so the open
    // bracket is at position 3.
    EXPECT_EQ(builder->ListMatchingWords("ca[t", 40, kSearchRegularExpression, 0), -1);
    EXPECT_EQ(builder->Errors().Item(0).rfind("Request error at position 3", 0), 0u);
}

}  // namespace
