/*
 * Drives PostgreSQL's own command-line programs through runProgram to make a throwaway cluster and
 * send SQL to it. Start finds the programs, lays out the temporary folder, then runs initdb and
 * pg_ctl; the paths and port it stores are what Psql and Stop work from, so queries need a Start
 * that succeeded. Errors travel as strings, with empty meaning success. Under root, initdb and
 * pg_ctl go through runuser, while psql runs as the caller.
 */
#include "testsupport/postgresserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "testsupport/runprogram.h"
#include "testsupport/tempfolder.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMissingMessage =
    "PostgreSQL is not installed (initdb, pg_ctl and psql were looked for on PATH and in "
    "/usr/lib/postgresql/*/bin): install the Debian package postgresql";

// The folder holding initdb, pg_ctl and psql, or empty.
std::string FindBinFolder() {
    auto holdsAll = [](const fs::path& folder) {
        for (const char* program : {"initdb", "pg_ctl", "psql"}) {
            if (::access((folder / program).c_str(), X_OK) != 0)
                return false;
        }
        return true;
    };
    // PATH goes first, and the first folder holding the three programs together wins; one with
    // psql alone is passed over.
    if (const char* path = std::getenv("PATH")) {
        std::stringstream folders(path);
        std::string folder;
        while (std::getline(folders, folder, ':')) {
            if (!folder.empty() && holdsAll(folder))
                return folder;
        }
    }
    std::vector<std::pair<int, fs::path>> versions;
    std::error_code error;
    // With the error_code, a missing /usr/lib/postgresql gives no entries instead of an exception,
    // and the result is then empty.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string name = entry.path().filename().string();
        // The version is compared as a number: "9.6" becomes 9 and ranks below 16, whereas as text
        // it would sort above "16".
        if (holdsAll(entry.path() / "bin"))
            versions.emplace_back(std::atoi(name.c_str()), entry.path() / "bin");
    }
    if (versions.empty())
        return {};
    return std::max_element(versions.begin(), versions.end())->second.string();
}

// A TCP port no one listens on now; the server only uses it to name its socket.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    // The port stays 0 here, which asks the kernel to pick a free one; getsockname then reads back
    // its choice. A failure leaves 0, which Start reports as an error.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Hands `folder` and everything in it to `uid`.
bool ChownTree(const fs::path& folder, uid_t uid, gid_t gid) {
    // The recursive iterator below does not visit the top folder itself, so it is handed over
    // separately.
    if (::chown(folder.c_str(), uid, gid) != 0)
        return false;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        // lchown changes a symbolic link itself, not the file it points to, which may lie outside
        // the folder.
        if (::lchown(entry.path().c_str(), uid, gid) != 0)
            return false;
    }
    return !error;
}

std::string Failure(const std::string& what, const ProgramResult& result) {
    return what + " failed (exit " + std::to_string(result.exitCode) +
           (result.timedOut ? ", timed out" : "") + "): " + result.errors + result.output;
}

}  // namespace

// Defined here, like the destructor, because the header only declares TempFolder and unique_ptr
// needs the full type to delete it.
PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer() {
    Stop();
}

std::string PostgresServer::RunAsServerUser(const std::string& program,
                                            const std::string& arguments) {
    ProgramRun run;
    std::string command = binFolder_ + "/" + program;
    // sh takes the word after the script as $0, so the program's path needs no quoting. The
    // arguments become part of the script and are split by the shell, so callers must quote paths
    // in them.
    run.arguments = {"-c", "exec \"$0\" " + arguments, command};
    run.timeout = std::chrono::minutes(2);
    std::string shell = "/bin/sh";
    if (::geteuid() == 0) {
        // runuser -u postgres -- /bin/sh -c '...' program
        run.arguments.insert(run.arguments.begin(), {"-u", "postgres", "--", "/bin/sh"});
        shell = "runuser";
    }
    const ProgramResult result = runProgram(shell, run);
    if (result.exitCode != 0)
        return Failure(program, result);
    return {};
}

