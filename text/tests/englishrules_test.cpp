// The English rules in samples/stemming: both forms hold the same table, and the stems of
// common words come out as the rules intend.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <string>

#include "text/dstemmer.h"

using text::DStemmer;
using text::DStemRule;

namespace {

// The path starts from TOLVENIX_SOURCE_DIR, a macro the build has to define, so the samples are
// found whatever folder the tests run in.
std::string sample(const char* name) {
    return std::string(TOLVENIX_SOURCE_DIR) + "/samples/stemming/" + name;
}

class EnglishRulesTest : public testing::Test {
protected:
    // GoogleTest runs this once per suite, and EnglishStemTest inherits it, so a full run calls
    // load a second time on the same two static stemmers. A failed ASSERT leaves the function at
    // once: if the text form does not load, the XML form is not tried.
    static void SetUpTestSuite() {
        ASSERT_EQ(text_.load(sample("english.txt")), 0);
        ASSERT_EQ(xml_.load(sample("english.xml")), 0);
    }
    static DStemmer text_;
    static DStemmer xml_;
};

DStemmer EnglishRulesTest::text_;
DStemmer EnglishRulesTest::xml_;

TEST_F(EnglishRulesTest, BothFormsLoadTheSameTable) {
    // Two empty tables would compare equal, so a minimum size is required first. The equal counts
    // have to be an ASSERT as well, since the loop uses one index for both tables.
    ASSERT_GT(text_.count(), 50);
    ASSERT_EQ(text_.count(), xml_.count());
    for (int i = 0; i < text_.count(); ++i) {
        const DStemRule& a = text_.rule(i);
        const DStemRule& b = xml_.rule(i);
        SCOPED_TRACE(a.suffix);
        EXPECT_EQ(a.minPrefix, b.minPrefix);
        EXPECT_STREQ(a.suffix, b.suffix);
        EXPECT_EQ(a.suffixLength, b.suffixLength);
        EXPECT_EQ(a.suffixChars, b.suffixChars);
        EXPECT_STREQ(a.replacement, b.replacement);
        EXPECT_EQ(a.replacementLength, b.replacementLength);
        EXPECT_EQ(a.replacementChars, b.replacementChars);
        // Every rule shortens the word, so stemming never runs into the change limit.
        EXPECT_LT(a.replacementLength, a.suffixLength);
    }
    // The counter is an int because an unsigned char wraps from 255 to 0 and the loop would not
    // end.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(text_.shortestWord(static_cast<unsigned char>(c)),
                  xml_.shortestWord(static_cast<unsigned char>(c)));
}

struct WordCase {
    const char* word;
    const char* stem;
};

void PrintTo(const WordCase& c, std::ostream* out) {
    *out << c.word << " => " << c.stem;
}

// WithParamInterface is added instead of deriving from TestWithParam, which would bring in a
// second testing::Test base beside the one from EnglishRulesTest.
class EnglishStemTest : public EnglishRulesTest, public testing::WithParamInterface<WordCase> {};

TEST_P(EnglishStemTest, StemsCommonWords) {
    for (const DStemmer* stemmer : {&text_, &xml_}) {
        SCOPED_TRACE(GetParam().word);
        // stem changes the string in place, so each stemmer gets a fresh copy of the word.
        std::string word = GetParam().word;
        stemmer->stem(word);
        EXPECT_EQ(word, GetParam().stem);
    }
}

// A stem need not be a word; what counts is that related forms meet, as "causes" and "cause" do at
// "caus".
INSTANTIATE_TEST_SUITE_P(
    Words, EnglishStemTest,
    testing::Values(
        // Plurals
        WordCase{"ponies", "pony"}, WordCase{"classes", "class"}, WordCase{"cats", "cat"},
        WordCase{"boxes", "box"}, WordCase{"causes", "caus"}, WordCase{"cause", "caus"},
        // Verb endings, doubled consonants, final e
        WordCase{"walked", "walk"}, WordCase{"running", "run"}, WordCase{"stopped", "stop"},
        WordCase{"hoping", "hop"}, WordCase{"hope", "hop"},
        // Derivational endings, also several in a row
        WordCase{"quickly", "quick"}, WordCase{"kindness", "kind"}, WordCase{"happiness", "happy"},
        WordCase{"government", "govern"}, WordCase{"relational", "relat"},
        WordCase{"conditional", "condit"}, WordCase{"organizer", "organ"},
        WordCase{"helpfulness", "help"}, WordCase{"consciousness", "conscious"},
        WordCase{"effectiveness", "effect"},
        // Short words stay whole
        WordCase{"sing", "sing"}, WordCase{"bed", "bed"}, WordCase{"is", "is"},
        WordCase{"ring", "ring"}, WordCase{"bus", "bus"}, WordCase{"this", "this"},
        WordCase{"ties", "tie"}, WordCase{"the", "the"}));

}  // namespace
