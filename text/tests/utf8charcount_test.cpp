#include "text/utf8charcount.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

using text::utf8CharCount;

namespace {

struct CountCase {
    std::string text;
    int64_t expected;
};

// Bytes outside printable ASCII as \xHH, so that test names stay one readable line.
void PrintTo(const CountCase& c, std::ostream* out) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char byte : c.text) {
        if (byte >= 0x20 && byte < 0x7F)
            *out << static_cast<char>(byte);
        else
            *out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
    }
    *out << " => " << c.expected;
}

class Utf8CharCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(Utf8CharCountTest, CountsSequencesByTheirFirstByte) {
    const CountCase& c = GetParam();
    EXPECT_EQ(utf8CharCount(std::string_view(c.text)), c.expected);
    // The C-string form stops at the first NUL, like the view form.
    EXPECT_EQ(utf8CharCount(c.text.c_str()), utf8CharCount(std::string_view(c.text.c_str())));
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8CharCountTest,
                         testing::Values(CountCase{"", 0}, CountCase{"pony", 4},
                                         CountCase{"p\xC3\xB6ny", 4},  // two-byte sequence
                                         CountCase{"\xE2\x82\xAC"
                                                   "5",
                                                   2},  // three bytes, then ASCII
                                         CountCase{"\xF0\x9F\x98\x80!", 2},          // four bytes
                                         CountCase{"\xF8\x88\x80\x80\x80x", 2},      // five bytes
                                         CountCase{"\xFC\x84\x80\x80\x80\x80x", 2},  // six bytes
                                         CountCase{"\xBF\x80"
                                                   "a",
                                                   3},  // stray continuation bytes
                                         CountCase{"\xC3"
                                                   "A",
                                                   1},           // second byte not checked
                                         CountCase{"a\xC3", 2},  // cut short by the end
                                         CountCase{"a\xE2\x82", 2},
                                         CountCase{std::string("a\xE2\0\x82"
                                                               "bc",
                                                               6),
                                                   2},  // cut short by a NUL
                                         CountCase{std::string("ab\0cd", 5),
                                                   2}));  // NUL ends the text

TEST(Utf8CharCountTest, NullTextHasNoCharacters) {
    EXPECT_EQ(utf8CharCount(static_cast<const char*>(nullptr)), 0);
}

}  // namespace
