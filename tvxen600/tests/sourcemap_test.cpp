// The document reader's source map: every word of a document's text is found again at its
// bytes in the file, in each encoding and markup the reader takes; and the paragraph breaks of
// HTML text.
#include "tvxen600/documents/sourcemap.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/asciitext.h"
#include "tvxen600/documents/documentreader.h"
#include "tvxen600/documents/markuptext.h"
#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/support/utf8.h"
#include "tvxen600/tests/enginetestutil.h"

namespace {

using namespace tvxengine::detail;
using namespace std::string_literals;
using enginetest::utf16Bytes;

// Trims white space at both ends. Parsing a slice of markup by itself can put line breaks or
// blanks around the word, and these are not part of the word in the document's text.
std::string squeezed(const std::string& text) {
    return std::string(platform::ascii::trim(text, platform::ascii::isFormSpace));
}

// One document with the words it must yield. The file is a std::string because some contents hold
// zero bytes, which would end a C string early.
struct MapCase {
    const char* name;
    std::string file;
    const char* fileName;
    // The text a slice of the file stands for, to compare with the word found there.
    std::function<std::string(const std::string&)> decode;
    std::vector<std::string> words;  // the words the text must hold, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the structure.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << c.name;
}

// For files whose bytes already are the text, so that a slice needs no conversion before it is
// compared.
std::string asIs(const std::string& slice) {
    return slice;
}

const std::vector<MapCase>& mapCases() {
    // Built at the first call, so the order in which static objects are initialised does not
    // matter, and the reference returned stays valid. The cases are chosen so that text and file
    // offsets drift apart. In the Windows1252 case the accented letter takes one byte in the file
    // and two in the text, so the second word is at 6-12 in the text but at 5-10 in the file.
    static const std::vector<MapCase> cases = {
        {"Utf8",
         "Hello w\xC3\xB6rld caf\xC3\xA9\nend",
         "a.txt",
         asIs,
         {"hello", "w\xC3\xB6rld", "caf\xC3\xA9", "end"}},
        {"Utf8WithMark", "\xEF\xBB\xBFmarked text here", "a.txt", asIs, {"marked", "text", "here"}},
        // A mark saved in front of text in the code page (an editor's mistake, or a file put
        // together from two) must not let invalid UTF-8 through.
        {"Utf8MarkBeforeCodePageText",
         "\xEF\xBB\xBF"
         "caf\xE9 na\xEFve \x80uro end",
         "a.txt",
         [](const std::string& s) { return windows1252ToUtf8(s); },
         {"caf\xC3\xA9", "na\xC3\xAFve", "uro", "end"}},
        {"Utf16LittleEndianWithMark",
         utf16Bytes(u"caf\u00E9 \U0001F600x na\u00EFve \u20ACuro", false, true),
         "a.txt",
         [](const std::string& s) { return utf16BytesToUtf8(s, false); },
         {"caf\xC3\xA9", "\xF0\x9F\x98\x80x", "na\xC3\xAFve", "uro"}},
        {"Utf16BigEndianGuessed",
         utf16Bytes(u"plain words and caf\u00E9 again", true, false),
         "a.txt",
         [](const std::string& s) { return utf16BytesToUtf8(s, true); },
         {"plain", "words", "and", "caf\xC3\xA9", "again"}},
        {"Windows1252",
         "caf\xE9 na\xEFve \x80uro \x93quoted\x94 end",
         "a.txt",
         [](const std::string& s) { return windows1252ToUtf8(s); },
         {"caf\xC3\xA9", "na\xC3\xAFve", "uro", "quoted", "end"}},
        {"HtmlWithReferences",
         "<html><head><title>T&amp;itle</title><script>var x = 'nope';</script></head>"
         "<body><p>caf&eacute; &amp; cr&#232;me <b>br</b>&#xFB;l&eacute;e</p><div>fin</div>"
         "</body></html>",
         "a.html",
         [](const std::string& s) { return squeezed(parseHtml(s).text); },
         {"t", "itle", "caf\xC3\xA9", "cr\xC3\xA8me", "br\xC3\xBBl\xC3\xA9\x65", "fin"}},
        {"HtmlInUtf16",
         utf16Bytes(u"<html><body><p>na&iuml;ve</p>caf\u00E9<br>\u00E9t\u00E9</body></html>", false,
                    true),
         "a.htm",
         [](const std::string& s) { return squeezed(parseHtml(utf16BytesToUtf8(s, false)).text); },
         {"na\xC3\xAFve", "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9"}},
        {"Xml",
         "<?xml version=\"1.0\"?><doc><title>A &lt;b&gt; title</title><!-- skip -->"
         "<body>one&#x20;two <![CDATA[three <four>]]></body></doc>",
         "a.xml",
         [](const std::string& s) { return squeezed(parseXml(s, "").text); },
         {"a", "b", "title", "one", "two", "three", "four"}},
        {"BinaryPrintableRuns",
         "\x01\x02\x03word1 word2\x00\x00\x07xy\x00runs here\xFF"s,
         "a.bin",
         asIs,
         {"word1", "word2", "runs", "here"}},
    };
    return cases;
}

class SourceMapTest : public ::testing::TestWithParam<MapCase> {};

// Goes from file to text to words, then back from each word to its bytes. The slice found there,
// decoded by the case's own function, must equal the word as it stands in the text.
TEST_P(SourceMapTest, EveryWordIsFoundAtItsFileBytes) {
    const MapCase& c = GetParam();
    ParsedDocument doc;
    SourceMap map;
    ASSERT_TRUE(parseDocument(c.file, c.fileName, 1, "", doc, &map));
    const std::vector<Token> tokens = WordBreaker(BreakerSettings()).Break(doc.text);
    std::vector<std::string> words;
    std::vector<ByteRange> ranges;
    for (const Token& token : tokens) {
        // The term is the folded form, "hello" for "Hello", and is used for the list of words. The
        // offset and length point into doc.text and give the original spelling, which the
        // comparison with the file needs.
        words.push_back(token.term);
        ranges.push_back({token.offset, token.offset + token.length});
    }
    EXPECT_EQ(words, c.words);
    const std::vector<ByteRange> fileRanges = map.FileRanges(c.file, ranges);
    // The results are matched to the tokens by index below, so a differing count has to stop the
    // test here.
    ASSERT_EQ(fileRanges.size(), tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto [begin, end] = fileRanges[i];
        // Both bounds are asserted before the slice is taken: with begin past end the unsigned
        // difference would wrap, and substr() throws when begin is past the size.
        ASSERT_LE(begin, end);
        ASSERT_LE(end, c.file.size());
        EXPECT_EQ(c.decode(c.file.substr(begin, end - begin)),
                  doc.text.substr(tokens[i].offset, tokens[i].length))
            << "word " << i << " at file bytes " << begin << "-" << end;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, SourceMapTest, ::testing::ValuesIn(mapCases()),
                         [](const ::testing::TestParamInfo<MapCase>& p) {
                             // GoogleTest builds the test's name from this, so the case names must
                             // be unique and made of letters and digits, without blanks.
                             return std::string(p.param.name);
                         });

TEST(SourceMapTest, TextAfterAUtf8MarkIsUtf8OnlyWhenItIsWellFormed) {
    SourceMap map;
    EXPECT_EQ(decodeText("\xEF\xBB\xBF"
                         "caf\xC3\xA9",
                         &map),
              "caf\xC3\xA9");
    EXPECT_EQ(map.Encoding(), SourceEncoding::kUtf8);
    // A single stray byte E9 turns the whole text into code page text. The well-formed pair C3 A8
    // before it is then read as two characters as well and comes out as four bytes, C3 83 C2 A8.
    EXPECT_EQ(decodeText("\xEF\xBB\xBF"
                         "Agn\xC3\xA8s caf\xE9",
                         &map),
              "Agn\xC3\x83\xC2\xA8s caf\xC3\xA9");
    EXPECT_EQ(map.Encoding(), SourceEncoding::kWindows1252);
    ParsedDocument doc;
    // The same decision has to be made for a marked HTML file, here through parseDocument() and
    // without a map.
    ASSERT_TRUE(
        parseDocument("\xEF\xBB\xBF<html><body>caf\xE9</body></html>", "a.html", 1, "", doc));
    EXPECT_TRUE(isValidUtf8(doc.text)) << doc.text;
}

TEST(SourceMapTest, HtmlBlocksEndParagraphsAndBreaksEndLines) {
    const ParsedDocument doc =
        parseHtml("<h1>Head</h1><p>one<br>two <i>it</i>alic</p><ul><li>a</li></ul>x<td>y</td>");
    // A block tag gives two line breaks both where it opens and where it closes, <br> gives one, a
    // table cell's tags give a blank each and <i> gives nothing. So </p><ul><li> puts six line
    // breaks before "a", and "italic" stays one word.
    EXPECT_EQ(doc.text, "\n\nHead\n\n\n\none\ntwo italic\n\n\n\n\n\na\n\n\n\nx y ");
}

TEST(SourceMapTest, ParagraphBreaksLeaveWordPositionsAsBlanksDid) {
    const std::string html = "<p>first para</p><div>second<br>line</div><h2>third</h2>";
    const ParsedDocument doc = parseHtml(html);
    std::string blanks = doc.text;
    // Each line break is replaced by one blank, so the length and all offsets stay the same and a
    // difference in positions can come only from how the breaker treats line breaks.
    for (char& ch : blanks) {
        if (ch == '\n') {
            ch = ' ';
        }
    }
    const WordBreaker breaker{BreakerSettings()};
    const auto a = breaker.Break(doc.text);
    const auto b = breaker.Break(blanks);
    ASSERT_EQ(a.size(), 5u);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].term, b[i].term);
    }
}

