// Which catalogue entries are indexed, the bound on their number, and the query for a table
// whatever its name holds.
#include "velmora/tablelist.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace velmora {
// Lets GoogleTest print a table by its name. It has to be in TableName's namespace, as it is
// looked up by the argument's type.
void PrintTo(const TableName& table, std::ostream* out) {
    *out << table.DisplayName();
}
}  // namespace velmora

namespace {

using velmora::CatalogueEntry;
using velmora::TableName;
using velmora::UserTables;

// "TABLES" and "SYSTEM TABLE" contain the wanted word but are left out, as the whole type is
// compared.
TEST(TableListTest, KeepsTablesOfTypeTableInAnyCaseInCatalogueOrder) {
    const std::vector<CatalogueEntry> catalogue = {{"", "bread", "TABLE"},
                                                   {"", "recent_bread", "VIEW"},
                                                   {"", "sqlite_sequence", "SYSTEM TABLE"},
                                                   {"", "flour", "table"},
                                                   {"stock", "jars", "Table"},
                                                   {"", "tables", "TABLES"},
                                                   {"", "notes", "GLOBAL TEMPORARY"}};
    // The parentheses keep the macro from taking the commas inside the braces as separators
    // between its arguments.
    EXPECT_EQ(UserTables(catalogue),
              (std::vector<TableName>{{"", "bread"}, {"", "flour"}, {"stock", "jars"}}));
}

// 45 tables exceed the room for 20 that UserTables reserves at first, which must not act as a
// limit.
TEST(TableListTest, MoreThanTwentyTablesAreAllKept) {
    std::vector<CatalogueEntry> catalogue;
    for (int i = 0; i < 45; ++i)
        catalogue.push_back({"", "t" + std::to_string(i), "TABLE"});
    const std::vector<TableName> tables = UserTables(catalogue);
    ASSERT_EQ(tables.size(), 45u);
    EXPECT_EQ(tables.back().name, "t44");
}

// One entry more than the bound: index kMaxTables - 1 is the last one kept, index kMaxTables the
// first one dropped.
TEST(TableListTest, KeepsAtMostTheBoundAndDropsTheRest) {
    std::vector<CatalogueEntry> catalogue(velmora::kMaxTables + 1, {"", "t", "TABLE"});
    catalogue[velmora::kMaxTables - 1].name = "last kept";
    catalogue[velmora::kMaxTables].name = "dropped";
    const std::vector<TableName> tables = UserTables(catalogue);
    ASSERT_EQ(tables.size(), velmora::kMaxTables);
    EXPECT_EQ(tables.back().name, "last kept");
}

TEST(TableListTest, DisplayNameNamesTheSchemaOnlyWhenThereIsOne) {
    EXPECT_EQ((TableName{"", "bread"}.DisplayName()), "bread");
    EXPECT_EQ((TableName{"stock", "jars"}.DisplayName()), "stock.jars");
}

// A table and the exact query expected for it; the label names the case.
struct QueryCase {
    const char* label;
    TableName table;
    std::string query;
};

// Found by GoogleTest through QueryCase's namespace, to print the label in place of raw bytes.
void PrintTo(const QueryCase& query, std::ostream* out) {
    *out << query.label;
}

class SelectAllQueryTest : public ::testing::TestWithParam<QueryCase> {};

// Compares the whole query, so one quote or dot too many or too few fails the case.
TEST_P(SelectAllQueryTest, QuotesTheNameAsOneIdentifier) {
    EXPECT_EQ(velmora::SelectAllQuery(GetParam().table), GetParam().query);
}

// A quote inside a name is doubled, so it does not end the identifier and what follows it stays
// part of the name. A dot within a name stays inside the quotes; only the dot between schema and
// table stands outside them.
INSTANTIATE_TEST_SUITE_P(
    Names, SelectAllQueryTest,
    ::testing::Values(
        QueryCase{"plain", {"", "bread"}, "SELECT * FROM \"bread\""},
        QueryCase{"blank_inside", {"", "order lines"}, "SELECT * FROM \"order lines\""},
        QueryCase{"quote_inside", {"", "order \"lines\""}, "SELECT * FROM \"order \"\"lines\"\"\""},
        QueryCase{"already_in_quotes", {"", "\"bread\""}, "SELECT * FROM \"\"\"bread\"\"\""},
        QueryCase{"dot_inside", {"", "a.b"}, "SELECT * FROM \"a.b\""},
        QueryCase{"injection_attempt",
                  {"", "x\"; DROP TABLE bread; --"},
                  "SELECT * FROM \"x\"\"; DROP TABLE bread; --\""},
        QueryCase{"with_schema", {"stock", "jars"}, "SELECT * FROM \"stock\".\"jars\""}),
    [](const ::testing::TestParamInfo<QueryCase>& caseInfo) {
        // Used in the test's name: labels must be unique and made of letters, digits and
        // underscores.
        return std::string(caseInfo.param.label);
    });

}  // namespace
