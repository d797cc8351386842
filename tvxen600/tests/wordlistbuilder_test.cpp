// Word lists over real indexes: the words around a word, the words a request matches with each
// matching flag, several indexes as one list, counts, and requests and indexes that fail.
#include "engine/wordlistbuilder.h"

#include <gtest/gtest.h>

#include <ostream>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;
using tvxengine::WordListBuilder;
using Words = std::vector<std::string>;

// Index "one" holds a1..a3, index "two" holds b1 and b2. Their words together, in byte order:
//   1999 apple banana cherry color colour cooler fig robert rubin rupert smith smyth
//   walk walked walker walking walks zebra élan über
// and, between "1999" and "apple", the index's own terms (one per document), never listed.
class WordListBuilderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new TempFolder;
        folder->Write("one/a1.txt", "Apple banana cherry 1999");
        folder->Write("one/a2.txt", "banana banana walk walked walking walks walker");
        folder->Write("one/a3.txt", "robert rupert rubin smith smyth colour color cooler");
        folder->Write("two/b1.txt", "banana fig zebra apple");
        folder->Write("two/b2.txt",
                      "\xC3\x89lan \xC3\xBC"
                      "ber");  // "Élan über" in UTF-8
        server = new tvxengine::Server;
        for (const char* name : {"one", "two"}) {
            auto job = server->NewIndexJob();
            job->SetIndexPath(folder->Path(std::string("index-") + name));
            job->SetActionCreate(true);
            job->SetActionAdd(true);
            job->SetToAddDir(folder->Path(name));
            ASSERT_TRUE(job->Execute()) << job->Errors().Text();
        }
    }
    static void TearDownTestSuite() {
        delete server;
        delete folder;
    }

    void SetUp() override {
        builder = server->NewWordListBuilder();
        ASSERT_EQ(builder->OpenIndex(Both()), 0) << builder->Errors().Text();
    }

    static std::string Both() {
        return "\"" + folder->Path("index-one") + "\" \"" + folder->Path("index-two") + "\"";
    }

    // The words of the current list.
    Words Listed() const {
        Words words;
        for (int i = 0; i < builder->Count(); ++i) {
            words.push_back(builder->GetNthWord(i));
        }
        return words;
    }

    static TempFolder* folder;
    static tvxengine::Server* server;
    std::unique_ptr<WordListBuilder> builder;
};

TempFolder* WordListBuilderTest::folder = nullptr;
tvxengine::Server* WordListBuilderTest::server = nullptr;

struct AroundCase {
    const char* request;
    int range;
    Words expected;
};

std::ostream& operator<<(std::ostream& out, const AroundCase& c) {
    return out << "ListWords(\"" << c.request << "\", " << c.range << ")";
}

TEST_F(WordListBuilderTest, WordsAroundAWord) {
    const AroundCase cases[] = {
        // The start: the index's own terms between "1999" and "apple" are passed over.
        {"apple", 2, {"1999", "apple", "banana", "cherry"}},
        {"1999", 1, {"1999", "apple"}},
        {"", 2, {"1999", "apple"}},
        {"0", 1, {"1999"}},
        // The middle, with the word in the index and without it.
        {"cooler", 2, {"color", "colour", "cooler", "fig", "robert"}},
        {"coz", 1, {"cooler", "fig"}},
        {"cooler", 0, {"cooler"}},
        {"coolers", 0, {}},
        // The end, where words begin with bytes above 0x7F.
        {"\xC3\xBC"
         "ber",
         2,
         {"zebra", "\xC3\xA9lan",
          "\xC3\xBC"
          "ber"}},
        {"\xC3\xBC",
         1,
         {"\xC3\xA9lan",
          "\xC3\xBC"
          "ber"}},
        {"zz", 1, {"zebra", "\xC3\xA9lan"}},
        {"\xC3\x89LAN", 0, {"\xC3\xA9lan"}},
        // Folded as the index folds; the last word of a request is the one listed around.
        {"APPLE", 0, {"apple"}},
        {"fruit and Color", 1, {"cherry", "color", "colour"}},
        {"walk*", 1, {"smyth", "walk", "walked"}},
        // A range larger than the vocabulary gives the whole of it.
        {"fig",
         1000000,
         {"1999",
          "apple",
          "banana",
          "cherry",
          "color",
          "colour",
          "cooler",
          "fig",
          "robert",
          "rubin",
          "rupert",
          "smith",
          "smyth",
          "walk",
          "walked",
          "walker",
          "walking",
          "walks",
          "zebra",
          "\xC3\xA9lan",
          "\xC3\xBC"
          "ber"}},
    };
    for (const AroundCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_EQ(builder->ListWords(c.request, c.range), static_cast<int>(c.expected.size()));
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_EQ(builder->Errors().Count(), 0) << builder->Errors().Text();
    }
}

