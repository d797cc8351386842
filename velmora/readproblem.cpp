/*
 * Sorts database errors into three kinds of read failure and words them for the index dialog. The
 * error's code alone decides the kind; its text can be reduced to one plain line. The result of
 * SQLite's own check is scanned line by line for the first real damage, and the remaining
 * functions put such reasons and counts into sentences. The functions share no state, so they can
 * be called in any order.
 */
#include "velmora/readproblem.h"

#include <cstdlib>
#include <string_view>

#include "platform/asciitext.h"
#include "samplekit/demotext.h"

namespace velmora {

namespace {

// SQLite's primary result code of `code` (its low byte), or -1 when it is no number.
int SqlitePrimaryCode(const std::string& code) {
    // At most nine digits keep the number within an int (999999999 is below 2147483647); atoi has
    // no defined result for a number that does not fit.
    if (code.empty() || code.size() > 9 || !platform::ascii::isAll(code, platform::ascii::isDigit))
        return -1;
    // An extended code carries its primary code in the low byte: 267 is 256 + 11 and gives 11.
    return std::atoi(code.c_str()) & 0xFF;
}

}  // namespace

ReadFailure ClassifyReadFailure(ConnectionChoice::Kind kind, const std::string& code) {
    if (kind == ConnectionChoice::Kind::kSqlite) {
        switch (SqlitePrimaryCode(code)) {
            case 11:  // SQLITE_CORRUPT
            case 26:  // SQLITE_NOTADB
                return ReadFailure::kDamaged;
            case 1:   // SQLITE_ERROR
            case 3:   // SQLITE_PERM
            case 23:  // SQLITE_AUTH
                return ReadFailure::kTableRefused;
            default:
                return ReadFailure::kBrokenOff;
        }
    }
    // Every SQLite path has returned above, so only PostgreSQL's codes are compared from here on.
    if (code == "XX001" || code == "XX002")
        return ReadFailure::kDamaged;
    if (code.size() == 5 && code.compare(0, 2, "42") == 0)
        return ReadFailure::kTableRefused;
    return ReadFailure::kBrokenOff;
}

std::string CleanDriverText(const std::string& text, const std::string& code) {
    std::string clean;
    bool space = false;
    for (char c : text) {
        if (platform::ascii::isCSpace(c)) {
            // A run of blanks is only remembered here and written as one blank before the next
            // other character. Blanks at the start and the end therefore disappear, and line
            // breaks become single blanks.
            space = !clean.empty();
            continue;
        }
        if (space)
            clean += ' ';
        space = false;
        clean += c;
    }
    if (!code.empty()) {
        const std::string codeNote = "(" + code + ")";
        // The note counts only at the very end of the text. The blank left in front of it, often a
        // former line break, goes with it.
        if (clean.size() >= codeNote.size() &&
            clean.compare(clean.size() - codeNote.size(), codeNote.size(), codeNote) == 0) {
            clean.resize(clean.size() - codeNote.size());
            while (!clean.empty() && clean.back() == ' ')
                clean.pop_back();
        }
    }
    // Blanks are already joined, so "ERROR:  x" with two blanks matches a prefix that has one.
    for (const char* severity : {"ERROR: ", "FATAL: "}) {
        if (clean.rfind(severity, 0) == 0) {
            clean.erase(0, std::string(severity).size());
            break;
        }
    }
    return clean;
}

std::string FirstCheckProblem(const std::string& checkResult) {
    std::size_t start = 0;
    while (start < checkResult.size()) {
        std::size_t end = checkResult.find('\n', start);
        if (end == std::string::npos)
            end = checkResult.size();
        const std::string_view line = platform::ascii::trim(
            std::string_view(checkResult).substr(start, end - start), platform::ascii::isCSpace);
        // Moves on before the checks below, as a skipped line would otherwise be read again
        // without end.
        start = end + 1;
        // "*** in database main ***" names where the problems below it lie.
        if (line.empty() || line == "ok" || line.rfind("*** ", 0) == 0 ||
            line.rfind("NULL value in ", 0) == 0 || line.rfind("CHECK constraint failed", 0) == 0)
            continue;
        return std::string(line.substr(0, 300));
    }
    return {};
}

std::string DamagedDatabaseText(ConnectionChoice::Kind kind, const std::string& driverText) {
    return std::string(kind == ConnectionChoice::Kind::kSqlite ? "The database file is damaged: "
                                                               : "The database is damaged: ") +
           driverText;
}

std::string RowsReadText(long long rows) {
    if (rows <= 0)
        return "no row read";
    return samplekit::GroupedCount(rows) + (rows == 1 ? " row read" : " rows read");
}

std::string TablesLeftOutText(long long count, const std::string& firstTable,
                              const std::string& firstReason) {
    if (count == 1)
        return "Done, without the table " + firstTable + ", which cannot be read: " + firstReason;
    return "Done, without " + samplekit::GroupedCount(count) +
           " tables that cannot be read; the first, " + firstTable + ": " + firstReason;
}

}  // namespace velmora
