// The tables velmora indexes: the entries of a database's catalogue whose type is "TABLE" (in
// any case), in catalogue order. Views ("VIEW") and the database's own tables ("SYSTEM TABLE")
// are left out. At most kMaxTables names are kept; the entries after that are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::size_t kMaxTables = 100000;

// One entry of a catalogue: the schema ("" for the default one), the name and the type
// ("TABLE", "VIEW", "SYSTEM TABLE", ...).
struct CatalogueEntry {
    std::string schema;
    std::string name;
    std::string type;
};

// A table to read: the schema ("" for the default one) and its name.
struct TableName {
    std::string schema;
    std::string name;
    // "name", or "schema.name" outside the default schema: the table part of a document name.
    std::string DisplayName() const;
    bool operator==(const TableName&) const = default;
};

// True when a catalogue entry of `type` is a user table.
bool IsUserTableType(const std::string& type);

// The user tables of `catalogue`, at most kMaxTables.
std::vector<TableName> UserTables(const std::vector<CatalogueEntry>& catalogue);

// `identifier` as an SQL delimited identifier: inside double quotes, each double quote doubled.
// Any text stays one identifier, dots and quotes included: a"b => "a""b".
std::string QuotedIdentifier(const std::string& identifier);

// The quoted name of `table`, after its quoted schema and a dot when it has a schema:
// {"", "a\"b"} => "a""b";  {"s", "t"} => "s"."t".
std::string QuotedTableName(const TableName& table);

// The query that reads every row of `table`: "SELECT * FROM " and the quoted name (the
// quoted schema and a dot before it when there is a schema).
std::string SelectAllQuery(const TableName& table);

}  // namespace velmora
