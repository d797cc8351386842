// Making an SQLite database file for velmora's tests with the sqlite3 program.
#pragma once

#include <filesystem>
#include <string>

#include "testsupport/runprogram.h"

namespace velmoratest {

// Makes `file` from SQL statements (stopping at the first that fails); empty or sqlite3's
// message.
inline std::string MakeSqliteFile(const std::filesystem::path& file, const std::string& sql) {
    testsupport::ProgramRun run;
    run.arguments = {"-bail", file.string()};
    run.input = sql;
    const testsupport::ProgramResult result = testsupport::runProgram("sqlite3", run);
    return result.exitCode == 0 ? std::string() : "sqlite3: " + result.errors;
}

}  // namespace velmoratest
