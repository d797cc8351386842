/*
 * Checks the ASCII text helpers: character classes, trimming, case handling and hex digits. The
 * class predicates are tested alone first and then passed to trim() and isAll() as arguments. Many
 * inputs lie just outside a range, where an off-by-one bound would show.
 */
#include "platform/asciitext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace platform::ascii;

// Each class against the bytes where the classes differ, and a non-ASCII byte.
TEST(AsciiTextTest, CharacterClassesHoldTheirNamedCharacters) {
    struct Case {
        char c;
        bool spaceOrTab, lineSpace, formSpace, cSpace;
    };
    // The classes grow from left to right: line space adds CR and LF to space and tab, form space
    // adds form feed, and C space adds vertical tab.
    const Case cases[] = {
        {' ', true, true, true, true},      {'\t', true, true, true, true},
        {'\r', false, true, true, true},    {'\n', false, true, true, true},
        {'\f', false, false, true, true},   {'\v', false, false, false, true},
        {'a', false, false, false, false},  {'\xA0', false, false, false, false},
        {'\0', false, false, false, false},
    };
    for (const Case& c : cases) {
        // Going through unsigned char prints the byte A0 as 160 and not as a negative number where
        // char is signed.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(isSpaceOrTab(c.c), c.spaceOrTab);
        EXPECT_EQ(isLineSpace(c.c), c.lineSpace);
        EXPECT_EQ(isFormSpace(c.c), c.formSpace);
        EXPECT_EQ(isCSpace(c.c), c.cSpace);
    }
}

TEST(AsciiTextTest, TrimDropsOnlyTheGivenClassAtEachEnd) {
    EXPECT_EQ(trim("  a b \r\n", isLineSpace), "a b");
    // Vertical tab is not line space, so nothing is trimmed here, while isCSpace on the next line
    // removes it.
    EXPECT_EQ(trim("\va\v", isLineSpace), "\va\v");
    EXPECT_EQ(trim("\va\v", isCSpace), "a");
    EXPECT_EQ(trimStart(" \ta ", isSpaceOrTab), "a ");
    EXPECT_EQ(trimEnd(" a \t", isSpaceOrTab), " a");
    EXPECT_EQ(trim(" \t ", isSpaceOrTab), "");
    EXPECT_EQ(trim("", isCSpace), "");
    // Empty text passes, as no character in it breaks the rule.
    EXPECT_TRUE(isAll("", isCSpace));
    EXPECT_TRUE(isAll(" \f\r\n", isFormSpace));
    EXPECT_FALSE(isAll(" \v", isFormSpace));
}

TEST(AsciiTextTest, CaseOperationsTouchAsciiLettersOnly) {
    // The literal is split because a hex escape takes every hex digit after it: "\x84bC" would
    // read as one escape. "@" and "[" are the neighbours of "A" and "Z" and must stay.
    EXPECT_EQ(toLower("\xC3\x84"
                      "bC@["),
              "\xC3\x84"
              "bc@[");
    EXPECT_EQ(toUpper("a`z{"), "A`Z{");
    EXPECT_TRUE(equalsIgnoringCase("Content-Length", "content-LENGTH"));
    EXPECT_FALSE(equalsIgnoringCase("@", "`"));  // 0x40 and 0x60 differ by the case bit only
    EXPECT_FALSE(equalsIgnoringCase("ab", "abc"));
    EXPECT_TRUE(startsWithIgnoringCase("HTTP/1.1", "http/"));
    EXPECT_FALSE(startsWithIgnoringCase("HT", "http"));
    EXPECT_TRUE(endsWithIgnoringCase("index.HTM", ".htm"));
    // The text is shorter than the suffix, so the comparison must not reach before its start.
    EXPECT_FALSE(endsWithIgnoringCase("m", ".htm"));
}

TEST(AsciiTextTest, HexDigitValues) {
    // Position 16 holds "A", whose value is 10 again, as for "a" at position 10.
    const std::string digits = "0123456789abcdefABCDEF";
    const int values[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                          11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(hexDigitValue(digits[i]), values[i]) << digits[i];
    // These are neighbours of the digit ranges: "/" and ":" surround 0 to 9, "@" and "G" surround
    // A to F, "`" and "g" surround a to f.
    for (char c : std::string("gG/:@`\xFF "))
        EXPECT_EQ(hexDigitValue(c), -1) << c;
}

}  // namespace
