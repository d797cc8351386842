#include "velmora/app/sampleadodatasource.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <ctime>

#include "platform/asciitext.h"
#include "velmora/rowdocument.h"

using velmora::CatalogueEntry;
using velmora::ConnectionChoice;

namespace {

// Each data source has a connection of its own.
QString NewConnectionName() {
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
    rows_.reset();
    rowReady_ = false;
    ended_ = false;
    readError_.clear();
    documentsGiven_ = 0;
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
    {
        QSqlDatabase database;
        if (choice->kind == ConnectionChoice::Kind::kSqlite) {
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
            database.setDatabaseName(QString::fromStdString(choice->sqliteFile));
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
    if (!openError_.empty() || !LoadTableList()) {
        Close();
        return 0;
    }
    open_ = true;
    return 0;
}

bool SampleAdoDataSource::LoadTableList() {
    tables_.clear();
    currentTable_ = 0;
    QSqlDatabase database = Connection();
    const bool sqlite = database.driverName() == QStringLiteral("QSQLITE");
    QSqlQuery catalogue(database);
    catalogue.setForwardOnly(true);
    if (!catalogue.exec(QString::fromLatin1(sqlite ? kSqliteCatalogue : kPostgresCatalogue))) {
        openError_ =
            "The list of tables cannot be read: " + catalogue.lastError().text().toStdString();
        return false;
    }
    std::vector<CatalogueEntry> entries;
    std::size_t userTables = 0;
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
    currentTable_ = 0;
    rows_.reset();
    rowReady_ = false;
    ended_ = false;
    readError_.clear();
    documentsGiven_ = 0;
    return 0;
}

bool SampleAdoDataSource::ConnectionAnswers() const {
    QSqlQuery probe(Connection());
    return probe.exec(QStringLiteral("SELECT 1")) && probe.next();
}

void SampleAdoDataSource::OpenNextTable() {
    if (currentTable_ == tables_.size())
        return;
    ++currentTable_;
    auto query = std::make_unique<QSqlQuery>(Connection());
    query->setForwardOnly(true);
    const velmora::TableName& table = tables_[currentTable_ - 1];
    const std::string sql = velmora::SelectAllQuery(table);
    if (!query->exec(QString::fromStdString(sql))) {
        // The previous rows stay, at their end: the next step moves on, unless the database
        // itself has stopped answering.
        rowReady_ = false;
        if (!ConnectionAnswers())
            readError_ = "The table " + table.DisplayName() +
                         " cannot be read: " + query->lastError().text().toStdString();
        return;
    }
    rows_ = std::move(query);
    NextRow();
}

void SampleAdoDataSource::NextRow() {
    rowReady_ = rows_->next();
    if (!rowReady_ && rows_->lastError().isValid())
        readError_ = "The table " + tables_[currentTable_ - 1].DisplayName() +
                     " cannot be read to its end: " + rows_->lastError().text().toStdString();
}

int SampleAdoDataSource::GetNextDoc() {
    if (!open_ || Failed()) {
        ended_ = true;
        return -1;
    }
    if (currentTable_ == 0)
        OpenNextTable();
    while (!rowReady_ && !Failed() && currentTable_ < tables_.size())
        OpenNextTable();
    if (!rowReady_ || Failed()) {
        ended_ = true;
        return -1;
    }
    FillDocument();
    ++documentsGiven_;
    NextRow();
    return 0;
}

void SampleAdoDataSource::FillDocument() {
    const QSqlRecord record = rows_->record();
    std::vector<velmora::ColumnValue> columns;
    columns.reserve(static_cast<std::size_t>(record.count()));
    for (int i = 0; i < record.count(); ++i) {
        velmora::ColumnValue column;
        column.name = record.fieldName(i).toStdString();
        const QVariant value = rows_->value(i);
        if (value.isValid() && !value.isNull())
            column.value = value.toString().toStdString();
        columns.push_back(std::move(column));
    }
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
