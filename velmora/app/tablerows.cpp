/*
 * Reads one table forward as text values. Open lists the columns, builds a query with velmora's
 * builders and runs it; Next steps to a row, and Values turns that row into named columns. For
 * SQLite, text and blob values may be read apart: the query then gives the row's key first and a
 * type word in place of the value, and SqliteValuePrefix fetches the start of it. A failure sets
 * failed_, after which Next gives no more rows.
 */
#include "velmora/app/tablerows.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <utility>

#include "platform/asciitext.h"
#include "velmora/app/sqlitevalueprefix.h"

using velmora::ConnectionChoice;
using velmora::DatabaseError;

DatabaseError ErrorOf(const QSqlError& error) {
    DatabaseError result;
    result.code = error.nativeErrorCode().toStdString();
    const QString text =
        error.databaseText().trimmed().isEmpty() ? error.driverText() : error.databaseText();
    result.text = velmora::CleanDriverText(text.toStdString(), result.code);
    return result;
}

// Copies of a QSqlDatabase share one connection, so this object must be destroyed before that
// connection is removed.
TableRows::TableRows(QSqlDatabase database, ConnectionChoice::Kind kind, velmora::TableName table)
    : database_(std::move(database)), kind_(kind), table_(std::move(table)) {}

TableRows::~TableRows() = default;

bool TableRows::Fail(const DatabaseError& error) {
    failed_ = true;
    error_ = error;
    return false;
}

bool TableRows::ReadColumnNames(std::vector<std::string>& names, std::vector<int>& types) {
    QSqlQuery columns(database_);
    columns.setForwardOnly(true);
    // LIMIT 0 fetches no rows, yet the result still describes the columns.
    if (!columns.exec(QString::fromStdString(velmora::SelectAllQuery(table_) + " LIMIT 0")))
        return Fail(ErrorOf(columns.lastError()));
    const QSqlRecord record = columns.record();
    for (int i = 0; i < record.count(); ++i) {
        names.push_back(record.fieldName(i).toStdString());
        types.push_back(record.field(i).typeID());
    }
    return true;
}

bool TableRows::ReadSqliteColumns(std::vector<bool>& generated) {
    QSqlQuery columns(database_);
    columns.setForwardOnly(true);
    columns.prepare(QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?, 'main')"));
    columns.addBindValue(QString::fromStdString(table_.name));
    // No Fail here: Open answers a false by asking ReadColumnNames instead.
    if (!columns.exec())
        return false;
    // SELECT * gives every column but the hidden ones of a virtual table (1); 2 and 3 are
    // generated columns.
    while (columns.next()) {
        const int hidden = columns.value(1).toInt();
        if (hidden == 1)
            continue;
        names_.push_back(columns.value(0).toString().toStdString());
        generated.push_back(hidden == 2 || hidden == 3);
    }
    return !names_.empty();
}

std::string TableRows::SqliteQuery(const std::vector<bool>& generated) {
    sqlite3* handle = SqliteValuePrefix::HandleOf(database_);
    const std::string rowKey = velmora::SqliteRowKey(names_);
    // When Open fell back to ReadColumnNames, generated is empty, so three names against zero
    // flags turn reading apart off.
    const bool apart = handle != nullptr && !rowKey.empty() && generated.size() == names_.size();
    // As long as names_, with gaps for generated columns, so that index i means the same column
    // here, in sqliteColumns_ and in Values.
    std::vector<std::string> apartNames(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        velmora::SqliteColumn column{names_[i], velmora::SqliteColumnRead::kInQuery};
        if (apart && !generated[i]) {
            column.read = velmora::SqliteColumnRead::kApart;
            apartNames[i] = names_[i];
        }
        sqliteColumns_.push_back(std::move(column));
    }
    if (apart)
        apart_ = std::make_unique<SqliteValuePrefix>(handle, table_, apartNames, rowKey);
    return velmora::SqliteRowsQuery(table_, sqliteColumns_, apart ? rowKey : std::string());
}

bool TableRows::Open() {
    std::vector<int> types;
    std::vector<bool> generated;
    const bool sqlite = kind_ == ConnectionChoice::Kind::kSqlite;
    // SQLite's own list of the columns tells the generated ones; without it none is read apart.
    if (!(sqlite && ReadSqliteColumns(generated))) {
        names_.clear();
        generated.clear();
        if (!ReadColumnNames(names_, types))
            return false;
    }
    std::string sql;
    if (sqlite) {
        sql = SqliteQuery(generated);
    } else {
        std::vector<velmora::PostgresColumn> columns;
        // PostgreSQL comes here only through ReadColumnNames, which fills names_ and types side by
        // side, so types[i] exists.
        for (std::size_t i = 0; i < names_.size(); ++i)
            columns.push_back({names_[i], velmora::PostgresReadOf(types[i])});
        sql = velmora::PostgresRowsQuery(table_, columns);
    }
    rows_ = std::make_unique<QSqlQuery>(database_);
    rows_->setForwardOnly(true);
    if (rows_->exec(QString::fromStdString(sql)))
        return true;
    // A table without a rowid, or of SQLite's most columns (no room for the key beside them):
    // its values are cut in the query.
    if (apart_ && velmora::ClassifyReadFailure(kind_, ErrorOf(rows_->lastError()).code) ==
                      velmora::ReadFailure::kTableRefused) {
        // Has to go together with the key column: Values shifts its positions by one for as long
        // as apart_ is set, and the second query is built without a key.
        apart_.reset();
        for (velmora::SqliteColumn& column : sqliteColumns_)
            column.read = velmora::SqliteColumnRead::kInQuery;
        if (rows_->exec(QString::fromStdString(
                velmora::SqliteRowsQuery(table_, sqliteColumns_, std::string()))))
            return true;
    }
    return Fail(ErrorOf(rows_->lastError()));
}

bool TableRows::Next() {
    if (failed_ || !rows_)
        return false;
    if (rows_->next())
        return true;
    // next() gives false both at the end and on an error; a valid lastError marks the error.
    if (rows_->lastError().isValid())
        Fail(ErrorOf(rows_->lastError()));
    return false;
}

bool TableRows::Values(std::vector<velmora::ColumnValue>& columns) {
    columns.clear();
    columns.reserve(names_.size());
    const bool sqlite = kind_ == ConnectionChoice::Kind::kSqlite;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        velmora::ColumnValue column;
        column.name = names_[i];
        // With the key at position 0, column 2 is found at position 3; when nothing is read apart
        // it is at 2.
        const QVariant value = rows_->value(static_cast<int>(i) + (apart_ ? 1 : 0));
        const bool given = value.isValid() && !value.isNull();
        // A column read apart gives a text only in the place of a text or blob value: its type.
        if (given && sqlite && sqliteColumns_[i].read == velmora::SqliteColumnRead::kApart &&
            value.metaType().id() == QMetaType::QString) {
            std::string apart;
            DatabaseError error;
            // The key comes from the row rows_ stands on, so the value is read before Next moves
            // on. A number in the same column is no QString and takes the branch below: 42 becomes
            // "42".
            if (!apart_->Read(i, rows_->value(0).toLongLong(),
                              value.toString() == QStringLiteral("text"), apart, error))
                return Fail(error);
            column.value = std::move(apart);
        } else if (given) {
            column.value = value.toString().toStdString();
        }
        // A NULL keeps its column name with no value set, so a full result has one entry per name.
        columns.push_back(std::move(column));
    }
    return true;
}