TEST(SourceMapTest, ReferencesMapToTheWholeReferenceAndTagsToNothingOfTheWord) {
    SourceMap map;
    const std::string html = "<p>a&amp;b</p>";
    const ParsedDocument doc = parseHtml(html, &map);
    // The file has 14 bytes: <p> is 0-3, a is 3-4, the reference 4-9, b 9-10 and </p> 10-14. The
    // ranges asked for below are offsets in this text of 7 bytes.
    ASSERT_EQ(doc.text, "\n\na&b\n\n");
    EXPECT_EQ(map.DecodedRange(2, 3), ByteRange(3, 4));  // "a"
    EXPECT_EQ(map.DecodedRange(3, 4), ByteRange(4, 9));  // "&amp;"
    EXPECT_EQ(map.DecodedRange(2, 5), ByteRange(3, 10));
    EXPECT_EQ(map.DecodedRange(0, 2), ByteRange(0, 3));  // the "<p>" as a whole
    // A range past the end of the text becomes an empty range at the end of the file.
    EXPECT_EQ(map.DecodedRange(99, 100), ByteRange(html.size(), html.size()));
}

TEST(SourceMapTest, PlainTextNeedsNoRunsWhateverItsSize) {
    const std::string text(8 * 1024 * 1024, 'a');
    SourceMap map;
    ParsedDocument doc;
    ASSERT_TRUE(parseDocument(text, "big.txt", 1, "", doc, &map));
    EXPECT_TRUE(map.IsIdentity());
    EXPECT_EQ(map.RunBytes(), 0u);
    // Each character takes two bytes in UTF-16 and two in UTF-8, so the file is ahead of the text
    // by just the two bytes of the mark: text 2000-2002 is file 2002-2004. This shift must be
    // found without stored runs.
    const std::string utf16Text = utf16Bytes(std::u16string(1024 * 1024, u'\u00E9'), false, true);
    ASSERT_TRUE(parseDocument(utf16Text, "big.txt", 1, "", doc, &map));
    EXPECT_EQ(map.RunBytes(), 0u);
    EXPECT_EQ(map.FileRanges(utf16Text, {{2000, 2002}}), std::vector<ByteRange>({{2002, 2004}}));
}

