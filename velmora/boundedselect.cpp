/*
 * Builds the text of the row queries and runs none of them. For SQLite, the key chosen by
 * SqliteRowKey goes into the rows query and into the query for a single value, and both pass a
 * column through the same CASE expression. For PostgreSQL, the column's type number decides
 * beforehand how it is cut. Names are quoted, but a row key is inserted as it stands.
 */
#include "velmora/boundedselect.h"

#include "platform/asciitext.h"

namespace velmora {

namespace {

std::string SqliteValue(const std::string& quoted, SqliteColumnRead read) {
    const std::string longValue =
        read == SqliteColumnRead::kApart
            ? "typeof(" + quoted + ")"
            : "substr(" + quoted + ", 1, " + std::to_string(kValuePrefixLength) + ")";
    // SQLite types belong to values, not columns, so the test is made for each row: numbers and
    // nulls pass unchanged through ELSE.
    return "CASE WHEN typeof(" + quoted + ") IN ('text', 'blob') THEN " + longValue + " ELSE " +
           quoted + " END";
}

}  // namespace

std::string SqliteRowKey(const std::vector<std::string>& columnNames) {
    for (const char* key : {"_rowid_", "rowid", "oid"}) {
        bool taken = false;
        // SQLite ignores case in column names, so a column _ROWID_ hides that name and the result
        // is "rowid".
        for (const std::string& name : columnNames)
            taken = taken || platform::ascii::equalsIgnoringCase(name, key);
        if (!taken)
            return key;
    }
    return {};
}

std::string SqliteRowsQuery(const TableName& table, const std::vector<SqliteColumn>& columns,
                            const std::string& rowKey) {
    std::string query = "SELECT " + rowKey;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Without a key the first column must have no comma before it.
        if (i > 0 || !rowKey.empty())
            query += ", ";
        query += SqliteValue(QuotedIdentifier(columns[i].name), columns[i].read);
    }
    return query + " FROM " + QuotedTableName(table);
}

std::string SqliteValueQuery(const TableName& table, const std::string& column,
                             const std::string& rowKey) {
    return "SELECT " + SqliteValue(QuotedIdentifier(column), SqliteColumnRead::kInQuery) +
           " FROM " + QuotedTableName(table) + " WHERE " + rowKey + " = ?";
}

PostgresColumnRead PostgresReadOf(int typeOid) {
    switch (typeOid) {
        case 17:    // bytea
        case 25:    // text
        case 1043:  // varchar
            return PostgresColumnRead::kPrefix;
        case 114:   // json
        case 142:   // xml
        case 3802:  // jsonb
            return PostgresColumnRead::kPrefixOfText;
        default:
            return PostgresColumnRead::kWhole;
    }
}

std::string PostgresRowsQuery(const TableName& table, const std::vector<PostgresColumn>& columns) {
    std::string query = "SELECT ";
    const std::string length = std::to_string(kValuePrefixLength);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string quoted = QuotedIdentifier(columns[i].name);
        if (i > 0)
            query += ", ";
        switch (columns[i].read) {
            case PostgresColumnRead::kPrefix:
                query += "substr(" + quoted + ", 1, " + length + ")";
                break;
            case PostgresColumnRead::kPrefixOfText:
                // PostgreSQL has no substr for json, jsonb or xml, hence the cast to text first.
                query += "substr(" + quoted + "::text, 1, " + length + ")";
                break;
            case PostgresColumnRead::kWhole:
                query += quoted;
                break;
        }
    }
    return query + " FROM " + QuotedTableName(table);
}

}  // namespace velmora
