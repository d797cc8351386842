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

// What the index dialog says when the connection prompt opened no database, so that no index
// run starts: `openError` is why the chosen database could not be opened, empty when the user
// cancelled the prompt.
//   "" => "No database was chosen; the index is unchanged."
//   "SQLite file /x.db cannot be opened: out of memory" =>
//       "SQLite file /x.db cannot be opened: out of memory; the index is unchanged."
std::string NoDatabaseStatusText(const std::string& openError);

}  // namespace velmora
