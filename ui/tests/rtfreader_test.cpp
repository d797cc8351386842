// RTF read into HTML: the converter's own RTF, a word processor's, and broken or hostile input.
#include "ui/rtfreader.h"

#include <gtest/gtest.h>

namespace {

using ui::rtfToHtml;

// The name becomes the last part of the test's name, so it must be unique in the suite and hold
// only letters, digits and underscores.
struct Case {
    const char* name;
    const char* rtf;
    const char* html;
};

// GoogleTest prints a parameter through this operator, so a failure shows the case's name instead
// of the struct's bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.name;
}

class RtfReaderTest : public ::testing::TestWithParam<Case> {};

TEST_P(RtfReaderTest, ReadsToHtml) {
    EXPECT_EQ(rtfToHtml(GetParam().rtf), GetParam().html);
}

// Goes right after the opening "{\rtf1". The colour table begins with an empty entry, so \cf1 is
// black, \cf2 blue and \cf3 the red of 192, which is C0 in hexadecimal: #c00000.
const char* const kHeader =
    "\\deff0{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}}"
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red192\\green0\\blue0;}";

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfReaderTest,
    ::testing::Values(
        Case{"PlainParagraphs", "{\\rtf1 one\\par two\\par}", "<p>one</p><p>two</p>"},
        Case{"BoldAndItalicGroups", "{\\rtf1 a {\\b bold} {\\i it\\i0 al}}",
             "<p>a <span style=\"font-weight:bold\">bold</span> <span "
             "style=\"font-style:italic\">it</span>al</p>"},
        Case{"EscapedCharacters", "{\\rtf1 \\{x\\} \\\\ a<b & \"c\"}",
             "<p>{x} \\ a&lt;b &amp; &quot;c&quot;</p>"},
        Case{"UnicodeWithFallback", "{\\rtf1 caf\\u233?\\uc2\\u8364 EU!}",
             "<p>caf\xC3\xA9\xE2\x82\xAC!</p>"},
        Case{"NegativeUnicodeAndSurrogates", "{\\rtf1 \\u-4064?\\u-10179?\\u-8704?}",
             "<p>\xEF\x80\xA0\xF0\x9F\x98\x80</p>"},
        Case{"CodePageBytes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}",
             "<p>caf\xC3\xA9 \xE2\x82\xAC</p>"},
        Case{"OtherCodePage", "{\\rtf1\\ansi\\ansicpg1251 \\'c4\\'e0}", "<p>\xD0\x94\xD0\xB0</p>"},
        Case{"SkippedDestinations",
             "{\\rtf1{\\info{\\title T}}{\\*\\generator W;}{\\stylesheet{\\s0 N;}}{\\pict 0a0b}x}",
             "<p>x</p>"},
        Case{"Symbols", "{\\rtf1 a\\~b\\emdash c\\ldblquote d\\rdblquote\\tab e}",
             "<p>a\xC2\xA0"
             "b\xE2\x80\x94"
             "c\xE2\x80\x9C"
             "d\xE2\x80\x9D\te</p>"},
        Case{"LineAndPage", "{\\rtf1 a\\line b\\page c}", "<p>a<br>b</p><hr><p>c</p>"},
        Case{"PlainResets", "{\\rtf1\\b\\i x\\plain y}",
             "<p><span style=\"font-weight:bold;font-style:italic\">x</span>y</p>"},
        Case{"ColourTableWithoutLeadingEntry",
             "{\\rtf1{\\colortbl\\red255\\green0\\blue0;}\\cf0 red}",
             "<p><span style=\"color:#ff0000\">red</span></p>"},
        Case{"UnbalancedBraces", "{\\rtf1 a}}} b{{{c", "<p>a bc</p>"}, Case{"Empty", "", ""},
        Case{"BinaryData", "{\\rtf1 a\\bin2 {}\\b c}",
             "<p>a<span style=\"font-weight:bold\">c</span></p>"}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

TEST(RtfReaderConverterTest, TheConvertersRtfShowsHitsBoldAndDarkRed) {
    // As a program converts a found document: its header, then the hits between its markers.
    const std::string rtf = std::string("{\\rtf1") + kHeader +
                            "\nThe {\\cf3 \\b walrus} ate\\par caf\\u233? {\\cf3 \\b clam}}";
    // The style lists the weight before the colour although the RTF sets \cf3 first, and the line
    // break after the header adds no text.
    EXPECT_EQ(rtfToHtml(rtf),
              "<p>The <span style=\"font-weight:bold;color:#c00000\">walrus</span> ate</p>"
              "<p>caf\xC3\xA9 <span style=\"font-weight:bold;color:#c00000\">clam</span></p>");
}

TEST(RtfReaderBoundsTest, DeepNestingAndHugeNumbersStayBounded) {
    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i) {
        // The groups are never closed, so the reader holds 100000 saved states when it reaches the
        // x.
        deep += "{\\b ";
    }
    deep += "x";
    const std::string html = rtfToHtml(deep);  // no recursion: the depth cannot overflow
    EXPECT_NE(html.find('x'), std::string::npos);
    EXPECT_EQ(rtfToHtml("{\\rtf1\\uc99999999999999999 a\\u99999999999999999999? b}"),
              "<p>a</p>");  // \\uc is cut to 10 fallback bytes
    EXPECT_EQ(rtfToHtml("{\\rtf1\\ansicpg99999 \\'e9}"), "<p>\xC3\xA9</p>")
        << "an unknown code page reads as Windows-1252";
}

}  // namespace
