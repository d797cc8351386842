#include "velmora/app/sqlitevalueprefix.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <utility>

#include "velmora/boundedselect.h"

namespace {

// The encoding of the texts of `database` (PRAGMA encoding); UTF-8 when it cannot be told.
int TextEncodingOf(sqlite3* database) {
    sqlite3_stmt* pragma = nullptr;
    int encoding = SQLITE_UTF8;
    if (sqlite3_prepare_v2(database, "PRAGMA encoding", -1, &pragma, nullptr) == SQLITE_OK &&
        sqlite3_step(pragma) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(pragma, 0));
        if (name != nullptr && std::strcmp(name, "UTF-16le") == 0)
            encoding = SQLITE_UTF16LE;
        else if (name != nullptr && std::strcmp(name, "UTF-16be") == 0)
            encoding = SQLITE_UTF16BE;
    }
    sqlite3_finalize(pragma);
    return encoding;
}

// A blob as Qt's driver gives it to velmora: its bytes, read as UTF-8 by QVariant.
std::string BlobAsQtReadsIt(const char* bytes, std::size_t size) {
    return QVariant(QByteArray(bytes, static_cast<qsizetype>(size))).toString().toStdString();
}

// The text SQLite gives for column 0 of `statement`, read as Qt's driver reads it: as UTF-16.
std::string Utf16TextOf(sqlite3_stmt* statement) {
    const void* text = sqlite3_column_text16(statement, 0);
    const int bytes = sqlite3_column_bytes16(statement, 0);
    if (text == nullptr)
        return {};
    // Converted where SQLite holds it, without a copy of its own.
    return QString::fromRawData(reinterpret_cast<const QChar*>(text),
                                bytes / static_cast<int>(sizeof(QChar)))
        .toStdString();
}

}  // namespace

sqlite3* SqliteValuePrefix::HandleOf(const QSqlDatabase& database) {
    if (database.driverName() != QStringLiteral("QSQLITE") || database.driver() == nullptr)
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

SqliteValuePrefix::SqliteValuePrefix(sqlite3* database, velmora::TableName table,
                                     std::vector<std::string> columnNames, std::string rowKey)
    : database_(database),
      table_(std::move(table)),
      columnNames_(std::move(columnNames)),
      rowKey_(std::move(rowKey)),
      blobs_(columnNames_.size(), nullptr),
      valueQueries_(columnNames_.size(), nullptr) {}

SqliteValuePrefix::~SqliteValuePrefix() {
    for (sqlite3_blob* blob : blobs_)
        sqlite3_blob_close(blob);
    for (sqlite3_stmt* query : valueQueries_)
        sqlite3_finalize(query);
    sqlite3_finalize(echo_);
}

bool SqliteValuePrefix::Read(std::size_t column, long long rowKey, bool isText, std::string& value,
                             velmora::DatabaseError& error) {
    value.clear();
    int result = SQLITE_OK;
    if (column >= columnNames_.size()) {
        error = {std::to_string(SQLITE_MISUSE), "no such column"};
        return false;
    }
    bool read = false;
    if (valueQueries_[column] == nullptr) {
        read = ReadIncrementally(column, rowKey, isText, value, result);
        // SQLite opens no blob handle on some columns (of a table it cannot write, say):
        // from then on the column is read by a query.
        if (!read && (result & 0xFF) == SQLITE_ERROR)
            read = ReadByQuery(column, rowKey, value, result);
    } else {
        read = ReadByQuery(column, rowKey, value, result);
    }
    if (!read)
        error = ErrorOf(result);
    return read;
}

bool SqliteValuePrefix::ReadIncrementally(std::size_t column, long long rowKey, bool isText,
                                          std::string& value, int& result) {
    sqlite3_blob*& blob = blobs_[column];
    if (blob == nullptr) {
        result = sqlite3_blob_open(database_, "main", table_.name.c_str(),
                                   columnNames_[column].c_str(), rowKey, 0, &blob);
    } else {
        result = sqlite3_blob_reopen(blob, rowKey);
    }
    if (result != SQLITE_OK) {
        // A handle that failed to move on is of no further use.
        sqlite3_blob_close(blob);
        blob = nullptr;
        return false;
    }
    // Asked while the table's rows are being read, so that it takes no read of its own.
    if (encoding_ == 0)
        encoding_ = TextEncodingOf(database_);
    // A text in UTF-16 takes two bytes where UTF-8 may take one.
    const bool utf16 = isText && encoding_ != SQLITE_UTF8;
    std::size_t size = static_cast<std::size_t>(std::max(sqlite3_blob_bytes(blob), 0));
    size = std::min(size, utf16 ? 2 * velmora::kValuePrefixLength : velmora::kValuePrefixLength);
    std::string bytes(size, '\0');
    result = sqlite3_blob_read(blob, bytes.data(), static_cast<int>(size), 0);
    if (result != SQLITE_OK)
        return false;
    if (!isText) {
        value = BlobAsQtReadsIt(bytes.data(), bytes.size());
        return true;
    }
    return TextAsQtReadsIt(bytes, value, result);
}

bool SqliteValuePrefix::TextAsQtReadsIt(const std::string& bytes, std::string& value, int& result) {
    if (echo_ == nullptr) {
        result = sqlite3_prepare_v2(database_, "SELECT ?1", -1, &echo_, nullptr);
        if (result != SQLITE_OK)
            return false;
    }
    // A UTF-16 text cut after an odd number of bytes loses its last half character.
    const std::size_t size = encoding_ == SQLITE_UTF8 ? bytes.size() : bytes.size() & ~1ULL;
    result = sqlite3_bind_text64(echo_, 1, bytes.data(), size, SQLITE_STATIC,
                                 static_cast<unsigned char>(encoding_));
    if (result == SQLITE_OK)
        result = sqlite3_step(echo_);
    const bool echoed = result == SQLITE_ROW;
    if (echoed) {
        value = Utf16TextOf(echo_);
        result = SQLITE_OK;
    }
    sqlite3_reset(echo_);
    sqlite3_clear_bindings(echo_);
    return echoed;
}

bool SqliteValuePrefix::ReadByQuery(std::size_t column, long long rowKey, std::string& value,
                                    int& result) {
    sqlite3_stmt*& query = valueQueries_[column];
    if (query == nullptr) {
        const std::string sql = velmora::SqliteValueQuery(table_, columnNames_[column], rowKey_);
        result = sqlite3_prepare_v2(database_, sql.c_str(), -1, &query, nullptr);
        if (result != SQLITE_OK)
            return false;
    }
    result = sqlite3_bind_int64(query, 1, rowKey);
    if (result == SQLITE_OK)
        result = sqlite3_step(query);
    const bool found = result == SQLITE_ROW;
    if (found) {
        if (sqlite3_column_type(query, 0) == SQLITE_BLOB) {
            value = BlobAsQtReadsIt(static_cast<const char*>(sqlite3_column_blob(query, 0)),
                                    static_cast<std::size_t>(sqlite3_column_bytes(query, 0)));
        } else {
            value = Utf16TextOf(query);
        }
        result = SQLITE_OK;
    } else if (result == SQLITE_DONE) {
        // The row was there a moment ago, in the same read of the database.
        result = SQLITE_CORRUPT;
    }
    sqlite3_reset(query);
    return found;
}

velmora::DatabaseError SqliteValuePrefix::ErrorOf(int result) const {
    const char* message =
        sqlite3_errcode(database_) == result ? sqlite3_errmsg(database_) : sqlite3_errstr(result);
    return {std::to_string(result), message != nullptr ? message : ""};
}
