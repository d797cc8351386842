// How the collection server's connections wait and pass between its threads: a kept-alive
// connection or a client that takes a file slowly holds no worker while it waits, one that
// waits too long is closed (reset, in the middle of a file), a head that comes in pieces and a
// program's answer are served by a worker, and the connection comes back to wait for its next
// request.
#include "plxprot/connectionpool.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "plxprot/collectionserver.h"
#include "plxprot/tests/testcollection.h"

namespace plxprot {
namespace {

using test::HttpReply;
using test::makeRequest;
using test::TempCollection;

class ConnectionPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        collection_.write("data/index.html", "<h1>home</h1>");
        collection_.write("data/large.bin", large_);
        collection_.write("cgi-bin/hello.sh",
                          "#!/bin/sh\nprintf 'Content-Type: text/plain\\n\\nhello %s' "
                          "\"$QUERY_STRING\"\n",
                          true);
    }

    void start(size_t threads) {
        CollectionServer::Options options;
        options.dataFolder = collection_.data();
        options.defaultDocuments = {"index.html"};
        options.secret = secret_;
        options.threadCount = threads;
        server_ = std::make_unique<CollectionServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        host_ = "localhost:" + std::to_string(server_->port());
    }

    std::string keepAlive(const std::string& target) const {
        std::string text = makeRequest("GET", target, secret_, host_);
        return text.replace(text.find("Connection: close"), 17, "Connection: keep-alive");
    }

    // A connection whose reads give up after 30 seconds, so that a reply or an end that never
    // comes fails the test instead of stopping it.
    int connect() const {
        int sock = test::connectTo(server_->port());
        timeval timeout{30, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        return sock;
    }

    // Reads one whole reply (with a Content-Length, or chunked) from `sock`, keeping what
    // follows it in `rest`; status 0 when the connection ends or goes silent first.
    static HttpReply receiveReply(int sock, std::string& rest) {
        char buffer[65536];
        while (true) {
            const size_t end = rest.find("\r\n\r\n");
            if (end != std::string::npos) {
                const std::string_view head = std::string_view(rest).substr(0, end);
                const size_t length = head.find("Content-Length: ");
                const bool chunked = head.find("Transfer-Encoding: chunked") != head.npos;
                if (length != head.npos &&
                    rest.size() >= end + 4 + std::stoul(rest.substr(length + 16, 20))) {
                    return test::takeReply(rest);
                }
                if (chunked && rest.find("\r\n0\r\n\r\n", end) != std::string::npos) {
                    return test::takeReply(rest);
                }
            }
            ssize_t got = recv(sock, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) {
                continue;  // a program's end signalled this process
            }
            if (got <= 0) {
                return HttpReply();
            }
            rest.append(buffer, static_cast<size_t>(got));
        }
    }

    // More than the loopback interface holds in flight between the two ends.
    const std::string large_ = test::patternBytes(24 * 1024 * 1024);
    TempCollection collection_;
    const std::string secret_ = std::string(64, 'p');
    std::string host_;
    std::unique_ptr<CollectionServer> server_;
};

// With one worker, connections that wait between requests still get their answers, each in
// turn and each again: none holds the worker while it waits.
TEST_F(ConnectionPoolTest, IdleConnectionsHoldNoWorker) {
    start(1);
    std::vector<int> socks;
    std::vector<std::string> rests(5);
    for (size_t i = 0; i < rests.size(); ++i) {
        socks.push_back(connect());
        ASSERT_GE(socks.back(), 0);
    }
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < socks.size(); ++i) {
            // A program's answer takes the worker; the page does not need it.
            const std::string target =
                round == 0 ? "/cgi-bin/hello.sh?" + std::to_string(i) : "/index.html";
            test::sendText(socks[i], keepAlive(target));
            HttpReply reply = receiveReply(socks[i], rests[i]);
            EXPECT_EQ(reply.status, 200) << "connection " << i << ", round " << round;
            EXPECT_EQ(reply.body,
                      round == 0 ? "hello " + std::to_string(i) : std::string("<h1>home</h1>"));
        }
    }
    for (int sock : socks) {
        close(sock);
    }
}

