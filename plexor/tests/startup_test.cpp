// Start-up and shutdown: the local server, VIRTUAL_BASE, the diagnostics switch and
// EnableDiagnostics with a real diagnostic log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/ddebuglog.h"
#include "platform/debugchannel.h"
#include "platform/tests/fakejournal.h"
#include "plexor/cplxviewcontroller.h"
#include "plexor/diagnosticsswitch.h"
#include "plexortestsupport.h"

using namespace common;

namespace plexortest {
namespace {

// One HTTP/1.1 request to 127.0.0.1:`port` with the server's secret (and `body`, when not
// empty, with its length); the whole reply.
std::string httpRequest(int port, const std::string& method, const std::string& target,
                        const std::string& body = std::string()) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Stays empty when the connection fails, so a caller's check of the status line fails on an
    // empty text.
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // "Connection: close" makes the server close the connection after its reply, which is what
        // ends the receive loop below. plxRequestSecret() is null once the server has stopped, so
        // a request needs a browser whose server is running.
        std::string request =
            method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
            "\r\n" PLX_SECRET_HEADER ": " + plxRequestSecret() + "\r\nConnection: close\r\n";
        if (!body.empty())
            request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        // The empty line ends the header. MSG_NOSIGNAL makes a send to a closed connection return
        // an error; without it SIGPIPE would end the whole test program.
        request += "\r\n" + body;
        // A refused body may be cut off by the server; the reply still comes.
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t count;
        // A reply may come in several pieces. recv returns 0 when the server closes the connection
        // and a negative number on an error, and both end the loop.
        while ((count = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return reply;
}

std::string httpGet(int port, const std::string& target) {
    return httpRequest(port, "GET", target);
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Tests that call makeBrowser work with the fake server, which records what the browser asks of
// it. Tests that build a CLocalBrowser from realEnvironment() get a real server on a loopback port
// and talk to it with httpRequest.
class StartupTest : public CollectionTest {
protected:
    // The real system with the real local server, for this collection.
    LocalBrowserEnvironment realEnvironment() const {
        LocalBrowserEnvironment env = LocalBrowserEnvironment::System();
        // The data folder follows from the program's folder, so a program name inside data_ makes
        // the real server serve this test's files.
        env.programFileName = (data_ / "plexor").string();
        return env;
    }

    // The port of the real server `browser` started; 0 when it did not start.
    static int serverPort(const CLocalBrowser& browser) {
        const std::string address = browser.ServerAddress();
        if (address.rfind("127.0.0.1:", 0) != 0)
            return 0;
        return std::atoi(address.substr(address.find(':') + 1).c_str());
    }
};

TEST_F(StartupTest, ServerStartsWithTheDataFolderAndStopsOnce) {
    ::unsetenv("VIRTUAL_BASE");
    // VIRTUAL_BASE was removed just before, so the value checked below must have been set while
    // the browser was made.
    CLocalBrowser& browser = makeBrowser();
    FakeServer& server = fakeServer();
    EXPECT_EQ(server.starts, 1);
    EXPECT_EQ(server.rootFolder, data_.string());
    EXPECT_EQ(server.defaultDocuments,
              (std::vector<std::string>{"default.htm", "default.html", "index.htm", "index.html"}));
    EXPECT_EQ(server.scheme, "http://");
    EXPECT_EQ(server.hostIn, "localhost");
    EXPECT_TRUE(browser.ServerStarted());
    EXPECT_EQ(browser.ServerAddress(), "127.0.0.1:40123");
    ASSERT_NE(::getenv("VIRTUAL_BASE"), nullptr);
    EXPECT_EQ(std::string(::getenv("VIRTUAL_BASE")), data_.string());

    // The constructor has already started the server, so a second start must leave the count at 1.
    browser.StartPlx();
    EXPECT_EQ(server.starts, 1);

    browser.EndPlx();
    EXPECT_EQ(server.ends, 1);
    EXPECT_TRUE(server.endFieldsCleared);
    EXPECT_EQ(server.endScheme, "http://");
    EXPECT_EQ(server.endHost, "localhost");
    EXPECT_FALSE(browser.ServerStarted());
    // Neither a second EndPlx nor the destructor may stop the server again, so the count of ends
    // stays at 1.
    browser.EndPlx();
    browser_.reset();
    EXPECT_EQ(server.ends, 1);
}

TEST_F(StartupTest, DestructionStopsARunningServer) {
    // With no host reported by the server, the address falls back to "localhost" without a port.
    // This has to be set before makeBrowser, because the server starts during construction.
    fakeServer().reportedHost.clear();
    makeBrowser();
    EXPECT_EQ(browser_->ServerAddress(), "localhost");
    browser_.reset();
    // EndPlx was never called here, so this one end comes from the destructor.
    EXPECT_EQ(fakeServer().ends, 1);
}

TEST_F(StartupTest, RealServerAnswersFromTheDataFolder) {
    writeText(data_ / "docs" / "index.htm", "<p>collection page</p>");
    {
        CLocalBrowser browser(realEnvironment());
        const int port = serverPort(browser);
        ASSERT_GT(port, 0) << browser.ServerAddress();
        // The request names a folder, and the server answers with the index.htm in it, one of the
        // default documents.
        const std::string reply = httpGet(port, "/docs/");
        // rfind with position 0 can match only at the beginning, so this checks what the reply
        // starts with.
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        EXPECT_NE(reply.find("<p>collection page</p>"), std::string::npos) << reply;
    }
    // The block above has destroyed the browser and so stopped its server, and the secret is gone
    // with it.
    EXPECT_EQ(plxRequestSecret(), nullptr);
}

// The settings file's MaxRequestBodyMB reaches the server before it starts; without it the
// server keeps its own limit (0).
TEST_F(StartupTest, RequestBodyLimitComesFromTheSettings) {
    // Megabytes become bytes by a shift of 20: 3 gives 3 << 20 = 3145728. A missing key and a 0
    // both pass 0 on.
    const struct {
        const char* setting;
        unsigned long long bytes;
    } cases[] = {{"", 0}, {"MaxRequestBodyMB=3\n", 3ull << 20}, {"MaxRequestBodyMB=0\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // A new record for each row, made before the browser starts the server, so that the
        // comparison below sees exactly one call with this row's limit.
        fakeServer() = FakeServer();
        writeSettings(c.setting);
        makeBrowser();
        EXPECT_EQ(fakeServer().maxRequestBodies, std::vector<unsigned long long>{c.bytes});
        // Ends this row's server while the record is still this row's; the next row starts with a
        // new one.
        browser_.reset();
    }
}

// With the real server a body over the limit is refused, and one at the limit reaches the
// program.
TEST_F(StartupTest, RealServerRefusesBodiesOverTheSetLimit) {
    writeSettings("MaxRequestBodyMB=1\n");
    // The script answers with the number of bytes on its standard input, so 1048576 in the reply
    // shows that the whole body reached the program.
    writeText(root_ / "cgi-bin" / "count",
              "#!/bin/sh\nprintf 'Content-Type: text/plain\\n\\n'\nwc -c\n");
    // owner_all includes the right to execute, which a script needs to be started by its own name.
    fs::permissions(root_ / "cgi-bin" / "count", fs::perms::owner_all);
    {
        CLocalBrowser browser(realEnvironment());
        const int port = serverPort(browser);
        ASSERT_GT(port, 0) << browser.ServerAddress();
        const std::string atLimit =
            httpRequest(port, "POST", "/cgi-bin/count", std::string(1 << 20, 'b'));
        EXPECT_EQ(atLimit.rfind("HTTP/1.1 200", 0), 0u) << atLimit.substr(0, 200);
        EXPECT_NE(atLimit.find("1048576"), std::string::npos) << atLimit.substr(0, 400);
        // One byte more, 1048577, is over the limit of 1 << 20 and gets status 413.
        const std::string over =
            httpRequest(port, "POST", "/cgi-bin/count", std::string((1 << 20) + 1, 'b'));
        EXPECT_EQ(over.rfind("HTTP/1.1 413", 0), 0u) << over.substr(0, 200);
    }
    // The limit is held outside the browser object and outlives it, so 0 gives the server its own
    // limit back for the tests that follow.
    plxSetMaxRequestBody(0);
}

// A switch is "/" or "-" followed directly by "l" or "L", and more letters may follow, as in
// "-lx". "--log" fails because its second character is a dash. An absolute path does not count
// although it begins with "/l", and the search goes on to a later "/L". The first argument is the
// program's name and is skipped, so "/L" alone gives false.
TEST(DiagnosticsSwitchTest, Table) {
    const struct {
        std::vector<const char*> arguments;
        bool on;
    } cases[] = {
        {{"plexor", "/l"}, true},
        {{"plexor", "-L"}, true},
        {{"plexor", "/Log"}, true},
        {{"plexor", "file.htm", "-lx"}, true},
        {{"plexor", "L"}, false},
        {{"plexor", "/x"}, false},
        {{"plexor", "-"}, false},
        {{"plexor", "--log"}, false},
        {{"plexor", "/lib/harbour/data"}, false},
        {{"plexor", "/local/harbour/data", "/L"}, true},
        {{"/L"}, false},
        {{"plexor"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HasDiagnosticsSwitch(static_cast<int>(c.arguments.size()), c.arguments.data()),
                  c.on)
            << c.arguments.back();
    }
}

TEST_F(StartupTest, EnableDiagnosticsWritesBannerSettingsAndListings) {
    // The settings file and the script are written before the browser is made, so that its
    // settings and both folder listings have something known to show.
    writeSettings("HomePage=start.htm\nMinimumIEVersion=7\n");
    writeText(root_ / "cgi-bin" / "search.cgi", "#!/bin/sh\n");
    CLocalBrowser& browser = makeBrowser();
    DDebugLog log("Tolvenix_plexor.log");
    std::vector<std::string> shown;
    browser.EnableDiagnostics(log, [&shown](const std::string& text) { shown.push_back(text); });

    const std::string logFile = (temp_ / "Tolvenix_plexor.log").string();
    EXPECT_TRUE(log.IsEnabled());
    EXPECT_EQ(log.FileName(), logFile);
    EXPECT_EQ(shown,
              std::vector<std::string>{"A diagnostic log will be created in: \n\n" + logFile});
    EXPECT_EQ(fakeServer().debugLogging, std::vector<int>{1});

    const std::string text = readText(logFile);
    // Versions appear in decimal and hexadecimal: the engine version 120 is 7 * 16 + 8, so 0x78.
    // Entries such as "\r\nLinux " stop before the text that depends on the machine.
    const std::vector<std::string> inOrder = {
        "PLEXOR 7.42 Build 7467 Jul 21 2007\r\n",
        "\r\nLinux ",
        "libQt6Core.so.6 ",
        "libc.so.6            ",
        "<IsLocalPdfHighlightSupported>\r\n",
        "<GetHighestAdobeVersion>\r\n",
        "Checking  HKEY_LOCAL_MACHINE\\Software\\Adobe\\Adobe Acrobat\r\n",
        "Settings file:          " + (data_ / "plexor.ini").string() + "\r\n",
        "Home page:              start.htm\r\n",
        "Minimum IE Version:     7 (0x7)\r\n",
        "   Installed:           120 (0x78)\r\n",
        "--- /ROOT/DATA FOLDER ---\r\n",
        "plexor.ini\r\n",
        "--- /ROOT/CGI-BIN FOLDER --- \r\n",
        "search.cgi\r\n",
        "--- / FOLDER --\r\n",
        "root\r\n",
        "Log name:  " + logFile + "\r\n",
    };
    // Each part is searched for from the end of the one before, which checks the order but allows
    // other lines in between.
    size_t at = 0;
    for (const std::string& part : inOrder) {
        const size_t found = text.find(part, at);
        // An assertion, because going on with npos would give the next search a meaningless start.
        ASSERT_NE(found, std::string::npos) << part << "\nin\n" << text;
        at = found + part.size();
    }

    // The server's request lines join the log.
    ASSERT_NE(fakeServer().logWriter, nullptr);
    // The test plays the server here and calls the writer that the browser handed over. The log is
    // still open when the file is read, so a line has to reach the file as soon as it is written.
    fakeServer().logWriter("GET /index.html 200");
    EXPECT_NE(readText(logFile).find("GET /index.html 200\r\n"), std::string::npos);

    // Once on, a second call writes no second banner and, without a window, shows nothing.
    browser.EnableDiagnostics(log, nullptr);
    const std::string again = readText(logFile);
    // The second call leaves out the banner but does write the log name again and turns the
    // server's logging on once more, hence two entries in debugLogging.
    EXPECT_EQ(countOf(again, "PLEXOR 7.42"), 1u);
    EXPECT_EQ(countOf(again, "Log name: "), 2u);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(fakeServer().debugLogging, (std::vector<int>{1, 1}));
}

// Once on, every line of the log also goes to the debugger channel: the systemd journal under
// the name "plexor", or standard error while TOLVENIX_DEBUG_OUTPUT is set.
TEST_F(StartupTest, EnableDiagnosticsCopiesTheLogToTheDebuggerChannel) {
    platformtest::FakeJournal journal;
    ASSERT_TRUE(journal.Listening()) << "no socket at " << journal.SocketPath();
    ::setenv("TOLVENIX_JOURNAL_SOCKET", journal.SocketPath().c_str(), 1);
    ::unsetenv("TOLVENIX_DEBUG_OUTPUT");
    LocalBrowserEnvironment withJournal = environment();
    // Puts the real journal function into the test environment, so that the lines travel to the
    // fake journal's socket. The browser is therefore made by hand from this environment and not
    // by makeBrowser.
    withJournal.sendDebugOutputToJournal = &platform::sendDebugOutputToJournal;
    browser_ = std::make_unique<CLocalBrowser>(withJournal);
    DDebugLog log("Tolvenix_plexor.log");
    browser_->EnableDiagnostics(log, nullptr);

    std::string messages;
    for (const std::string& entry : journal.Take()) {
        // Priority 7 is the debug level of syslog. Each log line arrives as an entry of its own,
        // and the message has no carriage return, unlike the line in the file.
        EXPECT_EQ(entry.rfind("PRIORITY=7\nSYSLOG_IDENTIFIER=plexor\n", 0), 0u) << entry;
        messages += entry.substr(entry.find("MESSAGE"));
    }
    const std::string logFile = (temp_ / "Tolvenix_plexor.log").string();
    EXPECT_NE(messages.find("MESSAGE=PLEXOR 7.42 Build 7467 Jul 21 2007\n"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("MESSAGE=--- /ROOT/DATA FOLDER ---\n"), std::string::npos);
    EXPECT_NE(messages.find("MESSAGE=Log name:  " + logFile + "\n"), std::string::npos);

    ::setenv("TOLVENIX_DEBUG_OUTPUT", "1", 1);
    // The variable is set after the log was enabled and still takes effect, so the channel is
    // chosen for each line as it is written.
    testing::internal::CaptureStderr();
    log.WriteLine("GET /index.html 200");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GET /index.html 200\r\n");
    // The loop above already took the earlier entries, so an empty result shows that this line
    // went to standard error and not to the journal as well.
    EXPECT_TRUE(journal.Take().empty());
    EXPECT_NE(readText(logFile).find("GET /index.html 200\r\n"), std::string::npos);

    ::unsetenv("TOLVENIX_DEBUG_OUTPUT");
    platform::sendDebugOutputToJournal("");
    ::unsetenv("TOLVENIX_JOURNAL_SOCKET");
}

// Without a private temporary folder the diagnostic log has no file, in the root folder or
// anywhere else: the message says why, and the lines still go to the debugger channel.
TEST_F(StartupTest, DiagnosticsWithoutAPrivateTemporaryFolderWriteNoFile) {
    ASSERT_FALSE(fs::exists("/Tolvenix_plexor.log"))
        << "/Tolvenix_plexor.log is there from before: remove it, so that this test can tell "
           "whether the log goes there";
    // TMPDIR then names a plain file, which cannot serve as a folder; this is where "Not a
    // directory" in the expected message comes from.
    writeText(base_ / "a-file", "x");
    ::setenv("TMPDIR", (base_ / "a-file").c_str(), 1);
    CLocalBrowser& browser = makeBrowser();
    std::vector<std::string> shown;
    std::string copied;
    {
        DDebugLog log("Tolvenix_plexor.log");
        ::setenv("TOLVENIX_DEBUG_OUTPUT", "1", 1);
        testing::internal::CaptureStderr();
        browser.EnableDiagnostics(log,
                                  [&shown](const std::string& text) { shown.push_back(text); });
        copied = testing::internal::GetCapturedStderr();
        ::unsetenv("TOLVENIX_DEBUG_OUTPUT");
        // Enabled and open are separate states: the log is on and passes its lines to the debugger
        // channel, but it has no file and so no file name.
        EXPECT_TRUE(log.IsEnabled());
        EXPECT_FALSE(log.IsOpen());
        EXPECT_EQ(log.FileName(), "");
    }
    // The answer is taken before the removal, so a file that was left there is both reported and
    // cleaned up. Removing a file that does not exist is no error.
    const bool leftAtTheRoot = fs::exists("/Tolvenix_plexor.log");
    fs::remove("/Tolvenix_plexor.log");
    EXPECT_FALSE(leftAtTheRoot);
    const std::string problem =
        "The diagnostic log Tolvenix_plexor.log is not written: there is no private temporary "
        "folder ($TMPDIR, else /tmp/tolvenix-<uid> of this user alone): Not a directory";
    // This text takes the place of the usual message that a log will be created.
    EXPECT_EQ(shown, std::vector<std::string>{problem});
    // The problem is also the first line on the channel, ahead of the banner, and appears there
    // once.
    EXPECT_EQ(copied.rfind(problem + "\n", 0), 0u) << copied;
    EXPECT_EQ(countOf(copied, problem), 1u);
    EXPECT_NE(copied.find("PLEXOR 7.42 Build 7467 Jul 21 2007\r\n"), std::string::npos) << copied;
    // With no file there is no name to report, so the closing "Log name:" line is left out.
    EXPECT_EQ(copied.find("Log name:"), std::string::npos) << copied;
}

TEST_F(StartupTest, DiagnosticsCommandWorksOnlyWhileTheLogIsOff) {
    CLocalBrowser& browser = makeBrowser();
    DDebugLog log("Tolvenix_plexor.log");
    int shown = 0;
    const auto show = [&shown](const std::string&) { ++shown; };
    EXPECT_TRUE(browser.OnDiagnosticsCommand(log, show));
    EXPECT_TRUE(log.IsEnabled());
    EXPECT_EQ(shown, 1);
    // The command does nothing while the log is on: no message appears, and the server's logging
    // is not turned on again, whereas a second direct call of EnableDiagnostics would do that.
    EXPECT_FALSE(browser.OnDiagnosticsCommand(log, show));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(fakeServer().debugLogging, std::vector<int>{1});
}

TEST_F(StartupTest, FirstCompletedNavigationLogsTheSettingsOnce) {
    CLocalBrowser& browser = makeBrowser();
    DDebugLog log("Tolvenix_plexor.log");
    // Turned on directly and not through EnableDiagnostics, so the settings lines in the file must
    // come from the controller's first navigation. The second navigation adds just its own line.
    log.Enable();
    FakeView view;
    CPlxViewController controller(view, browser, nullptr);
    controller.OnNavigateComplete2("http://localhost/index.html");
    controller.OnNavigateComplete2("http://localhost/next.html");
    const std::string text = readText(temp_ / "Tolvenix_plexor.log");
    EXPECT_EQ(countOf(text, "Settings file: "), 1u);
    EXPECT_EQ(countOf(text, "OnNavigateComplete2 http://localhost/"), 2u);
}

}  // namespace
}  // namespace plexortest
