// TableRows: the rows of one table of an open database, for SampleAdoDataSource, with every
// column's name and value as SELECT * gives them, but no text or bytes value longer than the
// bound (velmora::kMaxValueBytes) read whole: the queries of velmora/boundedselect.h cut them,
// and SQLite's long values are read apart by SqliteValuePrefix.
//
// The columns are those of "SELECT * FROM <table> LIMIT 0". SQLite reads a column apart when
// the table is an ordinary table with a rowid (pragma_table_list), has a name for its rowid
// and the column is not generated (pragma_table_xinfo); any other column is cut in the query,
// as is every column of a table so wide that its key does not fit beside its columns.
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
    bool ReadColumnNames(std::vector<std::string>& names, std::vector<int>& types);
    std::string SqliteQuery(const std::vector<std::string>& names);
    bool SqliteReadsApart(std::vector<std::string>& generated);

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
