// SqliteValuePrefix: the start of the text and blob values of one SQLite table, read through
// SQLite's incremental I/O (sqlite3_blob_open on the row's key), so that no more than
// kValuePrefixLength bytes of a value are ever loaded, however long it is. A value comes out as
// Qt's SQLite driver gives it: a blob as its bytes read as UTF-8, a text through SQLite's own
// UTF-16 (the text is handed back to SQLite, on the same connection, to be read as Qt reads it).
//
// A column that cannot be read this way after all (SQLite refuses to open it) is read by a
// query of its own that cuts the value with substr (velmora::SqliteValueQuery): SQLite then
// loads the value, velmora still holds no more than the cut.
//
// The handle is that of the connection Qt's driver opened: Qt's SQLite driver and velmora use
// the one SQLite library of the system (libsqlite3.so.0), which is what HandleOf relies on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "velmora/readproblem.h"
#include "velmora/tablelist.h"

class QSqlDatabase;
struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

class SqliteValuePrefix {
public:
    // The SQLite handle of an open connection of Qt's SQLite driver; null for any other.
    static sqlite3* HandleOf(const QSqlDatabase& database);

    // The columns `columnNames` of `table` (in the database "main") of the open `database`,
    // whose rows are selected by `rowKey` (velmora::SqliteRowKey).
    SqliteValuePrefix(sqlite3* database, velmora::TableName table,
                      std::vector<std::string> columnNames, std::string rowKey);
    ~SqliteValuePrefix();
    SqliteValuePrefix(const SqliteValuePrefix&) = delete;
    SqliteValuePrefix& operator=(const SqliteValuePrefix&) = delete;

    // The start of the text (`isText`) or blob value of column `column` in the row whose key is
    // `rowKey`. False, with SQLite's code and message in `error`, when it cannot be read.
    bool Read(std::size_t column, long long rowKey, bool isText, std::string& value,
              velmora::DatabaseError& error);

private:
    bool ReadIncrementally(std::size_t column, long long rowKey, bool isText, std::string& value,
                           int& result);
    bool ReadByQuery(std::size_t column, long long rowKey, std::string& value, int& result);
    // `bytes` of text in the database's encoding, as Qt's driver reads a text.
    bool TextAsQtReadsIt(const std::string& bytes, std::string& value, int& result);
    velmora::DatabaseError ErrorOf(int result) const;

    sqlite3* database_;
    velmora::TableName table_;
    std::vector<std::string> columnNames_;
    std::string rowKey_;
    int encoding_ = 0;  // SQLITE_UTF8, SQLITE_UTF16LE or SQLITE_UTF16BE; 0 before the first
    // Per column: its open blob handle, and its own query once incremental I/O was refused.
    std::vector<sqlite3_blob*> blobs_;
    std::vector<sqlite3_stmt*> valueQueries_;
    sqlite3_stmt* echo_ = nullptr;  // "SELECT ?1"
};
