// TableRows: the rows of one table of an open database, for SampleAdoDataSource, with every
// column's name and value as SELECT * gives them, but no text or bytes value longer than the
// bound (velmora::kMaxValueBytes) read whole: the queries of velmora/boundedselect.h cut them,
// and SQLite's long values are read apart by SqliteValuePrefix.
//
// The columns are those of SELECT *: SQLite's pragma_table_xinfo gives them with the generated
// ones marked, else (and for PostgreSQL) "SELECT * FROM <table> LIMIT 0". SQLite reads a column
// apart when the table has a name for its rowid and the column is not generated; every column
// is cut in the query when the table turns out to have no rowid (or so many columns that the
// key does not fit beside them). A column of a table that no blob handle reads (a virtual
// table) is read by a query per value (SqliteValuePrefix).
#pragma once

#include <QSqlDatabase>
#include <memory>
#include <string>
#include <vector>

#include "velmora/boundedselect.h"
#include "velmora/connectionchoice.h"
#include "velmora/readproblem.h"
#include "velmora/rowdocument.h"
#include "velmora/tablelist.h"

class QSqlError;
class QSqlQuery;
class SqliteValuePrefix;

// The code and one-line text of a driver's error (velmora::CleanDriverText).
velmora::DatabaseError ErrorOf(const QSqlError& error);

class TableRows {
public:
    TableRows(QSqlDatabase database, velmora::ConnectionChoice::Kind kind,
              velmora::TableName table);
    ~TableRows();
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;

    // Runs the table's query, before its first row. False with Error() when it cannot.
    bool Open();
    // Moves to the next row: false after the last one, or on an error (Failed()).
    bool Next();
    // The columns of the present row; false with Error() when a value cannot be read.
    bool Values(std::vector<velmora::ColumnValue>& columns);

    bool Failed() const { return failed_; }
    const velmora::DatabaseError& Error() const { return error_; }

private:
    bool Fail(const velmora::DatabaseError& error);
    // The columns of SELECT * and their types, from its query without rows.
    bool ReadColumnNames(std::vector<std::string>& names, std::vector<int>& types);
    // The columns of SELECT * from SQLite's pragma_table_xinfo, and which are generated; false
    // when it cannot tell.
    bool ReadSqliteColumns(std::vector<bool>& generated);
    // The query of an SQLite table; `generated` as ReadSqliteColumns gave it, or empty.
    std::string SqliteQuery(const std::vector<bool>& generated);

    QSqlDatabase database_;
    velmora::ConnectionChoice::Kind kind_;
    velmora::TableName table_;
    std::vector<std::string> names_;
    std::vector<velmora::SqliteColumn> sqliteColumns_;
    std::unique_ptr<QSqlQuery> rows_;
    std::unique_ptr<SqliteValuePrefix> apart_;
    bool failed_ = false;
    velmora::DatabaseError error_;
};
