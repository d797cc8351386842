// Pieces of the plexor program that take no decision of the logic's but need no Qt either:
// the command line, the browser status codes of network failures, and the command texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plexor/browserstatuscode.h"
#include "plexor/cplxcommandlineinfo.h"
#include "plexor/plxcommandtext.h"

namespace {

using Info = CplxCommandLineInfo;

TEST(CommandLineTest, Table) {
    struct Case {
        std::vector<const char*> arguments;
        Info::ShellCommand command;
        const char* fileName;
        bool embedded;
        bool automated;
    };
    const Case cases[] = {
        {{}, Info::FileNew, "", false, false},
        {{"/L"}, Info::FileNew, "", false, false},
        {{"-Log", "notes.txt"}, Info::FileOpen, "notes.txt", false, false},
        {{"a.txt", "b.txt"}, Info::FileOpen, "a.txt", false, false},
        {{"/Register"}, Info::AppRegister, "", false, false},
        {{"-regserver"}, Info::AppRegister, "", false, false},
        {{"/UNREGISTER"}, Info::AppUnregister, "", false, false},
        {{"/UnregServer", "x.txt"}, Info::AppUnregister, "x.txt", false, false},
        {{"/Embedding"}, Info::FileNew, "", true, false},
        {{"-automation"}, Info::FileNew, "", false, true},
        {{"/Registered"}, Info::FileNew, "", false, false},
        {{"Register"}, Info::FileOpen, "Register", false, false},
        // An absolute path is no switch, though it begins with "/": the collection to open.
        {{"/L", "/media/cd/harbour/data"}, Info::FileOpen, "/media/cd/harbour/data", false, false},
        {{"/lib/harbour/data/"}, Info::FileOpen, "/lib/harbour/data/", false, false},
        {{"file:///media/cd/data/a.htm"},
         Info::FileOpen,
         "file:///media/cd/data/a.htm",
         false,
         false},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"plexor"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const Info info = Info::Parse(static_cast<int>(argv.size()), argv.data());
        const std::string trace = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(info.shellCommand, c.command) << trace;
        EXPECT_EQ(info.fileName, c.fileName) << trace;
        EXPECT_EQ(info.runEmbedded, c.embedded) << trace;
        EXPECT_EQ(info.runAutomated, c.automated) << trace;
    }
}

TEST(BrowserStatusCodeTest, NetworkErrors) {
    const std::pair<int, uint32_t> cases[] = {
        {-105, 0x800C0005},  // name not resolved: host not found
        {-137, 0x800C0005},  // name resolution failed
        {-102, 0x800C0004},  // connection refused
        {-106, 0x800C0004},  // internet disconnected
        {-118, 0x800C000B},  // connection timed out
        {-7, 0x800C000B},    // timed out
        {-6, 0x800C0006},    // file not found
        {-300, 0x800C0002},  // invalid URL
        {-302, 0x800C000D},  // unknown URL scheme
        {-324, 0x800C0007},  // empty response
        {-310, 0x800C0014},  // too many redirects
        {-202, 0x800C000E},  // certificate authority invalid
        {-312, 0x800C000C},  // unsafe port: a request the engine will not make
        {-2, 0x800C0008},    // any other failure
    };
    for (const auto& [error, status] : cases)
        EXPECT_EQ(BrowserStatusForNetworkError(error), status) << error;
    for (int error : {-3, -20, -27})
        EXPECT_TRUE(IsAbortedNavigation(error)) << error;
    for (int error : {-2, -6, -102, -105})
        EXPECT_FALSE(IsAbortedNavigation(error)) << error;
}

// The names the web engine's own error pages show lead to the same status codes.
TEST(BrowserStatusCodeTest, NetworkErrorNames) {
    const std::pair<const char*, int> cases[] = {
        {"ERR_CONNECTION_REFUSED", -102},
        {"ERR_NAME_NOT_RESOLVED", -105},
        {"ERR_FILE_NOT_FOUND", -6},
        {"ERR_UNSAFE_PORT", -312},
        {"ERR_ABORTED", -3},
        {"ERR_BLOCKED_BY_CLIENT", -20},
        {"ERR_CERT_AUTHORITY_INVALID", -200},
        {"ERR_SOMETHING_NEW", -2},
        {"CONNECTION_REFUSED", -2},  // not an error page's name
        {"err_connection_refused", -2},
        {"", -2},
    };
    for (const auto& [name, error] : cases)
        EXPECT_EQ(NetworkErrorForName(name), error) << name;
    EXPECT_EQ(BrowserStatusForNetworkError(NetworkErrorForName("ERR_CERT_DATE_INVALID")),
              0x800C000Eu);
}

// Every command has one row, found again by its command, and no two commands share a key.
TEST(PlxCommandTextTest, RowsAndKeysAreUnique) {
    std::set<int> commands;
    std::set<std::string> keys;
    for (const PlxCommandText& row : PlxCommandText::All()) {
        SCOPED_TRACE(row.text);
        EXPECT_TRUE(commands.insert(static_cast<int>(row.command)).second) << "row twice";
        EXPECT_EQ(PlxCommandText::Find(row.command), &row);
        std::string list = row.keys;
        for (size_t start = 0; !list.empty() && start <= list.size();) {
            size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            const std::string key = list.substr(start, end - start);
            EXPECT_FALSE(key.empty()) << "empty key in \"" << row.keys << "\"";
            EXPECT_TRUE(keys.insert(key).second) << key << " belongs to two commands";
            start = end + 1;
        }
    }
    EXPECT_FALSE(commands.empty());
    EXPECT_EQ(PlxCommandText::Find(static_cast<PlxCommand>(1)), nullptr);
}

}  // namespace
