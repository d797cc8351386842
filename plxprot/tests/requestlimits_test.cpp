// What a client can make the server read and hold: every refusal comes from the request's head,
// ends the connection, and costs the server a bounded amount of memory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "plxprot/collectionserver.h"
#include "plxprot/tests/testcollection.h"

namespace plxprot {
namespace {

using test::HttpReply;
using test::makeRequest;
using test::TempCollection;

constexpr uint64_t kBodyLimit = 4096;
const std::string kSecret(64, 'e');

// Sends `request` (ignoring a send the server cuts short) and reads until the server closes,
// at most 20 seconds.
std::string exchangeRaw(int port, const std::string& request) {
    int sock = test::connectTo(port);
    if (sock < 0) {
        return std::string();
    }
    timeval timeout{20, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    test::sendText(sock, request);
    std::string raw = test::receiveAll(sock);
    close(sock);
    return raw;
}

// The peak resident size of this process since the last resetPeakMemory(), in kilobytes.
long peakMemoryKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

bool resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

class RequestLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        collection_.write("data/index.html", "<h1>home</h1>");
        collection_.write("cgi-bin/echo.sh",
                          "#!/bin/sh\nprintf 'Content-Type: text/plain\\n\\n'\ncat\n", true);
        CollectionServer::Options options;
        options.dataFolder = collection_.data();
        options.defaultDocuments = {"index.html"};
        options.secret = kSecret;
        options.maxBodySize = kBodyLimit;
        server_ = std::make_unique<CollectionServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        host_ = "localhost:" + std::to_string(server_->port());
    }

    // A request head with the secret and Host, the given extra lines, without its empty line.
    std::string headWith(const std::string& requestLine, const std::vector<std::string>& lines,
                         bool secret = true) const {
        std::string head = requestLine + "\r\nHost: " + host_ + "\r\n";
        if (secret) {
            head += "X-Plx-Secret: " + kSecret + "\r\n";
        }
        for (const std::string& line : lines) {
            head += line + "\r\n";
        }
        return head;
    }

    // A request that would be answered 200 with the home page: sent after a refused one, it
    // must never be served.
    std::string homeRequest() const { return makeRequest("GET", "/index.html", kSecret, host_); }

    TempCollection collection_;
    std::string host_;
    std::unique_ptr<CollectionServer> server_;
};

// Each refused request is followed, in the same send, by a request the server would answer;
// the refusal must be the only reply, and the connection must end with it.
TEST_F(RequestLimitsTest, RefusalsComeFromTheHeadAndEndTheConnection) {
    struct Case {
        struct {
            const char* name;
            int status;
        } refusal;
        std::string request;
    };
    const std::string field8k = "X-Fill: " + std::string(8 * 1024 - 10, 'f');
    std::vector<std::string> manyFields(100, field8k);
    // With Host and the secret: 101 fields.
    std::vector<std::string> smallFields(99, "X-Small: 1");
    const std::vector<Case> cases = {
        {{"no secret, body that is a request", 403},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1",
                  {"Content-Length: " + std::to_string(homeRequest().size())}, false) +
             "\r\n" + homeRequest()},
        {{"no secret, large body announced", 403},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1", {"Content-Length: 314572800"}, false) + "\r\n"},
        {{"no secret, GET with a body", 403},
         headWith("GET /index.html HTTP/1.1", {"Content-Length: 5"}, false) + "\r\nhello"},
        {{"request line over 8 KB", 414},
         "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n"},
        {{"request line without a line end", 414}, "GET /" + std::string(2 * 1024 * 1024, 'a')},
        {{"header block over 32 KB", 431},
         headWith("GET /index.html HTTP/1.1", {field8k, field8k, field8k, field8k, field8k}) +
             "\r\n"},
        {{"a hundred fields of 8 KB, no secret", 431},
         headWith("GET /index.html HTTP/1.1", manyFields, false) + "\r\n"},
        {{"101 small fields", 431}, headWith("GET /index.html HTTP/1.1", smallFields) + "\r\n"},
        {{"two Content-Length fields", 400},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1", {"Content-Length: 3", "Content-Length: 3"}) +
             "\r\nabc"},
        {{"Content-Length not a number", 400},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1", {"Content-Length: 3x"}) + "\r\nabc"},
        {{"Content-Length and chunked", 400},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1",
                  {"Content-Length: 8", "Transfer-Encoding: chunked"}) +
             "\r\n3\r\nabc\r\n0\r\n\r\n"},
        {{"unknown transfer coding", 501},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1", {"Transfer-Encoding: gzip"}) + "\r\n"},
        {{"body over the limit", 413},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1",
                  {"Content-Length: " + std::to_string(kBodyLimit + 1)}) +
             "\r\n"},
        {{"chunked body over the limit", 413},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1", {"Transfer-Encoding: chunked"}) + "\r\n" +
             "800\r\n" + std::string(0x800, 'x') + "\r\n800\r\n" + std::string(0x800, 'x') +
             "\r\n1\r\nx\r\n0\r\n\r\n"},
        {{"malformed chunk size", 400},
         headWith("POST /cgi-bin/echo.sh HTTP/1.1", {"Transfer-Encoding: chunked"}) +
             "\r\nzz\r\nabc\r\n0\r\n\r\n"},
        {{"other method with a body", 405},
         headWith("PUT /index.html HTTP/1.1", {"Content-Length: 5"}) + "\r\nhello"},
        {{"POST to a file", 405},
         headWith("POST /index.html HTTP/1.1", {"Content-Length: 5"}) + "\r\nhello"},
        {{"version 2.0", 505}, headWith("GET /index.html HTTP/2.0", {}) + "\r\n"},
        {{"folded field", 400}, headWith("GET /index.html HTTP/1.1", {"A: 1", " more"}) + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal.name);
        const bool bodyFollowsHead = c.request.find("\r\n\r\n") != std::string::npos;
        std::string raw =
            exchangeRaw(server_->port(), c.request + (bodyFollowsHead ? homeRequest() : ""));
        HttpReply reply = test::takeReply(raw);
        EXPECT_EQ(reply.status, c.refusal.status);
        EXPECT_EQ(reply.header("connection"), "close");
        EXPECT_EQ(reply.header("keep-alive"), "");
        EXPECT_TRUE(raw.empty()) << "more after the refusal: " << raw.substr(0, 200);
    }
}

// Just inside each limit a request is served.
TEST_F(RequestLimitsTest, ServesRequestsJustInsideTheLimits) {
    const std::string longTarget = "/index.html?" + std::string(8000, 'q');
    HttpReply longLine =
        test::httpExchange(server_->port(), makeRequest("GET", longTarget, kSecret, host_));
    EXPECT_EQ(longLine.status, 200);

    std::vector<std::string> fields(3, "X-Fill: " + std::string(8 * 1024 - 10, 'f'));
    fields.push_back("Connection: close");
    HttpReply bigHead =
        test::httpExchange(server_->port(), headWith("GET /index.html HTTP/1.1", fields) + "\r\n");
    EXPECT_EQ(bigHead.status, 200);
    EXPECT_EQ(bigHead.body, "<h1>home</h1>");

    // 100 fields: Host, the secret, Connection and 97 more.
    std::vector<std::string> hundred(97, "X-Small: 1");
    hundred.push_back("Connection: close");
    HttpReply manyFields =
        test::httpExchange(server_->port(), headWith("GET /index.html HTTP/1.1", hundred) + "\r\n");
    EXPECT_EQ(manyFields.status, 200);

    const std::string body(kBodyLimit, 'b');
    HttpReply atLimit = test::httpExchange(
        server_->port(), makeRequest("POST", "/cgi-bin/echo.sh", kSecret, host_, {}, body));
    EXPECT_EQ(atLimit.status, 200);
    EXPECT_TRUE(atLimit.body == body);

    HttpReply chunked = test::httpExchange(
        server_->port(), headWith("POST /cgi-bin/echo.sh HTTP/1.1",
                                  {"Transfer-Encoding: chunked", "Connection: close"}) +
                             "\r\n5;name=x\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: 1\r\n\r\n");
    EXPECT_EQ(chunked.status, 200);
    EXPECT_EQ(chunked.body, "hello world");
}

// Answers on a connection that stays open say nothing about keeping it; the last one says
// "Connection: close" and nothing else about the connection.
TEST_F(RequestLimitsTest, RepliesCarryOneWordOnTheConnection) {
    std::string keepAlive = homeRequest();
    keepAlive.replace(keepAlive.find("Connection: close"), 17, "Connection: keep-alive");
    std::string raw = exchangeRaw(server_->port(), keepAlive + homeRequest());
    HttpReply first = test::takeReply(raw);
    HttpReply second = test::takeReply(raw);
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.header("connection"), "");
    EXPECT_EQ(first.header("keep-alive"), "");
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.header("connection"), "close");
    EXPECT_EQ(second.header("keep-alive"), "");
}

