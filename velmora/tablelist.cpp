/*
 * Picks the user tables out of a database's catalogue and builds the query that reads each one.
 * Names are kept raw in TableName and quoted only when the SQL text is made.
 */
#include "velmora/tablelist.h"

#include "platform/asciitext.h"

namespace velmora {

std::string TableName::DisplayName() const {
    // Unquoted, so for display only: schema "a" with table "b" reads the same as a table "a.b".
    return schema.empty() ? name : schema + "." + name;
}

bool IsUserTableType(const std::string& type) {
    return platform::ascii::equalsIgnoringCase(type, "TABLE");
}

std::vector<TableName> UserTables(const std::vector<CatalogueEntry>& catalogue) {
    std::vector<TableName> tables;
    // Only the starting room; the list grows past it up to kMaxTables.
    tables.reserve(20);
    for (const CatalogueEntry& entry : catalogue) {
        if (tables.size() == kMaxTables)
            break;
        if (IsUserTableType(entry.type))
            tables.push_back({entry.schema, entry.name});
    }
    return tables;
}

std::string QuotedIdentifier(const std::string& identifier) {
    std::string quoted = "\"";
    for (char c : identifier) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::string QuotedTableName(const TableName& table) {
    if (table.schema.empty())
        return QuotedIdentifier(table.name);
    return QuotedIdentifier(table.schema) + "." + QuotedIdentifier(table.name);
}

std::string SelectAllQuery(const TableName& table) {
    return "SELECT * FROM " + QuotedTableName(table);
}

}  // namespace velmora
