/*
 * Pins down the exact texts and numbers of the demo text helpers, blanks included. Most of the
 * checks sit at the borders: zero, signs, numbers cut short by other characters, and values too
 * large for their type or column.
 */
#include "samplekit/demotext.h"

#include <gtest/gtest.h>

#include <climits>

namespace samplekit {
namespace {

TEST(SignPaddedTest, SpaceBeforeZeroAndPositiveMinusBeforeNegative) {
    EXPECT_EQ(SignPadded(12), " 12");
    EXPECT_EQ(SignPadded(0), " 0");
    EXPECT_EQ(SignPadded(-3), "-3");
    // The double blank before 30 is the sentence's own blank followed by the one SignPadded puts
    // in place of a sign.
    EXPECT_EQ(FilesWithHitsText(12, 30), " 12 files with  30 hits");
}

struct NumberCase {
    const char* name;
    const char* text;
    double number;
    int whole;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << c.name;
}

class LeadingNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(LeadingNumber(GetParam().text), GetParam().number);
    EXPECT_EQ(LeadingWholeNumber(GetParam().text), GetParam().whole);
}

// The whole number is rounded down, not toward zero (-0.5 gives -1), and held at INT_MAX when it
// does not fit. An "e" without digits after it ends the number, so "4e" reads as 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingNumberTest,
    ::testing::Values(
        NumberCase{"FractionThenLetters", "12.9abc", 12.9, 12}, NumberCase{"Empty", "", 0, 0},
        NumberCase{"Letters", "abc", 0, 0}, NumberCase{"LeadingBlanks", " \t\r\n200", 200, 200},
        NumberCase{"NegativeRoundsDown", "-0.5", -0.5, -1},
        NumberCase{"PlusSign", "+7 files", 7, 7}, NumberCase{"OnlyFraction", ".5", 0.5, 0},
        NumberCase{"Exponent", "1e3x", 1000, 1000}, NumberCase{"ExponentWithoutDigits", "4e", 4, 4},
        NumberCase{"SignAlone", "-", 0, 0}, NumberCase{"BlankInside", "1 2", 1, 1},
        NumberCase{"TooLargeForInt", "99999999999", 99999999999.0, INT_MAX}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(GroupedCountTest, GroupsThousandsAndLeavesZeroEmpty) {
    EXPECT_EQ(GroupedCount(0), "");
    EXPECT_EQ(GroupedCount(999), "999");
    EXPECT_EQ(GroupedCount(1000), "1,000");
    EXPECT_EQ(GroupedCount(1234567), "1,234,567");
    EXPECT_EQ(GroupedCount(-1234), "-1,234");
    // The magnitude of LLONG_MIN does not fit in a long long, so negating the value before
    // grouping would overflow.
    EXPECT_EQ(GroupedCount(LLONG_MIN), "-9,223,372,036,854,775,808");
}

TEST(WordListLineTest, CountRightAlignedInEightThenTwoSpaces) {
    EXPECT_EQ(WordListLine(1234, "fox"), "   1,234  fox\n");
    // Zero groups to an empty text, which leaves eight blanks of column and two of separator.
    EXPECT_EQ(WordListLine(0, "eel"), "          eel\n");
    // Eleven characters overrun the column of eight; the count is written whole and the word moves
    // right.
    EXPECT_EQ(WordListLine(123456789, "ant"), "123,456,789  ant\n");
}

TEST(EngineVersionTextTest, TwoDecimalsWithoutLeadingZero) {
    EXPECT_EQ(EngineVersionText(6, 40, 123), "Tolvenix Engine Version 6.40 (Build  123)");
    EXPECT_EQ(EngineVersionText(6, 0, 0), "Tolvenix Engine Version 6.00 (Build  0)");
    EXPECT_EQ(EngineVersionText(0, 5, 1), "Tolvenix Engine Version .05 (Build  1)");
}

}  // namespace
}  // namespace samplekit
