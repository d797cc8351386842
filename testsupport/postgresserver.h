// A real PostgreSQL server for one test program: a new cluster in a temporary folder, listening
// only on a socket in that folder under a port number of its own, with a superuser "tolvenix"
// that needs no password. The server programs (initdb, pg_ctl, postgres, psql) are looked for
// on PATH, then in the newest /usr/lib/postgresql/<version>/bin. PostgreSQL refuses to run as
// root, so a test running as root runs the server as the system user "postgres" (through
// runuser), with the folder handed to that user; any other user runs it directly. The
// destructor stops the server and removes the folder.
#pragma once

#include <memory>
#include <string>

namespace testsupport {

class TempFolder;

class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Makes the cluster and starts the server. Empty on success, else what went wrong, ready to
    // be a test's failure message (it names the package to install when PostgreSQL is missing).
    std::string Start();
    bool Running() const { return running_; }

    // Where clients connect: the socket folder as the host, the port, the user.
    const std::string& SocketFolder() const { return socketFolder_; }
    int Port() const { return port_; }
    static constexpr const char* kUser = "tolvenix";

    // Each runs psql against `database`; empty on success, else psql's message.
    std::string CreateDatabase(const std::string& database);
    std::string RunSqlFile(const std::string& database, const std::string& file);
    // The rows of `sql`, one line per row, columns separated by "|"; `error` gets psql's message.
    std::string Query(const std::string& database, const std::string& sql, std::string& error);

private:
    std::string Psql(const std::string& database, const std::string& what,
                     const std::string& argument, std::string& output);
    std::string RunAsServerUser(const std::string& program, const std::string& arguments);
    void Stop();

    std::unique_ptr<TempFolder> folder_;
    std::string binFolder_;
    std::string dataFolder_;
    std::string socketFolder_;
    std::string logFile_;
    int port_ = 0;
    bool running_ = false;
};

}  // namespace testsupport
