// The document of a row: its name, text and fields, nulls and tabs, the skip switches, and the
// bounds on one value and on the whole document.
#include "velmora/rowdocument.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using velmora::ColumnValue;
using velmora::kMaxDocumentBytes;
using velmora::kMaxValueBytes;
using velmora::MakeRowDocument;
using velmora::RowDocument;

// One row and the document expected from it. The label names the case in test names and in failure
// messages.
struct RowCase {
    const char* label;
    std::string table;
    std::vector<ColumnValue> columns;
    // Filled in the order of RowDocument's members: name, text, fields.
    RowDocument expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in RowCase's namespace; without
// it a failing case would be printed as raw bytes.
void PrintTo(const RowCase& row, std::ostream* out) {
    *out << row.label;
}

class RowDocumentTest : public ::testing::TestWithParam<RowCase> {};

// Compares the three parts one by one, so a failure shows which part is wrong. The skip switches
// keep their defaults here, which leave both parts in.
TEST_P(RowDocumentTest, GivesNameTextAndFields) {
    const RowCase& row = GetParam();
    const RowDocument document = MakeRowDocument(row.table, row.columns);
    EXPECT_EQ(document.name, row.expected.name);
    EXPECT_EQ(document.text, row.expected.text);
    EXPECT_EQ(document.fields, row.expected.fields);
}

// The cases with nulls and empty values show where the parts differ: the text has nothing after "=
// ", while the fields hold a single blank. A row without columns still gets a name, "t#", with no
// column part after it.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowDocumentTest,
    ::testing::Values(RowCase{"values",
                              "bread",
                              {{"name", "rye"}, {"price", "3"}},
                              {"bread#name=rye", "name = rye\r\nprice = 3\r\n",
                               "name\trye\tprice\t3\t"}},
                      RowCase{"null_first_column",
                              "notes",
                              {{"author", std::nullopt}, {"note", "unsigned"}},
                              {"notes#author=", "author = \r\nnote = unsigned\r\n",
                               "author\t \tnote\tunsigned\t"}},
                      RowCase{"empty_and_null_values",
                              "t",
                              {{"a", "x"}, {"b", ""}, {"c", std::nullopt}},
                              {"t#a=x", "a = x\r\nb = \r\nc = \r\n", "a\tx\tb\t \tc\t \t"}},
                      RowCase{"tabs_kept_in_text_spaces_in_fields",
                              "recipes",
                              {{"step", "mix\tthen\tbake"}},
                              {"recipes#step=mix\tthen\tbake", "step = mix\tthen\tbake\r\n",
                               "step\tmix then bake\t"}},
                      RowCase{"quoted_table_name",
                              "order \"lines\"",
                              {{"id", "7"}},
                              {"order \"lines\"#id=7", "id = 7\r\n", "id\t7\t"}},
                      RowCase{"no_columns", "t", {}, {"t#", "", ""}}),
    [](const ::testing::TestParamInfo<RowCase>& caseInfo) {
        // The label becomes part of the test's name, so labels must be unique and hold only
        // letters, digits and underscores.
        return std::string(caseInfo.param.label);
    });

// The name does not depend on the switches: it is made even when both other parts are left out.
TEST(RowDocumentSkipTest, SkipSwitchesEmptyTheirPartOnly) {
    const std::vector<ColumnValue> columns = {{"a", "1"}, {"b", "2"}};
    const RowDocument noText = MakeRowDocument("t", columns, true, false);
    EXPECT_EQ(noText.name, "t#a=1");
    EXPECT_EQ(noText.text, "");
    EXPECT_EQ(noText.fields, "a\t1\tb\t2\t");
    const RowDocument noFields = MakeRowDocument("t", columns, false, true);
    EXPECT_EQ(noFields.text, "a = 1\r\nb = 2\r\n");
    EXPECT_EQ(noFields.fields, "");
    const RowDocument neither = MakeRowDocument("t", columns, true, true);
    EXPECT_EQ(neither.name, "t#a=1");
    EXPECT_EQ(neither.text + neither.fields, "");
}

