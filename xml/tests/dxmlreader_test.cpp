/*
 * Exercises an XML reader that flattens a text into a table of elements in document order, each
 * with a name, a value, a nesting level and a span. The tests load a text, optionally narrowed to
 * one root element, and then compare the whole table or look elements up within a range of it.
 * Many cases pin down lenient behaviour, such as unclosed markup or unknown references, where the
 * reader keeps what it has instead of reporting an error. A separate fixture writes real files,
 * since paths resolve only against the folder of a loaded file. The last test covers the blank
 * check for texts.
 */
#include "xml/dxmlreader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xml/textutil.h"

using xml::DXmlRange;
using xml::DXmlReader;
using xml::isBlank;

namespace {

// Names, values, levels and spans of the whole table, for one comparison per case.
struct Table {
    // The four lists run in parallel: index i describes the same element in each.
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<int> levels;
    std::vector<int> spans;
};

// Names and values are copied into strings, so the result stays valid when the reader loads
// another text.
Table tableOf(const DXmlReader& reader) {
    Table t;
    for (int i = 0; i < reader.count(); ++i) {
        t.names.emplace_back(reader.name(i));
        t.values.emplace_back(reader.value(i));
        t.levels.push_back(reader.level(i));
        t.spans.push_back(reader.span(i));
    }
    return t;
}

// Wraps the text in an element and returns its stored value. "<missing>" marks an element that was
// not found, which must not be confused with the " " stored for a blank one.
std::string valueOf(const std::string& text) {
    DXmlReader reader;
    reader.load("<r><v>" + text + "</v></r>", "r");
    int index = reader.findElement("v", reader.wholeRange());
    return index < 0 ? "<missing>" : std::string(reader.value(index));
}

// The named references lt, gt, amp and quot are resolved, in lower case and with their semicolon;
// hexadecimal ones, "&apos;" and unknown names stay as written. Resolved text is not scanned
// again, so "&lt;![CDATA[" remains plain text. Outer blanks are trimmed, inner line breaks are
// kept, and a blank value is stored as one space, even from CDATA.
TEST(DXmlReaderTest, ElementTextsResolveReferencesAndKeepCdata) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"Simple contents", "Simple contents"},
        {"Field with &lt; and &gt;", "Field with < and >"},
        {"&lt;&amp;&gt;&quot;'", "<&>\"'"},
        {"<![CDATA[Multiline\r\nData]]>", "Multiline\r\nData"},
        {"&lt;![CDATA[]]&gt;&lt;!----&gt;", "<![CDATA[]]><!---->"},
        {"  \r\n\t padded text \n ", "padded text"},
        {"line one\nline two", "line one\nline two"},
        {"&#233;", "\xC3\xA9"},
        {"&#65;", "A"},
        {"&#x41;", "&#x41;"},
        {"&apos;", "&apos;"},
        {"a & b", "a & b"},
        {"&amp", "&amp"},
        {"&AMP;", "&AMP;"},
        {"&#65536;x", "x"},  // 65536 mod 65536 is 0, which adds nothing
        {"&#65601;", "A"},   // taken modulo 65536
        {"&#8364;", "\xE2\x82\xAC"},
        {"&#55357;", "\xED\xA0\xBD"},  // a lone surrogate unit, converted on its own
        {"&#49ab;", "1"},              // digits up to the first non-digit
        {"&verylongname;", "&verylongname;"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"x<!-- comment -->y", "xy"},
        {"x<?pi data?>y", "xy"},
        {"", " "},
        {"   ", " "},
        {"<![CDATA[  ]]>", " "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valueOf(c.text), c.expected) << "text: " << c.text;
    }
}

// Levels start at 1 for the root. A span counts the element itself plus everything nested in it,
// so an item with two children has 3 and the root has 1 + 3 * 3 = 10.
TEST(DXmlReaderTest, LevelsAndSpansDescribeTheTree) {
    DXmlReader reader;
    reader.load(
        "<root><item><a>1</a><b>2</b></item><item><a>3</a><b>4</b></item>"
        "<item><a>5</a><b>6</b></item></root>",
        "root");
    Table t = tableOf(reader);
    EXPECT_EQ(t.names, (std::vector<std::string>{"root", "item", "a", "b", "item", "a", "b", "item",
                                                 "a", "b"}));
    EXPECT_EQ(t.levels, (std::vector<int>{1, 2, 3, 3, 2, 3, 3, 2, 3, 3}));
    EXPECT_EQ(t.spans, (std::vector<int>{10, 3, 1, 1, 3, 1, 1, 3, 1, 1}));

    std::vector<int> items = reader.findAll("ITEM", reader.wholeRange());
    ASSERT_EQ(items, (std::vector<int>{1, 4, 7}));
    std::string value;
    // The second item is entry 4, and its range takes in its children at 5 and 6. The search for
    // "B" therefore finds "4" and not the "2" of the first item.
    EXPECT_EQ(reader.getValue(reader.itemRange(items, 1), "B", value), 0);
    EXPECT_EQ(value, "4");
    // A position outside the list of matches gives the default range, in which lookups find
    // nothing.
    EXPECT_EQ(reader.itemRange(items, 3), DXmlRange{});
    EXPECT_EQ(reader.itemRange(items, -1), DXmlRange{});
    EXPECT_EQ(reader.elementRange("item", reader.wholeRange()), (DXmlRange{1, 3}));
    EXPECT_EQ(reader.elementRange("none", reader.wholeRange()), DXmlRange{});
}

