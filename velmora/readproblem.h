// What velmora makes of an error its database gives while the tables and rows are read: a
// damaged database, a table this user may not read, or a database that stops giving its rows;
// and the texts the index dialog shows for each.
//
// Damaged: SQLite's "database disk image is malformed" (SQLITE_CORRUPT, 11) and "file is not a
// database" (SQLITE_NOTADB, 26), extended codes included; PostgreSQL's data_corrupted (XX001)
// and index_corrupted (XX002). A table refused: SQLite's plain SQLITE_ERROR (1, a table of a
// module this SQLite lacks, say), SQLITE_PERM (3) and SQLITE_AUTH (23); PostgreSQL's class 42
// (no privilege, a table dropped meanwhile). Anything else, and an error without a code,
// breaks the reading off.
#pragma once

#include <string>

#include "velmora/connectionchoice.h"

namespace velmora {

// An error as the database driver gives it: the database's own code ("11" from SQLite, the
// SQLSTATE "XX001" from PostgreSQL; empty when there is none) and its text.
struct DatabaseError {
    std::string code;
    std::string text;
};

enum class ReadFailure {
    kDamaged,       // the database's files are damaged: nothing it gives can be trusted
    kTableRefused,  // this one table cannot be read; the others can
    kBrokenOff,     // the database stops giving its rows
};

ReadFailure ClassifyReadFailure(ConnectionChoice::Kind kind, const std::string& code);

// A driver's text in one line without the decorations PostgreSQL's adds:
//   ("ERROR:  permission denied for table locked\n(42501)", "42501")
//       => "permission denied for table locked"
//   ("database disk image is malformed", "11") => "database disk image is malformed"
std::string CleanDriverText(const std::string& text, const std::string& code);

// The first damage in the result of SQLite's PRAGMA quick_check, at most 300 bytes; empty for
// "ok" and for rows that break a NOT NULL or CHECK constraint (readable rows, no damage):
//   "*** in database main ***\nOn tree page 3 cell 147: Rowid 10082 out of order\nPage 9 ..."
//       => "On tree page 3 cell 147: Rowid 10082 out of order"
//   "*** in database main ***\nNULL value in t.c" => ""
std::string FirstCheckProblem(const std::string& checkResult);

// What a damaged database is called:
//   (kSqlite, "file is not a database") => "The database file is damaged: file is not a database"
//   (kPostgres, "invalid page in block 0") => "The database is damaged: invalid page in block 0"
std::string DamagedDatabaseText(ConnectionChoice::Kind kind, const std::string& driverText);

// How many rows were read before an error: 0 => "no row read", 1 => "1 row read",
// 10082 => "10,082 rows read".
std::string RowsReadText(long long rows);

// What the index dialog says after a run that finished without the tables it could not read:
//   (1, "locked", "permission denied for table locked") =>
//       "Done, without the table locked, which cannot be read: permission denied for table locked"
//   (3, "locked", "...") => "Done, without 3 tables that cannot be read; the first, locked: ..."
std::string TablesLeftOutText(long long count, const std::string& firstTable,
                              const std::string& firstReason);

}  // namespace velmora