// Exactly kMaxValueBytes bytes pass unchanged; three more bytes are cut off again. The column
// after the long one is still there, as cutting a value does not end the document.
TEST(RowDocumentBoundTest, ValueAtTheBoundIsKeptAndLongerIsCut) {
    const std::string atBound(kMaxValueBytes, 'a');
    EXPECT_EQ(velmora::BoundedValue(atBound), atBound);
    const RowDocument document =
        MakeRowDocument("t", {{"id", "1"}, {"big", atBound + "bcd"}, {"after", "z"}});
    EXPECT_EQ(document.text, "id = 1\r\nbig = " + atBound + "\r\nafter = z\r\n");
    EXPECT_EQ(document.fields, "id\t1\tbig\t" + atBound + "\tafter\tz\t");
}

// The lead byte 0xC3 is the last one within the bound and 0xA9 the first one past it. The cut
// steps back once, over the lead byte, and leaves one byte less than the bound.
TEST(RowDocumentBoundTest, CutNeverSplitsAUtf8Character) {
    // "é" is two bytes; the second would lie just past the bound.
    const std::string value = std::string(kMaxValueBytes - 1, 'a') + "\xC3\xA9" + "x";
    EXPECT_EQ(velmora::BoundedValue(value), std::string(kMaxValueBytes - 1, 'a'));
}

// The name takes its value through the same bound as the text and the fields.
TEST(RowDocumentBoundTest, FirstColumnValueIsCutInTheName) {
    const RowDocument document =
        MakeRowDocument("t", {{"c", std::string(kMaxValueBytes + 5, 'v')}});
    EXPECT_EQ(document.name, "t#c=" + std::string(kMaxValueBytes, 'v'));
}

// In numbers: a line takes 3 + 3 + 1048576 + 2 = 1048584 bytes, so 15 take 15728760 and 16 would
// take 16777344, which is 128 more than the bound of 16777216. A field takes 1048581 bytes, and 16
// of them are 80 too many.
TEST(RowDocumentBoundTest, DocumentKeepsWholeColumnsUpToTheBound) {
    // Each line "cNN = <1 MB>\r\n" and each field "cNN\t<1 MB>\t" are a little over 1 MB, so
    // 15 fit within 16 MB and the 16th does not.
    std::vector<ColumnValue> columns;
    for (int i = 10; i < 30; ++i)
        columns.push_back({"c" + std::to_string(i), std::string(kMaxValueBytes, 'x')});
    const RowDocument document = MakeRowDocument("t", columns);
    EXPECT_LE(document.text.size(), kMaxDocumentBytes);
    EXPECT_LE(document.fields.size(), kMaxDocumentBytes);
    // Columns count from c10, so c24 is the 15th and c25 the 16th. The values hold only "x", so a
    // match can come only from a column name.
    EXPECT_NE(document.text.find("c24 = "), std::string::npos);
    EXPECT_EQ(document.text.find("c25 = "), std::string::npos);
    EXPECT_NE(document.fields.find("c24\t"), std::string::npos);
    EXPECT_EQ(document.fields.find("c25\t"), std::string::npos);
    // The last line and the last field end with their terminators, so neither was cut in the
    // middle.
    EXPECT_EQ(document.text.substr(document.text.size() - 2), "\r\n");
    EXPECT_EQ(document.fields.back(), '\t');
}

// After 15 large columns 1048456 bytes are still free, far more than the 11 of "small = y\r\n".
// The column is missing only because c25, the 16th, did not fit before it.
TEST(RowDocumentBoundTest, SmallColumnsAfterTheBoundAreDroppedToo) {
    std::vector<ColumnValue> columns;
    for (int i = 10; i < 26; ++i)
        columns.push_back({"c" + std::to_string(i), std::string(kMaxValueBytes, 'x')});
    columns.push_back({"small", "y"});
    const RowDocument document = MakeRowDocument("t", columns);
    EXPECT_EQ(document.text.find("small"), std::string::npos);
    EXPECT_EQ(document.fields.find("small"), std::string::npos);
}

}  // namespace