// The value of "a" ends at its first nested element, so "z" is dropped. A comment or processing
// instruction does not end it: in the cases above, "x" and "y" around one are joined.
TEST(DXmlReaderTest, TextAfterNestedElementIsLost) {
    DXmlReader reader;
    reader.load("<a>x<b>y</b>z</a>", "");
    Table t = tableOf(reader);
    EXPECT_EQ(t.names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(t.values, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(t.spans, (std::vector<int>{2, 1}));
}

TEST(DXmlReaderTest, EmptyElementsAndAttributes) {
    DXmlReader reader;
    reader.load("<r><e></e><gone/><x id=\"1\">v</x><last>", "");
    Table t = tableOf(reader);
    // <gone/> records nothing; the start tag with an attribute keeps its whole bracket content;
    // an element whose start tag is the last tag is never recorded.
    EXPECT_EQ(t.names, (std::vector<std::string>{"r", "e", "x id=\"1\""}));
    EXPECT_EQ(t.values, (std::vector<std::string>{" ", " ", "v"}));
    // Lookups compare the whole stored name, so the start tag with an attribute is not found as
    // "x".
    EXPECT_EQ(reader.findElement("x", reader.wholeRange()), -1);
    std::string out = "unchanged";
    EXPECT_EQ(reader.getValue(reader.wholeRange(), "x", out), -1);
    // A missing element leaves the caller's text alone, so a default set beforehand survives.
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(reader.getValue(reader.wholeRange(), "e", out), 0);
    // getValue() hands out an empty text where the table holds the " " of a blank element.
    EXPECT_EQ(out, "");
}

// With a root name given, the table covers that element alone: "before" and "after" are gone, and
// the name matches in any case.
TEST(DXmlReaderTest, RootSpanIsCutOutOfTheText) {
    DXmlReader reader;
    reader.load(
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><before>b</before><ROOT><v>1</v>"
        "</Root><after>a</after>",
        "root");
    EXPECT_EQ(tableOf(reader).names, (std::vector<std::string>{"ROOT", "v"}));

    reader.load("<root><v>1</v><w>2</w>", "root");  // no end tag: to the end of the text
    EXPECT_EQ(tableOf(reader).names, (std::vector<std::string>{"root", "v", "w"}));

    // A root that can't be found leaves both the table and the source text empty; the reader does
    // not fall back to scanning everything.
    reader.load("<root id=\"1\"><v>1</v></root>", "root");  // attributes hide the root
    EXPECT_EQ(reader.count(), 0);
    EXPECT_TRUE(reader.sourceText().empty());

    reader.load("<other><v>1</v></other>", "root");
    EXPECT_EQ(reader.count(), 0);

    std::string longName(120, 'n');
    // The overlong name acts as if none had been given: the whole text is scanned and both
    // top-level elements are recorded.
    reader.load("<v>1</v><w>2</w>", longName);  // a root name this long is not honoured
    EXPECT_EQ(reader.count(), 2);
}

// The declaration is recorded like a start tag that has no end tag, so "r" sits at level 2 and "v"
// at level 3.
TEST(DXmlReaderTest, DocumentTypeDeclarationOpensALevel) {
    DXmlReader reader;
    reader.load("<!DOCTYPE r><r><v>1</v></r>", "");
    EXPECT_EQ(tableOf(reader).levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(reader.name(0), "!DOCTYPE r");
}

// Broken markup ends the scan without an error. An unclosed comment or instruction swallows the
// rest, including "b", and surplus end tags keep the later "c" out of the table. An element cut
// off inside CDATA is not recorded, though its parent is.
TEST(DXmlReaderTest, MalformedInputKeepsWhatWasRecorded) {
    struct Case {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"<r><a>1</a><!-- open comment <b>2</b></r>", {"r", "a"}},
        {"<r><a>1</a><?pi <b>2</b></r>", {"r", "a"}},
        {"<r><a>1</a><b", {"r", "a"}},
        {"<r><a>1</a></r></r></x><c>3</c><d>", {"r", "a"}},
        {"<r><a><![CDATA[never closed", {"r"}},
        {"", {}},
        {"no markup at all", {}},
        {"\x00\xFF\xFE<\x01>\x02", {}},
    };
    for (const Case& c : cases) {
        DXmlReader reader;
        reader.load(c.text, "");
        EXPECT_EQ(tableOf(reader).names, c.names) << c.text;
    }
}

// The nesting limit: the 100th open start tag stops the scan, and the 99 elements above it stay in
// the table.
TEST(DXmlReaderTest, HundredthNestedStartTagEndsTheScan) {
    std::string text;
    for (int i = 1; i <= 100; ++i)
        text += "<e" + std::to_string(i) + ">";
    text += "deep";
    for (int i = 100; i >= 1; --i)
        text += "</e" + std::to_string(i) + ">";
    DXmlReader reader;
    reader.load(text, "");
    ASSERT_EQ(reader.count(), 99);
    // Indexes start at 0 and levels at 1, so entry 98 is "e99" at level 99.
    EXPECT_EQ(reader.name(98), "e99");
    EXPECT_EQ(reader.level(98), 99);

    // 99 levels are fine.
    text.clear();
    for (int i = 1; i <= 99; ++i)
        text += "<e>";
    text += "deep";
    for (int i = 1; i <= 99; ++i)
        text += "</e>";
    reader.load(text, "");
    ASSERT_EQ(reader.count(), 99);
    EXPECT_EQ(reader.value(98), "deep");
    // The outermost element counts itself and the 98 below it.
    EXPECT_EQ(reader.span(0), 99);
}

// The table has entries 0 and 1. Outside them, texts are empty and the level is 0, a value no real
// element has because levels start at 1.
TEST(DXmlReaderTest, IndexesOutsideTheTableAreEmpty) {
    DXmlReader reader;
    reader.load("<r><v>1</v></r>", "r");
    EXPECT_EQ(reader.name(5), "");
    EXPECT_EQ(reader.value(-1), "");
    EXPECT_EQ(reader.level(2), 0);
    EXPECT_EQ(reader.findElement("v", DXmlRange{}), -1);
    // A range that reaches past both ends of the table is harmless; the search still finds entry
    // 1.
    EXPECT_EQ(reader.findElement("v", DXmlRange{-5, 50}), 1);
    EXPECT_TRUE(reader.findAll("v", DXmlRange{2, 1}).empty());
}

class DXmlReaderFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep parallel runs and different tests out of
        // each other's folders.
        dir_ = std::filesystem::temp_directory_path() /
               ("dxmlreader-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Creates the test folder along with "Web", which has to exist before write() can put a
        // file into it.
        std::filesystem::create_directories(dir_ / "Web");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Binary mode keeps "\r\n" as given. The stream is a temporary, closed at the end of its
    // statement, so the content is in the file before the path is returned.
    std::string write(const std::string& name, const std::string& content) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    std::filesystem::path dir_;
};

// A relative path resolves against the folder of the loaded file: from "Web", "../Shared/Index"
// leads to "Shared/Index" beside it.
TEST_F(DXmlReaderFileTest, LoadFileRemembersTheSourceAndResolvesPaths) {
    std::string path = write(
        "Web/lib.xml", "<lib><p>../Shared/Index</p><abs>/srv/idx</abs><blank> </blank></lib>");
    DXmlReader reader;
    reader.loadFile(path, "lib");
    EXPECT_EQ(reader.sourceFileName(), path);
    std::string out;
    EXPECT_EQ(reader.getPath(reader.wholeRange(), "p", out), 0);
    EXPECT_EQ(out, (dir_ / "Shared/Index").string());
    EXPECT_EQ(reader.getPath(reader.wholeRange(), "abs", out), 0);
    EXPECT_EQ(out, "/srv/idx");
    out = "x";
    // A blank path counts as a failure and also clears the caller's text, unlike getValue() with a
    // missing element.
    EXPECT_EQ(reader.getPath(reader.wholeRange(), "blank", out), -1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(reader.getPath(reader.wholeRange(), "missing", out), -1);

    // Loaded from text, the reader has no folder to resolve against.
    DXmlReader fromText;
    fromText.load("<lib><p>x</p></lib>", "lib");
    // The element exists and has a value, so the missing folder alone is what makes this fail.
    EXPECT_EQ(fromText.getPath(fromText.wholeRange(), "p", out), -1);
}

// The first load fills the table, so the empty table afterwards shows that a failed loadFile()
// discards the earlier contents.
TEST_F(DXmlReaderFileTest, UnreadableOrBlankFilesLeaveTheTableEmpty) {
    DXmlReader reader;
    reader.load("<r><v>1</v></r>", "r");
    reader.loadFile((dir_ / "missing.xml").string(), "r");
    EXPECT_EQ(reader.count(), 0);
    EXPECT_EQ(reader.sourceFileName(), "");
    reader.loadFile(dir_.string(), "r");  // a folder
    EXPECT_EQ(reader.count(), 0);
    reader.loadFile(write("blank.xml", " \r\n\t"), "r");
    EXPECT_EQ(reader.count(), 0);
    // A blank file is not remembered as the source, although it could be read.
    EXPECT_EQ(reader.sourceFileName(), "");
    reader.loadFile("", "r");
    EXPECT_EQ(reader.count(), 0);
}

// A null pointer counts as blank. The vertical tab does not, although the C library's isspace()
// accepts it, so the two checks can't be swapped for one another.
TEST(TextUtilTest, Blank) {
    EXPECT_TRUE(isBlank(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(isBlank(""));
    EXPECT_TRUE(isBlank(" \t\r\n\f"));
    EXPECT_FALSE(isBlank("\v"));
    EXPECT_FALSE(isBlank(" x "));
}

}  // namespace