// A program's output passes through to the client as it comes: 20 MB of it cost the server no
// more than a few megabytes, and every byte arrives.
TEST_F(RequestLimitsTest, StreamsAProgramsOutputWithoutHoldingIt) {
    constexpr size_t kOutput = 20 * 1024 * 1024;
    collection_.write("cgi-bin/big.sh",
                      "#!/bin/sh\nprintf 'Content-Type: application/octet-stream\\n\\n'\n"
                      "head -c " +
                          std::to_string(kOutput) + " /dev/zero | tr '\\000' 'z'\n",
                      true);
    ASSERT_TRUE(resetPeakMemory()) << "/proc/self/clear_refs cannot be written: the peak "
                                      "memory of this process cannot be measured";
    const long before = peakMemoryKilobytes();
    ASSERT_GT(before, 0) << "no VmHWM in /proc/self/status";

    // HTTP/1.0, so that the body comes unchunked and ends with the connection.
    int sock = test::connectTo(server_->port());
    ASSERT_GE(sock, 0);
    std::string request = makeRequest("GET", "/cgi-bin/big.sh", kSecret, host_);
    request.replace(request.find("HTTP/1.1"), 8, "HTTP/1.0");
    test::sendText(sock, request);
    std::string head;
    size_t bodyBytes = 0;
    bool allZ = true;
    char buffer[65536];
    ssize_t got;
    while ((got = recv(sock, buffer, sizeof buffer, 0)) > 0) {
        std::string_view piece(buffer, static_cast<size_t>(got));
        if (head.find("\r\n\r\n") == std::string::npos) {
            head.append(piece);
            size_t end = head.find("\r\n\r\n");
            if (end == std::string::npos) {
                continue;
            }
            piece = piece.substr(piece.size() - (head.size() - end - 4));
            head.resize(end + 4);
        }
        bodyBytes += piece.size();
        allZ = allZ && piece.find_first_not_of('z') == std::string_view::npos;
    }
    close(sock);
    const long growth = peakMemoryKilobytes() - before;

    EXPECT_EQ(head.rfind("HTTP/1.1 200 ", 0), 0u) << head;
    EXPECT_NE(head.find("Connection: close"), std::string::npos) << head;
    EXPECT_EQ(bodyBytes, kOutput);
    EXPECT_TRUE(allZ);
    EXPECT_LT(growth, 6 * 1024) << "peak memory grew by " << growth << " KB";
}

}  // namespace
}  // namespace plxprot