struct MatchCase {
    const char* request;
    int max;
    int flags;
    int fuzziness;
    Words expected;
};

std::ostream& operator<<(std::ostream& out, const MatchCase& c) {
    return out << "ListMatchingWords(\"" << c.request << "\", " << c.max << ", 0x" << std::hex
               << c.flags << std::dec << ", " << c.fuzziness << ")";
}

TEST_F(WordListBuilderTest, WordsThatARequestMatches) {
    using namespace tvxengine;
    const MatchCase cases[] = {
        // Without flags: the word itself and wildcard patterns.
        {"robert", 40, 0, 0, {"robert"}},
        {"roberto", 40, 0, 0, {}},
        {"walk*", 40, 0, 0, {"walk", "walked", "walker", "walking", "walks"}},
        {"r*", 40, 0, 0, {"robert", "rubin", "rupert"}},
        {"?mith", 40, 0, 0, {"smith"}},
        {"19=9", 40, 0, 0, {"1999"}},
        {"*", 3, 0, 0, {"1999", "apple", "banana"}},
        // `max` keeps the first words in byte order.
        {"walk*", 2, 0, 0, {"walk", "walked"}},
        {"walk*", 0, 0, 0, {"walk", "walked", "walker", "walking", "walks"}},
        // Stemming: the forms with the same stem, not merely the same beginning.
        {"walk", 40, kSearchStemming, 0, {"walk", "walked", "walking", "walks"}},
        {"walking", 40, kSearchStemming, 0, {"walk", "walked", "walking", "walks"}},
        // Fuzzy: the fuzziness widens the edit distance; 0 counts as 1.
        {"color", 40, kSearchFuzzy, 1, {"color", "colour"}},
        {"color", 40, kSearchFuzzy, 0, {"color", "colour"}},
        {"color", 40, kSearchFuzzy, 10, {"color", "colour", "cooler"}},
        {"colr", 40, kSearchFuzzy, 1, {"color"}},
        {"elan", 40, kSearchFuzzy, 1, {"\xC3\xA9lan"}},  // one edit in code points
        {"\xC3\xA9*", 40, 0, 0, {"\xC3\xA9lan"}},
        // Phonic: the same sound code.
        {"robert", 40, kSearchPhonic, 0, {"robert", "rupert"}},
        {"smith", 40, kSearchPhonic, 0, {"smith", "smyth"}},
        // The word marks of the request syntax, and several words at once.
        {"%color", 40, 0, 0, {"color", "colour"}},
        {"#smith", 40, 0, 0, {"smith", "smyth"}},
        {"walks~", 40, 0, 0, {"walk", "walked", "walking", "walks"}},
        {"apple or zebra", 40, 0, 0, {"apple", "zebra"}},
        {"(fig and smyth) w/3 cherry", 40, 0, 0, {"cherry", "fig", "smyth"}},
        {"smith cherry", 40, kSearchPhonic, 0, {"cherry", "smith", "smyth"}},
        // Flags together.
        {"robert", 40, kSearchPhonic | kSearchFuzzy, 1, {"robert", "rupert"}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        EXPECT_EQ(builder->ListMatchingWords(c.request, c.max, c.flags, c.fuzziness),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_EQ(builder->Errors().Count(), 0) << builder->Errors().Text();
    }
}

TEST_F(WordListBuilderTest, SynonymAndPatternFlagsJoinTheOtherFlags) {
    using namespace tvxengine;
    const struct {
        const char* request;
        int flags;
        Words expected;
        int errors;
    } cases[] = {
        // WordNet's synonyms of "walk" that the indexes hold ("walking") are stemmed forms too.
        {"walk", kSearchSynonyms, {"walk", "walked", "walking", "walks"}, 0},
        {"walk", kSearchWordNetSynonyms, {"walk", "walked", "walking", "walks"}, 0},
        {"walk", kSearchUserSynonyms, {"walk", "walked", "walking", "walks"}, 1},  // no thesaurus
        {"walk", kSearchWordNetRelated, {"walk", "walked", "walker", "walking", "walks"}, 0},
        // A pattern is matched as written: stemming does not apply to it.
        {"/walk(ed|s)?/", kSearchRegularExpression, {"walk", "walked", "walks"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(builder->ListMatchingWords(c.request, 40, c.flags | kSearchStemming, 0),
                  static_cast<int>(c.expected.size()));
        EXPECT_EQ(Listed(), c.expected);
        EXPECT_EQ(builder->Errors().Count(), c.errors) << builder->Errors().Text();
        // The next call starts with no errors.
        builder->ListMatchingWords("walk", 40, 0, 0);
        EXPECT_EQ(builder->Errors().Count(), 0);
    }
}

TEST_F(WordListBuilderTest, CountsAreDocumentsInEveryOpenIndex) {
    // "banana" occurs four times in three documents of the two indexes.
    ASSERT_EQ(builder->ListWords("banana", 1), 3);
    EXPECT_EQ(Listed(), (Words{"apple", "banana", "cherry"}));
    EXPECT_EQ(builder->GetNthWordCount(0), 2);
    EXPECT_EQ(builder->GetNthWordCount(1), 3);
    EXPECT_EQ(builder->GetNthWordCount(2), 1);
    // Outside the list: nothing.
    for (int outside : {-1, 3, 1000}) {
        EXPECT_EQ(builder->GetNthWord(outside), "");
        EXPECT_EQ(builder->GetNthWordCount(outside), 0);
    }
    // One index alone: its own counts and words.
    ASSERT_EQ(builder->OpenIndex(folder->Path("index-one")), 0);
    ASSERT_EQ(builder->ListWords("banana", 1), 3);
    EXPECT_EQ(Listed(), (Words{"apple", "banana", "cherry"}));
    EXPECT_EQ(builder->GetNthWordCount(0), 1);
    EXPECT_EQ(builder->GetNthWordCount(1), 2);
    ASSERT_EQ(builder->ListMatchingWords("*", 0, 0, 0), 17);
    EXPECT_EQ(builder->ListWords("zebra", 1), 1);
    EXPECT_EQ(Listed(), (Words{"walks"}));
}

TEST_F(WordListBuilderTest, IndexesInEachFormOfIndexesToSearch) {
    const std::string one = folder->Path("index-one");
    const std::string two = folder->Path("index-two");
    for (const std::string& indexes :
         {"\"" + one + "\" \"" + two + "\"", one + "\n" + two + "\n", one + "\r\n\r\n" + two}) {
        SCOPED_TRACE(indexes);
        ASSERT_EQ(builder->OpenIndex(indexes), 0) << builder->Errors().Text();
        EXPECT_EQ(builder->ListMatchingWords("fig or cherry", 40, 0, 0), 2);
    }
}

TEST_F(WordListBuilderTest, IndexesThatCannotBeOpened) {
    folder->Write("not-an-index/readme.txt", "plain file");
    const std::string one = folder->Path("index-one");
    const struct {
        std::string indexes;
        std::string named;  // in the first error
    } cases[] = {
        {folder->Path("missing"), folder->Path("missing")},
        {folder->Path("not-an-index"), folder->Path("not-an-index")},
        {folder->Path("not-an-index/readme.txt"), folder->Path("not-an-index/readme.txt")},
        // One bad index among good ones: none stays open.
        {"\"" + one + "\" \"" + folder->Path("missing") + "\"", folder->Path("missing")},
        {"", "No index"},
        {" \n \n", "No index"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.indexes);
        ASSERT_EQ(builder->OpenIndex(Both()), 0);
        ASSERT_EQ(builder->ListWords("apple", 1), 3);
        EXPECT_EQ(builder->OpenIndex(c.indexes), -1);
        ASSERT_GE(builder->Errors().Count(), 1);
        EXPECT_NE(builder->Errors().Item(0).find(c.named), std::string::npos)
            << builder->Errors().Text();
        // What was open before is closed, and the list is gone.
        EXPECT_EQ(builder->Count(), 0);
        EXPECT_EQ(builder->ListWords("apple", 1), -1);
        EXPECT_EQ(builder->Errors().Item(0), "No index is open");
    }
}

TEST_F(WordListBuilderTest, ListingWithoutAnOpenIndex) {
    auto fresh = server->NewWordListBuilder();
    EXPECT_EQ(fresh->ListWords("apple", 2), -1);
    EXPECT_EQ(fresh->ListMatchingWords("apple", 2, 0, 0), -1);
    EXPECT_EQ(fresh->Errors().Text(), "No index is open\n");
    // CloseIndex empties the list and closes.
    ASSERT_EQ(builder->ListWords("apple", 2), 4);
    builder->CloseIndex();
    EXPECT_EQ(builder->Count(), 0);
    EXPECT_EQ(builder->ListMatchingWords("apple", 2, 0, 0), -1);
    builder->CloseIndex();  // twice is harmless
}

TEST_F(WordListBuilderTest, RequestsThatCannotBeListed) {
    const struct {
        std::string request;
        int range;  // for ListWords
    } hostile[] = {
        {"apple and", 1},
        {"(apple", 1},
        {std::string(200000, '('), 1},            // nested far too deep
        {std::string(100000, '(') + "apple", 1},  // ... with a word inside
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.request.substr(0, 20));
        EXPECT_EQ(builder->ListMatchingWords(c.request, 40, 0, 0), -1);
        ASSERT_EQ(builder->Errors().Count(), 1);
        EXPECT_EQ(builder->Count(), 0);
    }
    // Too many words for a request.
    std::string many;
    for (int i = 0; i < 5000; ++i) {
        many += "apple ";
    }
    EXPECT_EQ(builder->ListMatchingWords(many, 40, 0, 0), -1);
    EXPECT_EQ(builder->Errors().Count(), 1);
    // ListWords reads only the last word, however long the text before it.
    EXPECT_EQ(builder->ListWords(many + std::string(100000, '(') + "zebra", 1), 3);
    EXPECT_EQ(Listed(), (Words{"walks", "zebra", "\xC3\xA9lan"}));
    EXPECT_EQ(builder->ListWords("apple", -1), -1);
    EXPECT_NE(builder->Errors().Item(0).find("range"), std::string::npos);
    // `max` and `range` past the cap are cut to it, not refused.
    EXPECT_EQ(builder->ListMatchingWords("*", 1 << 30, 0, 0), 21);
    EXPECT_EQ(builder->ListWords("fig", 1 << 30), 21);
}

// A vocabulary far larger than one list: the cap holds, and the words around a word come out
// right where the index's pages split.
TEST(WordListBuilderLargeTest, CapAndWalkOverALargeVocabulary) {
    TempFolder folder;
    // Words "w00000" .. "w29999", in 30 files.
    for (int file = 0; file < 30; ++file) {
        std::string text;
        for (int i = 0; i < 1000; ++i) {
            char word[16];
            std::snprintf(word, sizeof word, "w%05d ", file * 1000 + i);
            text += word;
        }
        folder.Write("docs/f" + std::to_string(file) + ".txt", text);
    }
    tvxengine::Server server;
    auto job = server.NewIndexJob();
    job->SetIndexPath(folder.Path("index"));
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(folder.Path("docs"));
    ASSERT_TRUE(job->Execute()) << job->Errors().Text();
    auto builder = server.NewWordListBuilder();
    ASSERT_EQ(builder->OpenIndex(folder.Path("index")), 0);
    EXPECT_EQ(builder->ListMatchingWords("w*", 0, 0, 0), tvxengine::kMaxWordsInList);
    EXPECT_EQ(builder->GetNthWord(tvxengine::kMaxWordsInList - 1), "w09999");
    ASSERT_EQ(builder->ListWords("w20000", 1000000), tvxengine::kMaxWordsInList + 1);
    EXPECT_EQ(builder->GetNthWord(0), "w15000");
    EXPECT_EQ(builder->GetNthWord(5000), "w20000");
    EXPECT_EQ(builder->GetNthWord(tvxengine::kMaxWordsInList), "w25000");
    for (int i = 0; i < builder->Count(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "w%05d", 15000 + i);
        ASSERT_EQ(builder->GetNthWord(i), word) << i;
        ASSERT_EQ(builder->GetNthWordCount(i), 1) << i;
    }
}

}  // namespace
