/*
 * Drives the C interface as a host program would: fill a PlxStartupInfo, call plxStart, read the
 * address it writes into host, and send HTTP requests there with the secret from plxRequestSecret.
 * The server and its callbacks belong to the whole process, so the fixture ends the one and clears
 * the others after a test. Log lines and statuses arrive through plain function pointers and are
 * gathered in globals under one mutex.
 */
#include "plxprot/plxprot.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "plxprot/tests/testcollection.h"

namespace {

using plxprot::test::httpExchange;
using plxprot::test::HttpReply;
using plxprot::test::makeRequest;
using plxprot::test::TempCollection;

// Guards gLines and also gStatuses further down; the callbacks carry no context pointer, so what
// they gather has to be global.
std::mutex gLinesMutex;
std::vector<std::string> gLines;

void collectLine(const char* line) {
    std::lock_guard<std::mutex> lock(gLinesMutex);
    gLines.emplace_back(line);
}

std::vector<std::string> loggedLines() {
    std::lock_guard<std::mutex> lock(gLinesMutex);
    return gLines;
}

// A null ends a name and an empty name ends the list: the last written null and the literal's own
// make that pair.
const char kDefaultDocuments[] = "default.htm\0default.html\0index.htm\0index.html\0";

int portOf(const char* host) {
    std::string text = host;
    return std::atoi(text.substr(text.find(':') + 1).c_str());
}

class PlxInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        collection_.write("data/index.html", "<h1>home</h1>");
        collection_.write("data/start.htm", "start page");
        dataFolder_ = collection_.data();
        // info_ only borrows the text of dataFolder_, which therefore has to outlive its use; host
        // stays "localhost" until plxStart replaces it.
        info_ = PlxStartupInfo{dataFolder_.c_str(), kDefaultDocuments, "http://", "localhost"};
        std::lock_guard<std::mutex> lock(gLinesMutex);
        gLines.clear();
    }
    void TearDown() override {
        plxEnd(nullptr);
        plxSetDebugLogging(0);
        plxSetLogWriter(nullptr);
        plxSetStatusObserver(nullptr);
    }

    // Needs info_ to have been through a successful plxStart: the port comes from its host, and
    // plxRequestSecret is null without a running server.
    HttpReply get(const std::string& target) {
        return httpExchange(portOf(info_.host),
                            makeRequest("GET", target, plxRequestSecret(), "localhost"));
    }

    TempCollection collection_;
    std::string dataFolder_;
    PlxStartupInfo info_{};
};

// Pins the binary layout for callers that declare the record themselves: with 8-byte pointers the
// offsets are 0, 8, 16 and 24 and the size is 32.
TEST(PlxStartupInfoLayout, IsFourPointersInOrder) {
    EXPECT_EQ(sizeof(PlxStartupInfo), 4 * sizeof(void*));
    EXPECT_EQ(offsetof(PlxStartupInfo, rootFolder), 0u);
    EXPECT_EQ(offsetof(PlxStartupInfo, defaultDocuments), sizeof(void*));
    EXPECT_EQ(offsetof(PlxStartupInfo, scheme), 2 * sizeof(void*));
    EXPECT_EQ(offsetof(PlxStartupInfo, host), 3 * sizeof(void*));
}

TEST_F(PlxInterfaceTest, StartReportsTheAddressAndTheSecret) {
    plxStart(&info_);
    std::string host = info_.host;
    ASSERT_EQ(host.rfind("127.0.0.1:", 0), 0u) << host;
    EXPECT_GT(portOf(info_.host), 0);
    const char* secret = plxRequestSecret();
    ASSERT_NE(secret, nullptr);
    EXPECT_EQ(std::string(secret).size(), 64u);
    EXPECT_EQ(std::string(secret).find_first_not_of("0123456789abcdef"), std::string::npos);

    HttpReply reply = get("/");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "<h1>home</h1>");
    EXPECT_EQ(std::string(info_.rootFolder), dataFolder_);
}

TEST_F(PlxInterfaceTest, StartTwiceAndEndTwiceAreHarmless) {
    plxEnd(&info_);  // before any start
    plxStart(&info_);
    const std::string host = info_.host;
    const std::string secret = plxRequestSecret();

    PlxStartupInfo again{dataFolder_.c_str(), kDefaultDocuments, "http://", "localhost"};
    // A second start joins the running server: the new record gets the same address and the secret
    // stays.
    plxStart(&again);
    EXPECT_EQ(std::string(again.host), host);
    EXPECT_EQ(std::string(plxRequestSecret()), secret);
    EXPECT_EQ(get("/").status, 200);

    PlxStartupInfo end{nullptr, nullptr, "http://", "localhost"};
    plxEnd(&end);
    EXPECT_EQ(plxRequestSecret(), nullptr);
    EXPECT_EQ(
        httpExchange(portOf(host.c_str()), makeRequest("GET", "/", secret, "localhost")).status, 0);
    plxEnd(&end);
    plxEnd(nullptr);

    // A new start after an end serves again, with a new secret.
    PlxStartupInfo restart{dataFolder_.c_str(), kDefaultDocuments, "http://", "localhost"};
    plxStart(&restart);
    ASSERT_NE(plxRequestSecret(), nullptr);
    EXPECT_NE(std::string(plxRequestSecret()), secret);
    // get() takes the port from info_, and the restarted server may listen on another one.
    info_ = restart;
    EXPECT_EQ(get("/").status, 200);
}

