// SampleAdoDataSource: the rows of every user table of a database, one document per row, for
// an index job (IndexJob::SetDataSourceToIndex).
//
// BrowseOpen asks the connection prompt which database to use and opens it read only (SQLite:
// the file is opened read only; PostgreSQL: every transaction of the session is read only), so
// nothing is ever written to it. The tables come from the database's own catalogue: SQLite's
// sqlite_master (its "sqlite_" tables count as system tables), PostgreSQL's
// information_schema.tables (outside pg_catalog and information_schema; tables outside the
// current schema are named "schema.table"). Each table is read forward only by TableRows,
// which gives the columns of SELECT * with no long value read whole; documents are made by
// velmora::MakeRowDocument.
//
// Errors (velmora/readproblem.h): a table this user may not read is left out while the
// connection still answers, and counted (TablesLeftOut). A damaged database ("The database
// file is damaged: ..."), a table whose query fails otherwise, a row or value that cannot be
// read, a connection that is lost: each ends the documents on an error, which Failed() and
// ReadError() give with the table and the count of rows read, so that the index run can be
// undone instead of leaving an index that lacks the rest of the database. An SQLite file is
// checked whole first (PRAGMA quick_check), since damage may leave pages that read without an
// error but hold the wrong rows: a damaged file, or a catalogue that cannot be read, leaves the
// source closed, with OpenError saying why.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/indexdatasource.h"
#include "engine/indexdatasourceerror.h"
#include "samplekit/documentsupply.h"
#include "velmora/connectionchoice.h"
#include "velmora/readproblem.h"
#include "velmora/rowdocument.h"
#include "velmora/tablelist.h"

class QSqlDatabase;
class TableRows;

// Asks which database to open; no value when the user cancels. `nameToOpen` is what the
// program passed to BrowseOpen (empty: the prompt's own default).
using ConnectionPrompt =
    std::function<std::optional<velmora::ConnectionChoice>(const std::string& nameToOpen)>;

class SampleAdoDataSource : public tvxengine::IndexDataSource,
                            public tvxengine::IndexDataSourceError,
                            public samplekit::DocumentSupply {
public:
    explicit SampleAdoDataSource(ConnectionPrompt prompt);
    ~SampleAdoDataSource() override;
    SampleAdoDataSource(const SampleAdoDataSource&) = delete;
    SampleAdoDataSource& operator=(const SampleAdoDataSource&) = delete;

    // Closes any open connection, asks the prompt, opens the chosen database and loads its
    // table list. Always 0; IsOpen tells whether a database is open.
    int BrowseOpen(const std::string& nameToOpen);
    int Rewind() override;
    int GetNextDoc() override;

    // When true, the documents' text (fields) are left empty.
    bool fSkipDocText = false;
    bool fSkipDocFields = false;

    bool IsOpen() const { return open_; }
    // After GetNextDoc returned -1: the documents have ended (Rewind starts them again).
    bool Ended() const override { return ended_; }
    // They ended on an error, which ReadError names ("The table jams cannot be read: ...").
    bool Failed() const { return !readError_.empty(); }
    const std::string& ReadError() const override { return readError_; }
    // Documents handed out since Rewind.
    long long DocumentsGiven() const override { return documentsGiven_; }
    const std::vector<velmora::TableName>& Tables() const { return tables_; }
    // Tables left out since Rewind because this user may not read them: how many, the first
    // one and why.
    long long TablesLeftOut() const { return tablesLeftOut_; }
    const std::string& FirstTableLeftOut() const { return firstTableLeftOut_; }
    const std::string& FirstLeftOutReason() const { return firstLeftOutReason_; }
    // Why the last BrowseOpen opened nothing (empty after a cancelled prompt).
    const std::string& OpenError() const { return openError_; }
    // The open connection (invalid when none is open).
    QSqlDatabase Connection() const;

private:
    void Close();
    // SQLite's quick check of the whole file; false with OpenError when it finds damage.
    bool CheckSqliteFile();
    bool LoadTableList();
    void OpenNextTable();
    // Moves to the next row of the current table; a row that cannot be read ends the
    // documents on an error.
    void NextRow();
    // True when the connection still answers a query.
    bool ConnectionAnswers() const;
    // Ends the documents on `error` of the current table, met `where` ("cannot be read").
    void FailOn(const velmora::DatabaseError& error, const std::string& where);
    void FillDocument(const std::vector<velmora::ColumnValue>& columns);

    ConnectionPrompt prompt_;
    QString connectionName_;
    velmora::ConnectionChoice::Kind kind_ = velmora::ConnectionChoice::Kind::kSqlite;
    bool open_ = false;
    std::string openError_;
    std::vector<velmora::TableName> tables_;
    std::size_t currentTable_ = 0;  // 1-based; 0 before the first
    std::unique_ptr<TableRows> rows_;
    bool rowReady_ = false;
    bool ended_ = false;
    std::string readError_;
    long long documentsGiven_ = 0;
    long long tablesLeftOut_ = 0;
    std::string firstTableLeftOut_;
    std::string firstLeftOutReason_;
};
