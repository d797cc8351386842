// What counts as a word, with the options that change it.
#include "tvxen600/documents/wordbreaker.h"

#include <gtest/gtest.h>

namespace {

using tvxengine::detail::BreakerSettings;
using tvxengine::detail::WordBreaker;

// "term@position" for every token.
std::string words(const BreakerSettings& settings, const std::string& text) {
    // Terms that share a position stay in the order Break gives them, so the expected strings
    // check order as well as position.
    std::string out;
    for (const auto& token : WordBreaker(settings).Break(text)) {
        out += (out.empty() ? "" : " ") + token.term + "@" + std::to_string(token.position);
    }
    return out;
}

TEST(WordBreakerTest, HyphensNumbersNoiseAndLength) {
    // With hyphens 4 the whole, the joined and the first part share position 2, and "class" takes
    // 3. A number that is left out uses up no position, so "b52" follows "room" at 2. The length
    // limit counts characters: "ünïc" is four of them in six bytes.
    const struct {
        int hyphens;
        bool numbers;
        int maxLength;
        const char* text;
        const char* expected;
    } cases[] = {
        {1, true, 32, "a first-class trip", "a@1 firstclass@2 trip@3"},
        {2, true, 32, "a first-class trip", "a@1 first-class@2 trip@3"},
        {3, true, 32, "a first-class trip", "a@1 first@2 class@3 trip@4"},
        {4, true, 32, "a first-class trip",
         "a@1 first-class@2 firstclass@2 first@2 class@3 trip@4"},
        {3, true, 32, "trailing- -leading", "trailing@1 leading@2"},
        {3, false, 32, "room 101 b52", "room@1 b52@2"},
        {3, true, 4, "Ünïcode WORDS", "ünïc@1 word@2"},
        {3, true, 32, "l'été—déjà vu…", "l@1 été@2 déjà@3 vu@4"},
    };
    for (const auto& c : cases) {
        BreakerSettings settings;
        settings.hyphens = c.hyphens;
        settings.indexNumbers = c.numbers;
        settings.maxWordLength = c.maxLength;
        EXPECT_EQ(words(settings, c.text), c.expected) << c.text;
    }
    // Noise words take no position either: "house" is 1 and "cards" 2, though they are the second
    // and fourth words of the text.
    BreakerSettings noisy;
    noisy.noiseWords = {"the", "of"};
    EXPECT_EQ(words(noisy, "The house of cards"), "house@1 cards@2");
}

TEST(WordBreakerTest, AlphabetLettersAndTheTermLimit) {
    BreakerSettings alphabet;
    alphabet.extraLetters = U"_@ß";
    EXPECT_EQ(words(alphabet, "snake_case a@b.c $x_"), "snake_case@1 a@b@2 c@3 x_@4");
    EXPECT_EQ(words(BreakerSettings(), "snake_case a@b"), "snake@1 case@2 a@3 b@4");
    // A limit of 300 characters still gives way to a cap of 200 bytes on the term, so 250 letters
    // come out as 200.
    BreakerSettings longWords;
    longWords.maxWordLength = 300;
    const std::string ascii(250, 'A');
    EXPECT_EQ(words(longWords, ascii + " x"), std::string(200, 'a') + "@1 x@2");
    std::string accented;
    for (int i = 0; i < 120; ++i) {
        accented += "\xC3\x89";  // É, two bytes, folded to é
    }
    // 120 letters of two bytes are 240 bytes; the cap of 200 leaves 100 whole letters, with none
    // split in half.
    std::string cut;
    for (int i = 0; i < 100; ++i) {
        cut += "\xC3\xA9";
    }
    EXPECT_EQ(words(longWords, accented), cut + "@1");
}

// Offset and length count bytes of the original text, not of the folded term: "Grüße" starts at 2
// and is 7 bytes long, and "world" starts at 11.
TEST(WordBreakerTest, OffsetsPointAtTheWordInTheText) {
    const std::string text = "  Grüße, world";
    const auto tokens = WordBreaker(BreakerSettings()).Break(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(text.substr(tokens[0].offset, tokens[0].length), "Grüße");
    EXPECT_EQ(text.substr(tokens[1].offset, tokens[1].length), "world");
}

}  // namespace
