/*
 * Turns the rows of a database into documents, one per GetNextDoc call. BrowseOpen has to succeed
 * first: it asks the prompt, registers a Qt connection under this object's name, checks an SQLite
 * file and fills tables_. GetNextDoc then walks tables_ with currentTable_, opening a TableRows
 * per table and staying one row ahead, so that rowReady_ says whether a row is waiting. A
 * non-empty readError_ stops the walk until Rewind or Close clears it.
 */
#include "velmora/app/sampleadodatasource.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <atomic>
#include <ctime>

#include "platform/asciitext.h"
#include "velmora/app/tablerows.h"

using velmora::CatalogueEntry;
using velmora::ConnectionChoice;

namespace {

// Each data source has a connection of its own.
QString NewConnectionName() {
    // Qt keeps connections in one registry for the whole process, and adding one under a taken
    // name replaces the other. The atomic counter keeps names apart across threads.
    static std::atomic<int> counter{0};
    return QStringLiteral("velmora-source-%1").arg(++counter);
}

const char* const kSqliteCatalogue = "SELECT type, name FROM sqlite_master";
// Tables of the current schema are named without it.
const char* const kPostgresCatalogue =
    "SELECT CASE WHEN table_schema = current_schema() THEN '' ELSE table_schema END, "
    "table_name, table_type FROM information_schema.tables "
    "WHERE table_schema NOT IN ('pg_catalog', 'information_schema') "
    "AND table_schema NOT LIKE 'pg\\_%' ORDER BY 1, 2";

// SQLite's catalogue types in the catalogue's words: "table" is "TABLE" unless SQLite made it
// ("sqlite_sequence", "sqlite_stat1": names no user table may have).
std::string SqliteEntryType(const std::string& type, const std::string& name) {
    // The name is tested only for tables, so the index "sqlite_autoindex_jams_1" comes out as
    // "INDEX".
    if (platform::ascii::equalsIgnoringCase(type, "table") &&
        platform::ascii::startsWithIgnoringCase(name, "sqlite_"))
        return "SYSTEM TABLE";
    return platform::ascii::toUpper(type);
}

std::string PostgresEntryType(const std::string& type) {
    return type == "BASE TABLE" ? std::string("TABLE") : type;
}

}  // namespace

SampleAdoDataSource::SampleAdoDataSource(ConnectionPrompt prompt)
    : prompt_(std::move(prompt)), connectionName_(NewConnectionName()) {}

SampleAdoDataSource::~SampleAdoDataSource() {
    Close();
}

QSqlDatabase SampleAdoDataSource::Connection() const {
    return QSqlDatabase::database(connectionName_, false);
}

