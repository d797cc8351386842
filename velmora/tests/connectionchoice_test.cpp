// The line that names a chosen database never holds its password.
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

}  // namespace
