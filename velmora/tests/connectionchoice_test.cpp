// The line that names a chosen database never holds its password; a prompt that opened nothing
// is told apart from a database that could not be opened.
#include "velmora/connectionchoice.h"

#include <gtest/gtest.h>

namespace {

using velmora::ConnectionChoice;

TEST(ConnectionChoiceTest, DescriptionNamesTheDatabaseWithoutThePassword) {
    ConnectionChoice sqlite;
    sqlite.sqliteFile = "/data/sample.db";
    EXPECT_EQ(sqlite.Description(), "SQLite file /data/sample.db");

    ConnectionChoice server;
    server.kind = ConnectionChoice::Kind::kPostgres;
    server.host = "/tmp/socket";
    server.port = 5433;
    server.database = "sample";
    server.user = "tolvenix";
    server.password = "secret-word";
    EXPECT_EQ(server.Description(),
              "PostgreSQL database sample on /tmp/socket port 5433 as tolvenix");
    EXPECT_EQ(server.Description().find("secret"), std::string::npos);
}

TEST(ConnectionChoiceTest, NoDatabaseSaysWhyAndThatTheIndexIsUnchanged) {
    EXPECT_EQ(velmora::NoDatabaseStatusText(""), "No database was chosen; the index is unchanged.");
    EXPECT_EQ(velmora::NoDatabaseStatusText("SQLite file /x.db cannot be opened: no such file"),
              "SQLite file /x.db cannot be opened: no such file; the index is unchanged.");
}

}  // namespace