TEST(SourceMapTest, HtmlRunsStayFewPerTag) {
    std::string html = "<html><body>";
    // Whole paragraphs are added, so the markup is complete at the end. Each has 70 bytes with two
    // tags and one reference; the bound allows it 140 bytes, room for eleven runs of 12 bytes.
    while (html.size() < 4 * 1024 * 1024) {
        html += "<p>a long paragraph of plain words with &amp; one reference in it</p>\n";
    }
    SourceMap map;
    const ParsedDocument doc = parseHtml(html, &map);
    ASSERT_FALSE(doc.text.empty());
    // A few runs of 12 bytes per tag or reference, with the vector's slack: about a byte per
    // byte of this dense markup, far from a table of offsets per byte.
    EXPECT_LT(map.RunBytes(), 2 * html.size());
}

TEST(SourceMapTest, MalformedMarkupStillMapsInsideTheFile) {
    // Tags, comments, scripts and references that are cut off or out of range, bytes that are not
    // UTF-8, and an empty file. What text comes out is left open; only the ranges are checked.
    const std::string inputs[] = {
        "<p>unclosed <b",          "text &#99999999; &#x; &bogus; &",
        "<script>never ends",      "<!-- never ends",
        "<<<>>>< p >word</ p>",    "<a href=\"x>y\">link</a> &amp",
        "\xC3<p>\xFFhalf\xE2\x82", "",
    };
    for (const std::string& html : inputs) {
        SourceMap map;
        ParsedDocument doc;
        ASSERT_TRUE(parseDocument(html, "bad.html", 1, "", doc, &map));
        std::vector<ByteRange> ranges;
        for (const Token& token : WordBreaker(BreakerSettings()).Break(doc.text)) {
            ranges.push_back({token.offset, token.offset + token.length});
        }
        // The whole text comes after the single words, so FileRanges() is also given ranges that
        // overlap and do not ascend. For an empty file this range is 0-0.
        ranges.push_back({0, doc.text.size()});
        // Starts past the end of the text, and must still give offsets within the file.
        ranges.push_back({doc.text.size() + 5, doc.text.size() + 9});
        for (const auto& [begin, end] : map.FileRanges(html, ranges)) {
            EXPECT_LE(begin, end) << html;
            EXPECT_LE(end, html.size()) << html;
        }
    }
}

}  // namespace
