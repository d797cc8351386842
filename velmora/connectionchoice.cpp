/*
 * Builds the texts about a chosen database and the index prompt from the values handed in; nothing
 * here opens a connection or keeps state.
 */
#include "velmora/connectionchoice.h"

#include "samplekit/indexrunguard.h"

namespace velmora {

std::string ConnectionChoice::Description() const {
    if (kind == Kind::kSqlite)
        return "SQLite file " + sqliteFile;
    // An empty host reads as "the local server", so the line has no gap between "on" and "port".
    std::string text = "PostgreSQL database " + database + " on " +
                       (host.empty() ? std::string("the local server") : host) + " port " +
                       std::to_string(port);
    if (!user.empty())
        text += " as " + user;
    return text;
}

std::string IndexHelpText() {
    return "ADO Database Indexing Demo\r\n\r\n"
           "- Enter a location for the index to be built.\r\n"
           "- When you click Index, you will be prompted for the database to index.";
}

std::string NoDatabaseStatusText(const std::string& openError) {
    return samplekit::IndexUnchangedText(openError.empty() ? "No database was chosen" : openError);
}

}  // namespace velmora
