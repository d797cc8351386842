// The queries that read the rows of a table with every long value cut short before it reaches
// velmora, so that a value of any size costs about kMaxValueBytes to read.
//
// SQLite (whose substr still loads the whole value inside SQLite) reads each column as one
// result in which a text or blob value is either cut by substr in the query or replaced by its
// type, typeof(c) ("text" or "blob", a text where the column gives no other text), to be read
// apart, by its row's key, through SQLite's incremental I/O; typeof and CASE never load a
// value. PostgreSQL cuts the long types in the
// query: text, varchar and bytea by substr, json, jsonb and xml by substr of their text; other
// types come whole, as they always have. Names are quoted as QuotedIdentifier does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "velmora/rowdocument.h"
#include "velmora/tablelist.h"

namespace velmora {

// The characters (bytes of a blob) of a long value the database hands over: a few more than
// the bound, so that BoundedValue cuts the shorter value exactly where it would cut the whole.
inline constexpr std::size_t kValuePrefixLength = kMaxValueBytes + 4;

enum class SqliteColumnRead {
    kInQuery,  // a text or blob value cut by substr in the query
    kApart,    // a text or blob value given as its type, read apart by its row's key
};

struct SqliteColumn {
    std::string name;
    SqliteColumnRead read = SqliteColumnRead::kInQuery;
};

// The name under which a table with these columns gives its rowid: "_rowid_", "rowid" or
// "oid", the first no column takes (in any case); empty when the columns take all three.
std::string SqliteRowKey(const std::vector<std::string>& columnNames);

// "SELECT <key>, <value of c1>, ... FROM <table>": the key at 0, then column i at 1 + i; without
// a `rowKey`, column i at i. As many results as SELECT * gives, and the key.
std::string SqliteRowsQuery(const TableName& table, const std::vector<SqliteColumn>& columns,
                            const std::string& rowKey);

// "SELECT <value of c> FROM <table> WHERE <key> = ?": one value of a column read apart, cut in
// the query, for a table whose values cannot be read through incremental I/O after all.
std::string SqliteValueQuery(const TableName& table, const std::string& column,
                             const std::string& rowKey);

enum class PostgresColumnRead {
    kWhole,         // any type that holds no long value (and types not known here)
    kPrefix,        // text, varchar, bytea: substr of the value
    kPrefixOfText,  // json, jsonb, xml: substr of the value's text
};

// How a column of the type `typeOid` (the server's own type numbers) is read.
PostgresColumnRead PostgresReadOf(int typeOid);

struct PostgresColumn {
    std::string name;
    PostgresColumnRead read = PostgresColumnRead::kWhole;
};

// "SELECT <value of c1>, ... FROM <table>", one result per column.
std::string PostgresRowsQuery(const TableName& table, const std::vector<PostgresColumn>& columns);

}  // namespace velmora
