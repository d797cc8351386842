// Pieces of the plexor program that need no window: the command line, the browser status
// codes of network failures, and the mapping between http://localhost and the local server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrl>
#include <string>
#include <vector>

#include "plexor/app/browserstatuscode.h"
#include "plexor/app/cplxcommandlineinfo.h"
#include "plexor/app/cplxrequestinterceptor.h"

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

TEST(RequestInterceptorTest, LocalhostAndServerAddresses) {
    const CPlxRequestInterceptor addresses("127.0.0.1:40123", "secret");
    ASSERT_TRUE(addresses.IsActive());
    const std::pair<const char*, const char*> toServer[] = {
        {"http://localhost/a/b.html?x=1#f", "http://127.0.0.1:40123/a/b.html?x=1#f"},
        {"http://localhost", "http://127.0.0.1:40123"},
        {"http://localhost:80/", "http://127.0.0.1:40123/"},
        {"http://LOCALHOST/x.html", "http://127.0.0.1:40123/x.html"},
        {"http://localhost:8080/", "http://localhost:8080/"},
        {"https://localhost/", "https://localhost/"},
        {"http://localhost.example/", "http://localhost.example/"},
        {"file:///tmp/x.html", "file:///tmp/x.html"},
    };
    for (const auto& [url, server] : toServer)
        EXPECT_EQ(addresses.ToServerUrl(QUrl(url)), QUrl(server)) << url;

    const std::pair<const char*, const char*> toLocal[] = {
        {"http://127.0.0.1:40123/a.html?q=1", "http://localhost/a.html?q=1"},
        {"http://127.0.0.1:40124/a.html", "http://127.0.0.1:40124/a.html"},
        {"http://127.0.0.1/a.html", "http://127.0.0.1/a.html"},
        {"https://127.0.0.1:40123/a.html", "https://127.0.0.1:40123/a.html"},
    };
    for (const auto& [url, local] : toLocal)
        EXPECT_EQ(addresses.ToLocalUrl(QUrl(url)), QUrl(local)) << url;
    EXPECT_EQ(addresses.ToLocalText("127.0.0.1:40123/a.html"), "localhost/a.html");

    // Without a port the server did not start: nothing is redirected.
    const CPlxRequestInterceptor stopped("localhost", "");
    EXPECT_FALSE(stopped.IsActive());
    EXPECT_EQ(stopped.ToServerUrl(QUrl("http://localhost/a")), QUrl("http://localhost/a"));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