void SampleAdoDataSource::Close() {
    // The row reader goes first, because its query and its copy of the connection must be gone
    // before removeDatabase below. openError_ is left alone: BrowseOpen closes after a failure,
    // and the reason has to outlive that.
    rows_.reset();
    rowReady_ = false;
    ended_ = false;
    readError_.clear();
    documentsGiven_ = 0;
    tablesLeftOut_ = 0;
    firstTableLeftOut_.clear();
    firstLeftOutReason_.clear();
    tables_.clear();
    currentTable_ = 0;
    open_ = false;
    if (QSqlDatabase::contains(connectionName_)) {
        {
            QSqlDatabase database = QSqlDatabase::database(connectionName_, false);
            database.close();
        }
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

int SampleAdoDataSource::BrowseOpen(const std::string& nameToOpen) {
    Close();
    openError_.clear();
    const std::optional<ConnectionChoice> choice =
        prompt_ ? prompt_(nameToOpen) : std::optional<ConnectionChoice>();
    if (!choice)
        return 0;
    kind_ = choice->kind;
    {
        // Scoped, as in Close, so that no handle is left when the connection is removed. The
        // driver's error text is therefore taken inside the block.
        QSqlDatabase database;
        if (choice->kind == ConnectionChoice::Kind::kSqlite) {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
            database.setDatabaseName(QString::fromStdString(choice->sqliteFile));
            // Connect options count only if set before open. Read only, a missing file is an error
            // and is not created.
            database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else {
            database = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
            database.setHostName(QString::fromStdString(choice->host));
            database.setPort(choice->port);
            database.setDatabaseName(QString::fromStdString(choice->database));
            database.setUserName(QString::fromStdString(choice->user));
            database.setPassword(QString::fromStdString(choice->password));
            database.setConnectOptions(
                QStringLiteral("connect_timeout=20;options='-c default_transaction_read_only=on'"));
        }
        if (!database.isValid() || !database.open()) {
            openError_ = choice->Description() +
                         " cannot be opened: " + database.lastError().text().toStdString();
        }
    }
    // The order matters: the first failure stops the rest, so a connection that did not open is
    // not queried, and a damaged file's catalogue is not read.
    if (!openError_.empty() || !CheckSqliteFile() || !LoadTableList()) {
        Close();
        return 0;
    }
    open_ = true;
    return 0;
}

bool SampleAdoDataSource::CheckSqliteFile() {
    if (kind_ != ConnectionChoice::Kind::kSqlite)
        return true;
    QSqlQuery check(Connection());
    check.setForwardOnly(true);
    if (!check.exec(QStringLiteral("PRAGMA quick_check(100)"))) {
        // A check that stops on something else than damage (a generated column that cannot be
        // computed, say) leaves it to the rows to show what they hold.
        const velmora::DatabaseError error = ErrorOf(check.lastError());
        if (velmora::ClassifyReadFailure(kind_, error.code) != velmora::ReadFailure::kDamaged)
            return true;
        openError_ = velmora::DamagedDatabaseText(kind_, error.text);
        return false;
    }
    std::string result;
    // A sound file gives the single row "ok", a damaged one up to 100 rows of problems. An empty
    // answer from FirstCheckProblem means that no damage was reported.
    for (int line = 0; line < 100 && check.next(); ++line)
        result += check.value(0).toString().toStdString() + "\n";
    const std::string problem = velmora::FirstCheckProblem(result);
    if (!problem.empty())
        openError_ = velmora::DamagedDatabaseText(kind_, problem);
    return problem.empty();
}

bool SampleAdoDataSource::LoadTableList() {
    tables_.clear();
    currentTable_ = 0;
    QSqlDatabase database = Connection();
    const bool sqlite = database.driverName() == QStringLiteral("QSQLITE");
    QSqlQuery catalogue(database);
    catalogue.setForwardOnly(true);
    if (!catalogue.exec(QString::fromLatin1(sqlite ? kSqliteCatalogue : kPostgresCatalogue))) {
        const velmora::DatabaseError error = ErrorOf(catalogue.lastError());
        openError_ =
            velmora::ClassifyReadFailure(kind_, error.code) == velmora::ReadFailure::kDamaged
                ? velmora::DamagedDatabaseText(kind_, error.text)
                : "The list of tables cannot be read: " + error.text;
        return false;
    }
    std::vector<CatalogueEntry> entries;
    std::size_t userTables = 0;
    // Only user tables count towards kMaxTables, so views and system tables do not use up the
    // limit.
    while (userTables < velmora::kMaxTables && catalogue.next()) {
        CatalogueEntry entry;
        if (sqlite) {
            entry.name = catalogue.value(1).toString().toStdString();
            entry.type = SqliteEntryType(catalogue.value(0).toString().toStdString(), entry.name);
        } else {
            entry.schema = catalogue.value(0).toString().toStdString();
            entry.name = catalogue.value(1).toString().toStdString();
            entry.type = PostgresEntryType(catalogue.value(2).toString().toStdString());
        }
        if (velmora::IsUserTableType(entry.type))
            ++userTables;
        entries.push_back(std::move(entry));
    }
    catalogue.finish();
    tables_ = velmora::UserTables(entries);
    return true;
}

int SampleAdoDataSource::Rewind() {
    // The connection and tables_ stay; with currentTable_ at 0 the next GetNextDoc runs the first
    // table's query afresh. Clearing readError_ lets a failed run be tried again.
    currentTable_ = 0;
    rows_.reset();
    rowReady_ = false;
    ended_ = false;
    readError_.clear();
    documentsGiven_ = 0;
    tablesLeftOut_ = 0;
    firstTableLeftOut_.clear();
    firstLeftOutReason_.clear();
    return 0;
}

bool SampleAdoDataSource::ConnectionAnswers() const {
    QSqlQuery probe(Connection());
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

void SampleAdoDataSource::FailOn(const velmora::DatabaseError& error, const std::string& where) {
    rowReady_ = false;
    // Needs currentTable_ to be at least 1. The count in the message covers the documents of all
    // tables since Rewind, not this table's rows alone.
    const std::string table = tables_[currentTable_ - 1].DisplayName();
    const std::string rowsRead = velmora::RowsReadText(documentsGiven_);
    if (velmora::ClassifyReadFailure(kind_, error.code) == velmora::ReadFailure::kDamaged)
        readError_ = velmora::DamagedDatabaseText(kind_, error.text) + " (table " + table + ", " +
                     rowsRead + ")";
    else
        readError_ = "The table " + table + " " + where + ": " + error.text + " (" + rowsRead + ")";
}

void SampleAdoDataSource::OpenNextTable() {
    if (currentTable_ == tables_.size())
        return;
    // Moved on before the table is opened, so that FailOn names this table and a refused one is
    // not tried again. For two tables it goes 0, 1, 2, and 2 also meets the end test above.
    ++currentTable_;
    rows_.reset();
    rowReady_ = false;
    const velmora::TableName& table = tables_[currentTable_ - 1];
    auto rows = std::make_unique<TableRows>(Connection(), kind_, table);
    if (!rows->Open()) {
        // A table this user may not read is left out, while the database itself answers.
        const velmora::DatabaseError& error = rows->Error();
        if (velmora::ClassifyReadFailure(kind_, error.code) ==
                velmora::ReadFailure::kTableRefused &&
            ConnectionAnswers()) {
            // Only the first refused table is kept by name. rowReady_ stays false, which sends
            // GetNextDoc on to the next table.
            if (tablesLeftOut_++ == 0) {
                firstTableLeftOut_ = table.DisplayName();
                firstLeftOutReason_ = error.text;
            }
            return;
        }
        FailOn(error, "cannot be read");
        return;
    }
    rows_ = std::move(rows);
    NextRow();
}

void SampleAdoDataSource::NextRow() {
    // False means either the end of the table or a failure; only a failure sets readError_.
    rowReady_ = rows_->Next();
    if (!rowReady_ && rows_->Failed())
        FailOn(rows_->Error(), "cannot be read to its end");
}

int SampleAdoDataSource::GetNextDoc() {
    if (!open_ || Failed()) {
        ended_ = true;
        return -1;
    }
    if (currentTable_ == 0)
        OpenNextTable();
    // Passes over tables that are empty or left out. If the first is empty, the second refused and
    // the third has rows, this runs twice and stops with currentTable_ at 3.
    while (!rowReady_ && !Failed() && currentTable_ < tables_.size())
        OpenNextTable();
    std::vector<velmora::ColumnValue> columns;
    // FailOn clears rowReady_, so a value that cannot be read ends the documents below and no
    // half-filled one is given.
    if (rowReady_ && !Failed() && !rows_->Values(columns))
        FailOn(rows_->Error(), "cannot be read to its end");
    if (!rowReady_ || Failed()) {
        ended_ = true;
        return -1;
    }
    FillDocument(columns);
    // Counted before looking ahead, so that an error on the following row reports this document
    // among the rows read. This call still returns 0; the next one returns -1.
    ++documentsGiven_;
    NextRow();
    return 0;
}

void SampleAdoDataSource::FillDocument(const std::vector<velmora::ColumnValue>& columns) {
    const velmora::RowDocument document = velmora::MakeRowDocument(
        tables_[currentTable_ - 1].DisplayName(), columns, fSkipDocText, fSkipDocFields);
    SetDocName(document.name);
    SetDocDisplayName("");
    const std::time_t now = std::time(nullptr);
    SetDocModifiedDate(now);
    SetDocCreatedDate(now);
    SetDocText(document.text);
    SetDocFields(document.fields);
}