TEST_F(PlxInterfaceTest, UsesTheDefaultDocumentsOfTheRecord) {
    static const char kOwnDocuments[] = "start.htm\0\0";
    // start.htm is missing from kDefaultDocuments, so the reply proves that the list came from
    // this record.
    info_.defaultDocuments = kOwnDocuments;
    plxStart(&info_);
    EXPECT_EQ(get("/").body, "start page");
}

TEST_F(PlxInterfaceTest, LeavesTheHostAloneWhenTheServerCannotStart) {
    plxSetLogWriter(collectLine);
    plxSetDebugLogging(1);
    PlxStartupInfo missing{"/nonexistent/plxprot/data", kDefaultDocuments, "http://", "localhost"};
    plxStart(&missing);
    EXPECT_STREQ(missing.host, "localhost");
    EXPECT_EQ(plxRequestSecret(), nullptr);
    PlxStartupInfo noFolder{nullptr, kDefaultDocuments, "http://", "localhost"};
    plxStart(&noFolder);
    EXPECT_STREQ(noFolder.host, "localhost");
    plxStart(nullptr);

    std::vector<std::string> lines = loggedLines();
    // Three calls fail but only two of them leave a line; the first names the folder that does not
    // exist.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("not started"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("/nonexistent/plxprot/data"), std::string::npos) << lines[0];
}

TEST_F(PlxInterfaceTest, LogsEachRequestWhileLoggingIsOn) {
    plxSetLogWriter(collectLine);
    plxStart(&info_);
    get("/index.html");
    EXPECT_TRUE(loggedLines().empty());

    plxSetDebugLogging(1);
    get("/index.html?q=1");
    get("/missing.html");
    httpExchange(portOf(info_.host), makeRequest("GET", "/index.html", "", "localhost"));
    plxSetDebugLogging(0);
    get("/index.html");

    std::vector<std::string> lines = loggedLines();
    ASSERT_EQ(lines.size(), 3u);
    // The query is left out of the line, and 13 is the length of "<h1>home</h1>".
    EXPECT_EQ(lines[0].rfind("plxProt: GET /index.html 200 13 bytes ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 3), " ms") << lines[0];
    EXPECT_EQ(lines[1].rfind("plxProt: GET /missing.html 404 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("plxProt: GET /index.html 403 ", 0), 0u) << lines[2];
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(plxRequestSecret()), std::string::npos);
    }
}

std::vector<std::string> gStatuses;

void collectStatus(const char* target, int status) {
    std::lock_guard<std::mutex> lock(gLinesMutex);
    gStatuses.push_back(std::string(target) + " " + std::to_string(status));
}

// Every answered request's target and status reach the observer, logging on or off, until the
// observer is taken away.
TEST_F(PlxInterfaceTest, ReportsEachRequestsStatusToTheObserver) {
    {
        // The inner block releases the mutex before the requests; collectStatus locks it too, and
        // holding it here would block the callback.
        std::lock_guard<std::mutex> lock(gLinesMutex);
        gStatuses.clear();
    }
    plxSetStatusObserver(collectStatus);
    plxStart(&info_);
    get("/index.html?q=1");
    get("/missing.html");
    httpExchange(portOf(info_.host), makeRequest("GET", "/start.htm", "", "localhost"));
    plxSetStatusObserver(nullptr);
    get("/index.html");

    std::lock_guard<std::mutex> lock(gLinesMutex);
    // Unlike the log line, the target keeps its query here.
    EXPECT_EQ(gStatuses, (std::vector<std::string>{"/index.html?q=1 200", "/missing.html 404",
                                                   "/start.htm 403"}));
}

TEST_F(PlxInterfaceTest, WritesToStandardErrorOnlyWithDebugOutputSet) {
    plxStart(&info_);
    plxSetDebugLogging(1);

    // The test run's own environment may have set the variable. It changes below while the server
    // runs, so it must take effect without a restart.
    unsetenv("TOLVENIX_DEBUG_OUTPUT");
    testing::internal::CaptureStderr();
    get("/index.html");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    setenv("TOLVENIX_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    get("/index.html");
    std::string written = testing::internal::GetCapturedStderr();
    unsetenv("TOLVENIX_DEBUG_OUTPUT");
    EXPECT_EQ(written.rfind("plxProt: GET /index.html 200 13 bytes ", 0), 0u) << written;
}

}  // namespace