std::string PostgresServer::Start() {
    binFolder_ = FindBinFolder();
    if (binFolder_.empty())
        return kMissingMessage;
    folder_ = std::make_unique<TempFolder>("tolvenix-postgres");
    dataFolder_ = (folder_->path() / "data").string();
    socketFolder_ = (folder_->path() / "socket").string();
    logFile_ = (folder_->path() / "server.log").string();
    // Made before ChownTree runs, so that it changes hands too; the data folder is left for initdb
    // to create.
    fs::create_directories(socketFolder_);
    port_ = FreePort();
    if (port_ == 0)
        return "no free port for the PostgreSQL server";
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (user == nullptr)
            return "running as root, and there is no system user \"postgres\" to run the "
                   "PostgreSQL server as (the Debian package postgresql makes it)";
        if (!ChownTree(folder_->path(), user->pw_uid, user->pw_gid))
            return "cannot hand " + folder_->string() + " to the user postgres";
    }
    // Trust authentication is what lets psql connect without a password, and --no-sync saves
    // flushing a cluster that is soon deleted.
    std::string error = RunAsServerUser(
        "initdb", "-D '" + dataFolder_ + "' -U " + kUser +
                      " --auth=trust --encoding=UTF8 --no-locale --no-sync --no-instructions");
    if (!error.empty())
        return error;
    // The -l option matters beyond the log: without it the server would inherit the output pipes
    // and hold them open, and runProgram would wait until its time-out. The 60 seconds of -t stay
    // below the two minutes of RunAsServerUser, so pg_ctl gets to report a slow start itself.
    error =
        RunAsServerUser("pg_ctl", "-D '" + dataFolder_ + "' -l '" + logFile_ +
                                      "' -w -t 60 -o \"-k '" + socketFolder_ + "' -p " +
                                      std::to_string(port_) + " -c listen_addresses=''\" start");
    if (!error.empty())
        return error + "\nserver log:\n" + readFile(logFile_);
    running_ = true;
    return {};
}

// The server is stopped before its folder is removed. Immediate mode skips the orderly shutdown,
// as the data is thrown away anyway. After a failed Start, running_ is false and just the folder
// goes.
void PostgresServer::Stop() {
    if (running_)
        RunAsServerUser("pg_ctl", "-D '" + dataFolder_ + "' -m immediate -w stop");
    running_ = false;
    folder_.reset();
}

// `what` is -c for a statement or -f for a file. ON_ERROR_STOP makes a failing statement in a file
// end psql with an error instead of going on to the next. -X ignores the user's psqlrc, which
// could change the output. `output` is filled on failure too.
std::string PostgresServer::Psql(const std::string& database, const std::string& what,
                                 const std::string& argument, std::string& output) {
    ProgramRun run;
    run.arguments = {"-X", "-q",
                     "-A", "-t",
                     "-v", "ON_ERROR_STOP=1",
                     "-h", socketFolder_,
                     "-p", std::to_string(port_),
                     "-U", kUser,
                     "-d", database,
                     what, argument};
    run.timeout = std::chrono::minutes(2);
    const ProgramResult result = runProgram(binFolder_ + "/psql", run);
    output = result.output;
    if (result.exitCode != 0)
        return Failure("psql " + what + " " + argument, result);
    return {};
}

std::string PostgresServer::CreateDatabase(const std::string& database) {
    std::string output;
    // Connects to the database "postgres", which initdb makes, because the new one does not exist
    // yet. The double quotes keep capitals in the name.
    return Psql("postgres", "-c", "CREATE DATABASE \"" + database + "\"", output);
}

std::string PostgresServer::RunSqlFile(const std::string& database, const std::string& file) {
    std::string output;
    return Psql(database, "-f", file, output);
}

std::string PostgresServer::Query(const std::string& database, const std::string& sql,
                                  std::string& error) {
    std::string output;
    // Overwritten on success as well, with an empty string; callers need it to tell a failure from
    // a query without rows.
    error = Psql(database, "-c", sql, output);
    return output;
}

}  // namespace testsupport
