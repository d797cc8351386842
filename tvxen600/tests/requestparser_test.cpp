// The request parser's bounds: nesting depth and word count, just inside and just outside, and
// the hostile shapes that used to exhaust the stack or take quadratic time.
#include "tvxen600/search/requestparser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using tvxengine::detail::kMaxRequestNesting;
using tvxengine::detail::kMaxRequestWords;
using tvxengine::detail::parseRequest;
using tvxengine::detail::RequestNode;

std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    // Some cases repeat a piece up to 200,000 times; reserving the full size first avoids growing
    // the string step by step.
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

// "a or a or ... a" with `words` words, connectors counted.
std::string orChain(size_t words) {
    // Each " or a" adds two words to the first "a", so the count is exact for odd numbers: 5 gives
    // "a or a or a". An even number comes out one word short.
    return "a" + repeat(" or a", (words - 1) / 2);
}

struct BoundCase {
    // The defaults let an accepted case give just its name and text; a refused one must also state
    // the language flag before its error.
    BoundCase(std::string caseName, std::string text, bool natural = false,
              std::string expectedError = "")
        : name(std::move(caseName)),
          request(std::move(text)),
          naturalLanguage(natural),
          error(std::move(expectedError)) {}

    std::string name;
    std::string request;
    bool naturalLanguage;
    std::string error;  // "" when the request is accepted
};

std::ostream& operator<<(std::ostream& out, const BoundCase& c) {
    return out << c.name;
}

class RequestBoundsTest : public ::testing::TestWithParam<BoundCase> {};

// An accepted request must yield a tree and no error, a refused one no tree and exactly the
// expected message, position included.
TEST_P(RequestBoundsTest, AcceptsOrRefusesWithThePosition) {
    const BoundCase& c = GetParam();
    const auto parsed = parseRequest(c.request, {}, c.naturalLanguage);
    if (c.error.empty()) {
        EXPECT_EQ(parsed.error, "");
        ASSERT_NE(parsed.root, nullptr);
    } else {
        EXPECT_EQ(parsed.root, nullptr);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Both messages are built from the parser's own limits, so the cases stay right when a limit
// changes.
const std::string kNestingError =
    "groups and fields are nested more than " + std::to_string(kMaxRequestNesting) + " deep";
const std::string kWordsError =
    "the request has more than " + std::to_string(kMaxRequestWords) + " words";

// Characters of "(a and " before the n-th "(" of the repeated pattern, plus one.
size_t openPosition(size_t n) {
    // The pattern is seven characters long and positions start at 1, so the third "(" is at 2 * 7
    // + 1 = 15.
    return (n - 1) * 7 + 1;
}

// The error must point at the first group or field too many. The unclosed groups get the nesting
// error too, so the parser stops at the limit before it notices a missing bracket. "f contains "
// is 11 characters, which puts the field past the limit at 11 times the limit plus 1. In the
// sibling case each of five groups reaches the limit alone, so it passes only if the depth falls
// again when a group closes.
INSTANTIATE_TEST_SUITE_P(
    Nesting, RequestBoundsTest,
    ::testing::Values(
        BoundCase{"GroupsAtTheLimit",
                  repeat("(", kMaxRequestNesting) + "a" + repeat(")", kMaxRequestNesting)},
        BoundCase{"GroupsPastTheLimit",
                  repeat("(", kMaxRequestNesting + 1) + "a" + repeat(")", kMaxRequestNesting + 1),
                  false,
                  "Request error at position " + std::to_string(kMaxRequestNesting + 1) + ": " +
                      kNestingError},
        BoundCase{"TenThousandOpenGroups", repeat("(", 10000), false,
                  "Request error at position " + std::to_string(kMaxRequestNesting + 1) + ": " +
                      kNestingError},
        BoundCase{"RepeatedOpenGroupWithAnd", repeat("(a and ", 10000), false,
                  "Request error at position " +
                      std::to_string(openPosition(kMaxRequestNesting + 1)) + ": " + kNestingError},
        BoundCase{"FieldsAtTheLimit", repeat("f contains ", kMaxRequestNesting) + "a"},
        BoundCase{"FieldsPastTheLimit", repeat("f contains ", kMaxRequestNesting + 1) + "a", false,
                  "Request error at position " + std::to_string(kMaxRequestNesting * 11 + 1) +
                      ": " + kNestingError},
        BoundCase{"SiblingGroupsDoNotAddUp",
                  repeat("(" + repeat("(", kMaxRequestNesting - 1) + "a" +
                             repeat(")", kMaxRequestNesting - 1) + ") or ",
                         5) +
                      "a"}),
    [](const auto& testCase) { return testCase.param.name; });

// Connectors count as words, and so do words inside quotes. The chain one past the limit has that
// length only while the limit is even, because orChain is exact for odd counts. In the quoted case
// the opening quote takes position 1, the words twice the limit, then come the closing quote and a
// blank, so "b" stands at twice the limit plus 4.
INSTANTIATE_TEST_SUITE_P(
    Words, RequestBoundsTest,
    ::testing::Values(
        BoundCase{"OrChainJustInside", orChain(kMaxRequestWords - 1)},
        BoundCase{"OneWordPastTheLimit", orChain(kMaxRequestWords + 1), false,
                  // The word past the limit is the last "a"; each " or a" takes five characters.
                  "Request error at position " + std::to_string(5 * (kMaxRequestWords / 2) + 1) +
                      ": " + kWordsError},
        BoundCase{"PhraseAtTheLimit", repeat("a ", kMaxRequestWords)},
        BoundCase{"QuotedWordsCount", "\"" + repeat("a ", kMaxRequestWords) + "\" b", false,
                  "Request error at position " + std::to_string(2 * kMaxRequestWords + 4) + ": " +
                      kWordsError},
        BoundCase{"NaturalLanguageAtTheLimit", repeat("a ", kMaxRequestWords), true},
        BoundCase{"NaturalLanguagePastTheLimit", repeat("a ", kMaxRequestWords + 1), true,
                  "Request error at position " + std::to_string(2 * kMaxRequestWords + 1) + ": " +
                      kWordsError},
        // A megabyte of 200,000 words is refused at the first word too many.
        BoundCase{"MegabyteOfWords", repeat("apple ", 200000), false,
                  "Request error at position " + std::to_string(6 * kMaxRequestWords + 1) + ": " +
                      kWordsError}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(RequestParserTest, PositionsCountCharactersNotBytes) {
    // "é" is two bytes: the positions after it stay in characters, word after word.
    const auto parsed = parseRequest("\xC3\xA9t\xC3\xA9 or caf\xC3\xA9 and", {}, false);
    // Counted in characters, "and" starts at 13 and the text ends before 16. Counted in bytes,
    // "and" would start at 16, as three accented letters come before it.
    EXPECT_EQ(parsed.error,
              "Request error at position 16: \"and\" at position 13 needs a word or group after "
              "it, not the end of the request");
    const auto words = parseRequest("\xC3\xA9t\xC3\xA9 or caf\xC3\xA9 w/2 x", {}, false);
    // Stops the test here on an error, before the tree is used.
    ASSERT_EQ(words.error, "");
    // The root is the "or", so "w/2" binds more tightly and joins only the two words beside it as
    // the second child.
    ASSERT_EQ(words.root->kind, RequestNode::kOr);
    EXPECT_EQ(words.root->children[1]->children[0]->words[0].position, 8u);
    // "x" comes after "w/2", so its position also shows that the connector's characters are
    // counted.
    EXPECT_EQ(words.root->children[1]->children[1]->words[0].position, 17u);
}

}  // namespace
