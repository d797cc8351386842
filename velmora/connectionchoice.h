// The database a user chose in velmora's connection prompt: an SQLite file or a PostgreSQL
// server. The password is held only for opening the connection: it is never saved or logged
// (Description leaves it out).
#pragma once

#include <string>

namespace velmora {

struct ConnectionChoice {
    enum class Kind { kSqlite, kPostgres };
    Kind kind = Kind::kSqlite;
    std::string sqliteFile;
    // A host name or address, or a folder holding the server's socket (it begins with "/").
    std::string host;
    int port = 5432;
    std::string database;
    std::string user;
    std::string password;

    // One line naming the database, without the password: "SQLite file /x/sample.db",
    // "PostgreSQL database sample on /tmp/sock port 5433 as tolvenix".
    std::string Description() const;
};

// The texts of the index dialog's help label.
std::string IndexHelpText();

}  // namespace velmora
