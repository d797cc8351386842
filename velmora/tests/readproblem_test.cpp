// How velmora takes a database's errors: which codes mean damage, a table refused or a reading
// broken off, and the texts it makes of them.
#include "velmora/readproblem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velmora::ClassifyReadFailure;
using velmora::ReadFailure;
using Kind = velmora::ConnectionChoice::Kind;

// Checks each code together with its database, because the same code can mean different things:
// "11" is damage from SQLite but breaks the reading off when PostgreSQL gives it, and "XX001" is
// the reverse.
TEST(ReadProblemTest, CodesSayWhetherTheDatabaseIsDamagedATableRefusedOrTheReadingBrokenOff) {
    // The extended SQLite codes show that the low byte decides: 267 is 256 + 11 and counts as
    // damage, 522 is 512 + 10 and breaks the reading off like 10. Empty codes cover errors that
    // come without one.
    const struct {
        Kind kind;
        const char* code;
        ReadFailure failure;
    } cases[] = {
        {Kind::kSqlite, "11", ReadFailure::kDamaged},       // SQLITE_CORRUPT
        {Kind::kSqlite, "267", ReadFailure::kDamaged},      // SQLITE_CORRUPT_VTAB
        {Kind::kSqlite, "26", ReadFailure::kDamaged},       // SQLITE_NOTADB
        {Kind::kSqlite, "1", ReadFailure::kTableRefused},   // no such module, say
        {Kind::kSqlite, "23", ReadFailure::kTableRefused},  // SQLITE_AUTH
        {Kind::kSqlite, "10", ReadFailure::kBrokenOff},     // SQLITE_IOERR
        {Kind::kSqlite, "522", ReadFailure::kBrokenOff},    // SQLITE_IOERR_SHORT_READ
        {Kind::kSqlite, "7", ReadFailure::kBrokenOff},      // SQLITE_NOMEM
        {Kind::kSqlite, "", ReadFailure::kBrokenOff},
        {Kind::kSqlite, "XX001", ReadFailure::kBrokenOff},
        {Kind::kPostgres, "XX001", ReadFailure::kDamaged},  // data_corrupted
        {Kind::kPostgres, "XX002", ReadFailure::kDamaged},  // index_corrupted
        {Kind::kPostgres, "42501", ReadFailure::kTableRefused},
        {Kind::kPostgres, "42P01", ReadFailure::kTableRefused},
        {Kind::kPostgres, "57P01", ReadFailure::kBrokenOff},  // the server shut the session
        {Kind::kPostgres, "08006", ReadFailure::kBrokenOff},
        {Kind::kPostgres, "", ReadFailure::kBrokenOff},
        {Kind::kPostgres, "11", ReadFailure::kBrokenOff},
    };
    for (const auto& c : cases) {
        // All cases share one expectation, so the trace names the failing one. It needs the
        // database as well as the code, since some codes appear for both.
        SCOPED_TRACE(std::string(c.kind == Kind::kSqlite ? "SQLite " : "PostgreSQL ") + c.code);
        EXPECT_EQ(ClassifyReadFailure(c.kind, c.code), c.failure);
    }
}

TEST(ReadProblemTest, DriverTextsComeInOneLineWithoutTheirDecorations) {
    // Both decorations at once: the double blank after the colon is joined before the prefix is
    // compared, and the line break before the code becomes a blank that goes with the note.
    EXPECT_EQ(
        velmora::CleanDriverText("ERROR:  permission denied for table locked\n(42501)", "42501"),
        "permission denied for table locked");
    // With an empty code no note is looked for. The inner line break turns into a blank, the last
    // one into nothing.
    EXPECT_EQ(velmora::CleanDriverText("FATAL:  terminating connection\nbecause of\n", ""),
              "terminating connection because of");
    EXPECT_EQ(velmora::CleanDriverText("database disk image is malformed", "11"),
              "database disk image is malformed");
    // Only the code's own note is taken off.
    EXPECT_EQ(velmora::CleanDriverText("value (42)", "11"), "value (42)");
}

TEST(ReadProblemTest, TheFirstDamageQuickCheckFoundIsTheReason) {
    // The line feed after "ok" must not count as a further line with a problem in it.
    EXPECT_EQ(velmora::FirstCheckProblem("ok\n"), "");
    EXPECT_EQ(velmora::FirstCheckProblem(
                  "*** in database main ***\nOn tree page 3 cell 147: Rowid 10082 out of order\n"
                  "Page 9 is never used\n"),
              "On tree page 3 cell 147: Rowid 10082 out of order");
    // Rows that break a constraint are readable: no damage.
    EXPECT_EQ(velmora::FirstCheckProblem("*** in database main ***\nNULL value in t.c\n"
                                         "CHECK constraint failed in t\n"),
              "");
    // A constraint line is passed over without ending the search, so damage reported after it is
    // still found.
    EXPECT_EQ(velmora::FirstCheckProblem("NULL value in t.c\nPage 4 is never used\n"),
              "Page 4 is never used");
    // Without a line feed the whole text is one line, which is cut to 300 bytes.
    EXPECT_EQ(velmora::FirstCheckProblem(std::string(1000, 'x')).size(), 300u);
}

// Covers the wording on both sides of each choice: file or server, no row, one row or several, and
// one table or more.
TEST(ReadProblemTest, TextsNameTheDamageTheRowsReadAndTheTablesLeftOut) {
    EXPECT_EQ(velmora::DamagedDatabaseText(Kind::kSqlite, "file is not a database"),
              "The database file is damaged: file is not a database");
    EXPECT_EQ(velmora::DamagedDatabaseText(Kind::kPostgres, "invalid page in block 0"),
              "The database is damaged: invalid page in block 0");
    EXPECT_EQ(velmora::RowsReadText(0), "no row read");
    EXPECT_EQ(velmora::RowsReadText(1), "1 row read");
    EXPECT_EQ(velmora::RowsReadText(10082), "10,082 rows read");
    EXPECT_EQ(velmora::TablesLeftOutText(1, "locked", "permission denied for table locked"),
              "Done, without the table locked, which cannot be read: permission denied for "
              "table locked");
    // The count gets its thousands separator, and a reason with a colon of its own passes through
    // unchanged.
    EXPECT_EQ(velmora::TablesLeftOutText(1200, "z", "no such module: zipfile"),
              "Done, without 1,200 tables that cannot be read; the first, z: no such module: "
              "zipfile");
}

}  // namespace
