/*
 * Checks the UTF-8 and UTF-16 conversions with tables of valid, leniently accepted and invalid
 * text, then with a round trip over the whole code point range. The code page conversions run
 * under two code pages; as that setting outlives a test, their fixture sets it again afterwards.
 */
#include "common/textencoding.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

using namespace common;

namespace {

TEST(TextEncodingTest, Utf8ToUtf16) {
    // An expected text that stops early ends where the first invalid sequence starts. Literals are
    // split before "b" and "cd" because a hex escape would take those letters as further digits.
    // In "12345678\x80" the first eight bytes take the ASCII block path and the last one stops the
    // conversion.
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string expected;
    } cases[] = {
        {"ascii", "plain text, long enough for blocks", u"plain text, long enough for blocks"},
        {"two three four bytes", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z",
         u"a\u00e9\u20ac\U0001F600z"},
        {"nul inside", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"largest code point", "\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
        {"lone surrogate passes", "x\xed\xa0\x80y", u"x\xD800y"},
        {"encoded pair joins", "\xed\xa0\xbd\xed\xb8\x80", u"\U0001F600"},
        {"above U+10FFFF",
         "a\xf4\x90\x80\x80"
         "b",
         u"a\uFFFDb"},
        {"F5 lead", "\xf5\x80\x80\x80", u"\uFFFD"},
        {"F7 lead, top value", "\xf7\xbf\xbf\xbf!", u"\uFFFD!"},
        {"stray continuation",
         "ab\x80"
         "cd",
         u"ab"},
        {"overlong C0", "ab\xc0\xaf", u"ab"},
        {"overlong E0", "ab\xe0\x80\xaf", u"ab"},
        {"overlong F0", "ab\xf0\x80\x80\xaf", u"ab"},
        {"five-byte lead", "ab\xf8\x88\x80\x80\x80", u"ab"},
        {"FF", "ab\xff", u"ab"},
        {"missing continuation", "ab\xe2\x28\xa1zz", u"ab"},
        {"cut off at end", "ab\xe2\x82", u"ab"},
        {"cut four-byte", "\xc3\xa9\xf0\x9f\x98", u"\u00e9"},
        {"invalid after ascii block", "12345678\x80", u"12345678"},
        {"empty", "", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8ToUtf16(c.utf8), c.expected) << c.name;
}

TEST(TextEncodingTest, Utf16ToUtf8) {
    // The mixed row sits on the borders between sequence lengths: U+07FF is the last two-byte
    // value, U+0800 the first of three bytes, U+FFFF the last of three and U+10000 the first of
    // four.
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string expected;
    } cases[] = {
        {"ascii", u"plain text", "plain text"},
        {"mixed", u"a\u00e9\u07ff\u0800\uffff\U00010000\U0010FFFF",
         "a\xc3\xa9\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"lone high", u"a\xD800z", "a\xed\xa0\x80z"},
        {"lone low", u"\xDC00z", "\xed\xb0\x80z"},
        {"reversed pair", u"\xDC00\xD800", "\xed\xb0\x80\xed\xa0\x80"},
        {"high at end", u"abcd\xDBFF", "abcd\xed\xaf\xbf"},
        {"nul inside", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
        {"empty", u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf16ToUtf8(c.utf16), c.expected) << c.name;
}

TEST(TextEncodingTest, EveryCodePointRoundTrips) {
    std::u16string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c < 0x10000) {
            all.push_back(static_cast<char16_t>(c));
            // Keep a lone high surrogate from pairing with the next low one.
            if (c >= 0xD800 && c <= 0xDBFF)
                all.push_back(u'.');
        } else {
            // The offset above 0x10000 is split into two ten-bit halves. For U+1F600 it is F600:
            // the upper half 3D gives D83D, the lower half 200 gives DE00.
            all.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
    }
    const std::string utf8 = utf16ToUtf8(all);
    EXPECT_EQ(utf8ToUtf16(utf8), all);
}

class CodePageTest : public testing::Test {
protected:
    // Runs even when an ASSERT has ended the test early.
    void TearDown() override { platform::setCodePage(""); }
};

TEST_F(CodePageTest, ConvertsThroughTheCodePage) {
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    EXPECT_EQ(systemCodePageToUtf8("caf\xe9"), "caf\xc3\xa9");
    // ISO-8859-1 has no euro sign, so its three UTF-8 bytes become a single "$".
    EXPECT_EQ(utf8ToSystemCodePage("caf\xc3\xa9 \xe2\x82\xac"), "caf\xe9 $");
    EXPECT_EQ(systemCodePageToUtf8("plain"), "plain");

    ASSERT_TRUE(platform::setCodePage("UTF-8"));
    EXPECT_EQ(utf8ToSystemCodePage("\xe2\x82\xac"), "\xe2\x82\xac");
    EXPECT_EQ(systemCodePageToUtf8("\xe2\x82\xac"), "\xe2\x82\xac");
}

}  // namespace