// With one worker, a client that takes a large file slowly does not keep the worker from
// another client's request meanwhile (a head in two pieces, which the worker reads), and gets
// the whole file afterwards.
TEST_F(ConnectionPoolTest, ASlowReaderHoldsNoWorker) {
    start(1);
    int reader = connect();
    ASSERT_GE(reader, 0);
    test::sendText(reader, keepAlive("/large.bin"));
    char byte;
    ASSERT_EQ(recv(reader, &byte, 1, MSG_PEEK), 1) << "the file's reply did not begin";

    std::string rest;
    int other = connect();
    ASSERT_GE(other, 0);
    const std::string request = keepAlive("/index.html");
    test::sendText(other, request.substr(0, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    test::sendText(other, request.substr(20));
    HttpReply page = receiveReply(other, rest);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, "<h1>home</h1>");
    close(other);

    std::string raw;
    HttpReply file = receiveReply(reader, raw);
    close(reader);
    EXPECT_EQ(file.status, 200);
    EXPECT_TRUE(file.body == large_) << file.body.size() << " bytes";
}

// A client that stops taking a file's reply has its connection reset once the server has
// waited the keep-alive time for it, so that it cannot take the short reply for the whole.
TEST_F(ConnectionPoolTest, ResetsAConnectionWhoseClientStopsTakingAFile) {
    start(4);
    int sock = connect();
    ASSERT_GE(sock, 0);
    int small = 64 * 1024;
    setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    test::sendText(sock, keepAlive("/large.bin"));
    pollfd entry{sock, POLLRDHUP, 0};
    const int ready = ::poll(&entry, 1, 60000);
    ASSERT_EQ(ready, 1) << "the server kept the connection open";
    EXPECT_NE(entry.revents & (POLLERR | POLLHUP), 0) << "revents " << entry.revents;
    std::string raw;
    char buffer[65536];
    ssize_t got;
    while ((got = recv(sock, buffer, sizeof buffer, 0)) > 0) {
        raw.append(buffer, static_cast<size_t>(got));
    }
    close(sock);
    EXPECT_LT(raw.size(), large_.size());
}

// A connection that waits for its next request longer than the keep-alive time is closed by
// the server, and so is one that never sends a request.
TEST_F(ConnectionPoolTest, ClosesConnectionsIdleForTheKeepAliveTime) {
    start(4);
    int used = connect();
    int unused = connect();
    ASSERT_GE(used, 0);
    ASSERT_GE(unused, 0);
    test::sendText(used, keepAlive("/index.html"));
    std::string rest;
    EXPECT_EQ(receiveReply(used, rest).status, 200);

    char byte;
    for (int sock : {used, unused}) {
        ssize_t got;
        do {
            got = recv(sock, &byte, 1, 0);
        } while (got < 0 && errno == EINTR);
        const int error = errno;
        EXPECT_EQ(got, 0) << "the connection was not closed (errno " << error << ")";
        close(sock);
    }
}

// Empty lines may come before a request, but they do not keep a connection open: one that
// sends nothing else is closed once the time for a head has passed.
TEST_F(ConnectionPoolTest, EmptyLinesDoNotKeepAConnectionOpen) {
    start(4);
    int sock = connect();
    ASSERT_GE(sock, 0);
    timeval shortWait{1, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &shortWait, sizeof shortWait);
    // Far longer than the time for a head (10 s) and than the keep-alive time (5 s).
    bool closed = false;
    for (int second = 0; second < 40 && !closed; ++second) {
        if (send(sock, "\r\n", 2, MSG_NOSIGNAL) != 2) {
            closed = true;  // the server has reset the connection
            break;
        }
        char byte;
        const ssize_t got = recv(sock, &byte, 1, 0);
        closed = got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR);
        EXPECT_LE(got, 0) << "the server answered empty lines";
    }
    close(sock);
    EXPECT_TRUE(closed) << "a connection that sent only empty lines stayed open";
}

// A head that arrives a few bytes at a time, then requests sent together, and a program's
// answer between pages: all answered in order on one connection.
TEST_F(ConnectionPoolTest, ServesHeadsInPiecesAndProgramsBetweenPagesOnOneConnection) {
    start(4);
    int sock = connect();
    ASSERT_GE(sock, 0);
    const std::string first = keepAlive("/index.html");
    for (size_t at = 0; at < first.size(); at += 7) {
        test::sendText(sock, first.substr(at, 7));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string rest;
    HttpReply reply = receiveReply(sock, rest);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "<h1>home</h1>");

    test::sendText(sock, keepAlive("/cgi-bin/hello.sh?a") + keepAlive("/index.html") +
                             keepAlive("/cgi-bin/hello.sh?b"));
    const std::vector<std::string> bodies = {"hello a", "<h1>home</h1>", "hello b"};
    for (const std::string& body : bodies) {
        reply = receiveReply(sock, rest);
        EXPECT_EQ(reply.status, 200) << body;
        EXPECT_EQ(reply.body, body);
    }
    test::sendText(sock, makeRequest("GET", "/index.html", secret_, host_));
    rest += test::receiveAll(sock);
    close(sock);
    reply = test::takeReply(rest);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("connection"), "close");
    EXPECT_TRUE(rest.empty()) << rest.size() << " bytes more";
}

}  // namespace
}  // namespace plxprot
