#include "text/dstemrulereader.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "testsupport/tempfolder.h"

using text::DStemRuleReader;

namespace {

using namespace std::string_literals;
using Entry = DStemRuleReader::Entry;
using Entries = std::vector<Entry>;

// Reads `bytes` written to a file; returns the entries and sets `result`.
Entries readBytes(std::string_view bytes, int* result = nullptr) {
    testsupport::TempFolder folder;
    DStemRuleReader reader;
    const int r = reader.read(folder.write("rules", bytes));
    if (result != nullptr)
        *result = r;
    return reader.entries();
}

std::string utf16le(const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

TEST(DStemRuleReaderTest, ReadsXmlItemsInDocumentOrder) {
    int result = -1;
    const Entries entries = readBytes(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- rules -->\n"
        "<tolvenixstemmingrules>\n"
        "  <Item><Suffix>ies</Suffix><Replace>y</Replace><MinPrefix>2</MinPrefix></Item>\n"
        // Names in any case; blanks around texts go; references and CDATA are resolved.
        "  <ITEM><suffix>\n\t a&amp;b </suffix><REPLACE><![CDATA[ <x> ]]></REPLACE>"
        "<minprefix> +7 apples</minprefix></ITEM>\n"
        // Missing elements give empty texts and 0; a blank text is empty; the first counts.
        "  <Item><Replace>  </Replace><MinPrefix>none</MinPrefix></Item>\n"
        "  <Item><Suffix>s</Suffix><Suffix>t</Suffix><MinPrefix>-3</MinPrefix></Item>\n"
        // An Item at any depth inside the root counts.
        "  <Group><Item><Suffix>ing</Suffix></Item></Group>\n"
        "</TolvenixStemmingRules>\n"
        "<Item><Suffix>outside</Suffix></Item>\n",
        &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(
        entries,
        (Entries{{"ies", "y", 2}, {"a&b", "<x>", 7}, {"", "", 0}, {"s", "", -3}, {"ing", "", 0}}));
}

TEST(DStemRuleReaderTest, XmlRootWithoutEndTagHoldsNoItems) {
    // The root is found, but an element that is never closed spans only itself.
    int result = -1;
    EXPECT_TRUE(
        readBytes("<TolvenixStemmingRules><Item><Suffix>s</Suffix></Item><Item>", &result).empty());
    EXPECT_EQ(result, 0);
}

TEST(DStemRuleReaderTest, XmlRootWithoutItemsGivesNoEntries) {
    int result = -1;
    EXPECT_TRUE(
        readBytes("<TolvenixStemmingRules><Rule>s -> </Rule></TolvenixStemmingRules>", &result)
            .empty());
    EXPECT_EQ(result, 0);
}

TEST(DStemRuleReaderTest, RootWithAttributeIsReadAsText) {
    // The start tag is looked for exactly as "<TolvenixStemmingRules>": with an attribute the
    // file is read in the text form, where only the line with an arrow is a rule.
    int result = -1;
    const Entries entries = readBytes(
        "<TolvenixStemmingRules lang=\"en\">\n"
        "<Item><Suffix>ies</Suffix><Replace>y</Replace><MinPrefix>2</MinPrefix></Item>\n"
        "3+ing -> \n"
        "</TolvenixStemmingRules>\n",
        &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(entries, (Entries{{"ing", "", 3}}));
}

struct LineCase {
    const char* name;
    std::string text;
    Entries expected;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

class TextFormTest : public testing::TestWithParam<LineCase> {};

TEST_P(TextFormTest, ReadsLines) {
    const LineCase& c = GetParam();
    int result = 0;
    EXPECT_EQ(readBytes(c.text, &result), c.expected);
    EXPECT_EQ(result, c.expected.empty() ? -1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextFormTest,
    testing::Values(
        LineCase{"MinPrefixAndReplacement", "2+ies -> y", {{"ies", "y", 2}}},
        LineCase{"EmptyReplacement", "ing -> ", {{"ing", "", 0}}},
        // The character in front of the arrow is the separator, whatever it is.
        LineCase{"NoBlankBeforeArrow", "ies->y", {{"ie", "y", 0}}},
        LineCase{"ZeroIsNoMinPrefix", "0+ing -> ", {{"0+ing", "", 0}}},
        LineCase{"NumberNeedsPlus", "12 -> x", {{"12", "x", 0}}},
        LineCase{"NoNumberBeforePlus", "x+ab -> c", {{"x+ab", "c", 0}}},
        LineCase{"BlanksAroundNumberAndTexts", "  3 +\t ing  ->  e \t", {{"ing", "e", 3}}},
        LineCase{"NegativeMinPrefix", "-1+s -> ", {{"s", "", -1}}},
        LineCase{"FirstArrowCounts", "a -> b -> c", {{"a", "b -> c", 0}}},
        LineCase{"BlankSeparatorOnlyGivesEmptySuffix", " -> x", {{"", "x", 0}}},
        LineCase{"CommentLine", "*3+ing -> \ns -> ", {{"s", "", 0}}},
        LineCase{"StarOnlyAtStartIsComment", " *s -> ", {{"*s", "", 0}}},
        LineCase{"NoArrowIsSkipped", "ies y\nies - > y\n2+ing", {}},
        // Nothing in front of the arrow: no separator to drop, so the line is no rule.
        LineCase{"ArrowAtStartOfLine", "-> x\ns -> ", {{"s", "", 0}}},
        LineCase{"ArrowAtStartOfRuleText", "2+-> x\ns -> ", {{"s", "", 0}}},
        LineCase{"DashesEndTheRules", "s -> \nies -> y -----\ning -> ", {{"s", "", 0}}},
        LineCase{"DashesAtStart", "-----\ns -> ", {}},
        LineCase{"FourDashesDoNotEnd", "a ---- b -> c", {{"a ---- b", "c", 0}}},
        // CR, LF, CR LF, LF CR and NUL each break once; CR CR is two breaks.
        LineCase{"LineBreaks",
                 "a -> 1\rb -> 2\nc -> 3\r\nd -> 4\n\re -> 5\0f -> 6\r\rg -> 7"s,
                 {{"a", "1", 0},
                  {"b", "2", 0},
                  {"c", "3", 0},
                  {"d", "4", 0},
                  {"e", "5", 0},
                  {"f", "6", 0},
                  {"g", "7", 0}}},
        LineCase{"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBFs -> \n", {{"s", "", 0}}},
        LineCase{"Utf8TextKept",
                 "1+\xC3\xA9"
                 "es -> \xC3\xA9",
                 {{"\xC3\xA9"
                   "es",
                   "\xC3\xA9", 1}}},
        // Lines are not cut at any length.
        LineCase{
            "LongLines",
            std::string(1500, ' ') + "ies -> y\n" + std::string(3000, 'x') + " -> " +
                std::string(2000, 'y') + "\ns -> ",
            {{"ies", "y", 0}, {std::string(3000, 'x'), std::string(2000, 'y'), 0}, {"s", "", 0}}},
        LineCase{"Empty", "", {}}),
    [](const testing::TestParamInfo<LineCase>& test) { return test.param.name; });

TEST(DStemRuleReaderTest, ReadsUtf16LittleEndianOneUnitAtATime) {
    // U+00FC and U+20AC in one unit each; U+1F600 as a surrogate pair, each half on its own;
    // an odd last byte is dropped.
    std::string bytes = utf16le(u"2+ies -> y\r\n3+\u00FCnd -> \u20AC\r\n\xD83D\xDE00 -> x\n") + "Z";
    EXPECT_EQ(readBytes(bytes), (Entries{{"ies", "y", 2},
                                         {"\xC3\xBCnd", "\xE2\x82\xAC", 3},
                                         {"\xED\xA0\xBD\xED\xB8\x80", "x", 0}}));
    // A NUL unit breaks a line like a NUL byte.
    EXPECT_EQ(readBytes(utf16le(std::u16string(u"a -> b\0c -> d", 13))),
              (Entries{{"a", "b", 0}, {"c", "d", 0}}));
}

TEST(DStemRuleReaderTest, DecodeText) {
    EXPECT_EQ(DStemRuleReader::decodeText("\xEF\xBB\xBF"
                                          "abc"),
              "abc");
    EXPECT_EQ(DStemRuleReader::decodeText("\xEF\xBB"
                                          "abc"),
              "\xEF\xBB"
              "abc");
    EXPECT_EQ(DStemRuleReader::decodeText("\xFE\xFF\0a"s), "\xFE\xFF\0a"s);  // big endian: kept
    EXPECT_EQ(DStemRuleReader::decodeText(std::string("\xFF\xFE"
                                                      "A\0\xE9\0\xAC\x20\x7F",
                                                      9)),
              "A\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(DStemRuleReader::decodeText("\xFF\xFE"), "");
}

TEST(DStemRuleReaderTest, ParseNumberReadsLikeAtol) {
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {{"2", 2},
                 {"  \t\n\v\f\r-12abc", -12},
                 {"+7", 7},
                 {"x1", 0},
                 {"", 0},
                 {"- 1", 0},
                 {"2147483647", 2147483647},
                 {"99999999999", 2147483647},
                 {"-2147483648", -2147483647 - 1},
                 {"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases)
        EXPECT_EQ(DStemRuleReader::parseNumber(c.text), c.expected) << c.text;
}

TEST(DStemRuleReaderTest, UnreadableFilesGiveNoEntries) {
    testsupport::TempFolder folder;
    for (const std::string& file : {(folder / "missing.txt").string(), (folder / "").string(),
                                    std::string(), std::string("  ")}) {
        DStemRuleReader reader;
        EXPECT_EQ(reader.read(file), -1) << file;
        EXPECT_TRUE(reader.entries().empty());
    }
}

TEST(DStemRuleReaderTest, ReadingAgainStartsFromAnEmptyList) {
    testsupport::TempFolder folder;
    DStemRuleReader reader;
    ASSERT_EQ(reader.read(folder.write("a.txt", "a -> b\n")), 0);
    ASSERT_EQ(reader.read(folder.write("b.txt", "c -> d\n")), 0);
    EXPECT_EQ(reader.entries(), (Entries{{"c", "d", 0}}));
    EXPECT_EQ(reader.read((folder / "missing").string()), -1);
    EXPECT_TRUE(reader.entries().empty());
}

}  // namespace
