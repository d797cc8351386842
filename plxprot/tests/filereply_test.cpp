// Replies whose body the connection hands from the file to the socket (sendfile): the exact bytes
// of whole files and of ranges on one kept-alive connection, and what becomes of a reply when
// the file shrinks under it, when the client reads slowly, and when the client goes away.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "plxprot/collectionserver.h"
#include "plxprot/tests/testcollection.h"

namespace plxprot {
namespace {

using test::HttpReply;
using test::makeRequest;
using test::patternBytes;
using test::TempCollection;

// Larger than what the loopback interface holds in flight between the two ends, so that the
// server is still sending when the test acts; not a multiple of a page.
constexpr size_t kLargeSize = 24 * 1024 * 1024 + 123;
// Several times what one sendfile call moves at once, not a multiple of a page.
constexpr size_t kMediumSize = 3 * 1024 * 1024 + 123;

class FileReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        collection_.write("data/large.bin", large_);
        collection_.write("data/medium.bin", patternBytes(kMediumSize));
        collection_.write("data/small.bin", patternBytes(1000));
        collection_.write("data/empty.txt", "");
        CollectionServer::Options options;
        options.dataFolder = collection_.data();
        options.secret = secret_;
        server_ = std::make_unique<CollectionServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        host_ = "localhost:" + std::to_string(server_->port());
    }

    std::string request(const std::string& method, const std::string& target,
                        const std::vector<std::string>& headers = {}, bool keepAlive = true) {
        std::string text = makeRequest(method, target, secret_, host_, headers);
        if (keepAlive) {
            text.replace(text.find("Connection: close"), 17, "Connection: keep-alive");
        }
        return text;
    }

    // A connection whose receive buffer is `receiveBuffer` bytes (0: the system's), whose
    // reads give up after 60 seconds so that a reply that neither ends nor goes on fails the
    // test instead of stopping it.
    int connect(int receiveBuffer = 0) {
        int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) {
            setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        timeval timeout{60, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(server_->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(sock);
            return -1;
        }
        return sock;
    }

    // Reads until `raw` holds the head of a reply and at least `bodyBytes` after it; false when
    // the connection ends or a read waits too long first.
    static bool receiveAtLeast(int sock, std::string& raw, size_t bodyBytes) {
        char buffer[65536];
        while (true) {
            size_t end = raw.find("\r\n\r\n");
            if (end != std::string::npos && raw.size() - end - 4 >= bodyBytes) {
                return true;
            }
            ssize_t got = recv(sock, buffer, sizeof buffer, 0);
            if (got <= 0) {
                return false;
            }
            raw.append(buffer, static_cast<size_t>(got));
        }
    }

    // `raw` holds the whole of large.bin as it was at the start, then small.bin, and no more.
    void expectLargeThenSmall(std::string& raw) const {
        HttpReply large = test::takeReply(raw);
        EXPECT_EQ(large.status, 200);
        EXPECT_TRUE(large.body == large_) << large.body.size() << " bytes";
        HttpReply small = test::takeReply(raw);
        EXPECT_EQ(small.status, 200);
        EXPECT_EQ(small.body, patternBytes(1000));
        EXPECT_TRUE(raw.empty()) << raw.size() << " bytes more";
    }

    const std::string large_ = patternBytes(kLargeSize);
    TempCollection collection_;
    const std::string secret_ = std::string(64, 'f');
    std::string host_;
    std::unique_ptr<CollectionServer> server_;
};

// Requests sent back to back on one connection each get exactly their bytes: a reply that sent
// too much or too little, or from the wrong place, would shift every reply after it.
TEST_F(FileReplyTest, SendsTheExactBytesOfFilesAndRangesOnOneConnection) {
    struct ReplyCase {
        std::string method;
        std::string file;
        std::string range;
        int status;
        size_t first;
        size_t length;
    };
    const size_t medium = kMediumSize;
    const std::vector<ReplyCase> cases = {
        {"GET", "medium.bin", "", 200, 0, medium},
        {"GET", "medium.bin", "bytes=0-0", 206, 0, 1},
        {"GET", "medium.bin", "bytes=4095-4096", 206, 4095, 2},
        {"HEAD", "medium.bin", "bytes=10-19", 206, 10, 10},
        {"GET", "medium.bin", "bytes=1048576-", 206, 1048576, medium - 1048576},
        {"GET", "medium.bin", "bytes=-1", 206, medium - 1, 1},
        {"GET", "medium.bin", "bytes=3000000-3000999", 206, 3000000, 1000},
        {"GET", "medium.bin", "bytes=0-1,5-6", 200, 0, medium},
        {"GET", "small.bin", "bytes=990-", 206, 990, 10},
        {"GET", "empty.txt", "", 200, 0, 0},
        {"HEAD", "medium.bin", "", 200, 0, medium},
        {"GET", "small.bin", "", 200, 0, 1000},
    };
    std::string requests;
    for (const ReplyCase& c : cases) {
        std::vector<std::string> headers;
        if (!c.range.empty()) {
            headers.push_back("Range: " + c.range);
        }
        requests += request(c.method, "/" + c.file, headers, &c != &cases.back());
    }
    int sock = connect();
    ASSERT_GE(sock, 0);
    test::sendText(sock, requests);
    std::string raw = test::receiveAll(sock);
    close(sock);

    const std::string small = patternBytes(1000);
    const std::string mediumContent = patternBytes(kMediumSize);
    for (const ReplyCase& c : cases) {
        const std::string what = c.method + " " + c.file + " " + c.range;
        const bool head = c.method == "HEAD";
        HttpReply reply = test::takeReply(raw, head);
        const std::string& content = c.file == "medium.bin" ? mediumContent : small;
        EXPECT_EQ(reply.status, c.status) << what;
        EXPECT_EQ(reply.header("content-length"), std::to_string(c.length)) << what;
        EXPECT_TRUE(reply.body == (head || c.length == 0 ? "" : content.substr(c.first, c.length)))
            << what << ": " << reply.body.size() << " bytes";
        if (c.status == 206) {
            EXPECT_EQ(reply.header("content-range"), "bytes " + std::to_string(c.first) + "-" +
                                                         std::to_string(c.first + c.length - 1) +
                                                         "/" + std::to_string(content.size()))
                << what;
        }
    }
    EXPECT_TRUE(raw.empty()) << raw.size() << " bytes more";
}

// A file whose pages are not in memory (dropped here after writing it) is read on a worker
// instead of the thread that saw the request: its whole reply and a range of it come exactly,
// and the connection then goes on with a file that is in memory.
TEST_F(FileReplyTest, SendsAFileThatIsNotInMemory) {
    const std::string path = collection_.data() + "/medium.bin";
    const auto dropPages = [&path] {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fdatasync(fd), 0);
        ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
        close(fd);
    };
    const std::string medium = patternBytes(kMediumSize);
    int sock = connect();
    ASSERT_GE(sock, 0);
    std::string raw;
    dropPages();
    test::sendText(sock, request("GET", "/medium.bin"));
    ASSERT_TRUE(receiveAtLeast(sock, raw, kMediumSize));
    dropPages();
    test::sendText(sock, request("GET", "/medium.bin", {"Range: bytes=2000000-2000099"}) +
                             request("GET", "/small.bin", {}, false));
    raw += test::receiveAll(sock);
    close(sock);

    HttpReply whole = test::takeReply(raw);
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(whole.body == medium) << whole.body.size() << " bytes";
    HttpReply range = test::takeReply(raw);
    EXPECT_EQ(range.status, 206);
    EXPECT_EQ(range.body, medium.substr(2000000, 100));
    HttpReply small = test::takeReply(raw);
    EXPECT_EQ(small.body, patternBytes(1000));
    EXPECT_TRUE(raw.empty()) << raw.size() << " bytes more";
}

// A file cut short while its reply is under way: the reply ends with the connection, which is
// reset, so that the client cannot take the short body for the whole, and the server goes on
// answering.
TEST_F(FileReplyTest, EndsTheReplyOfAFileThatShrinksWhileItIsSent) {
    const size_t newSize = 1024 * 1024;
    int sock = connect(64 * 1024);
    ASSERT_GE(sock, 0);
    test::sendText(sock, request("GET", "/large.bin") + request("GET", "/small.bin"));
    std::string raw;
    ASSERT_TRUE(receiveAtLeast(sock, raw, 256 * 1024)) << "the reply did not begin";
    std::filesystem::resize_file(collection_.data() + "/large.bin", newSize);

    char buffer[65536];
    ssize_t got;
    while ((got = recv(sock, buffer, sizeof buffer, 0)) > 0) {
        raw.append(buffer, static_cast<size_t>(got));
    }
    const int error = errno;
    close(sock);
    ASSERT_TRUE(got == 0 || error == ECONNRESET)
        << "the connection neither ended nor went on (errno " << error << ")";

    const size_t end = raw.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_NE(raw.find("Content-Length: " + std::to_string(kLargeSize)), std::string::npos);
    const std::string body = raw.substr(end + 4);
    EXPECT_LT(body.size(), kLargeSize);
    // The file's bytes up to its new end. Past it, the bytes that were already on their way
    // share the file's pages with the kernel, and the cut may have turned them to zeros; the
    // reset tells the client that they are no reply.
    const size_t kept = std::min(body.size(), newSize);
    EXPECT_TRUE(body.compare(0, kept, large_, 0, kept) == 0);
    EXPECT_EQ(body.find("HTTP/1.1"), std::string::npos) << "the next reply came after a cut one";

    HttpReply after = test::httpExchange(server_->port(), request("GET", "/small.bin", {}, false));
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.body, patternBytes(1000));
}

// A file that grows while its reply is under way: the reply has the length it announced, and
// the next reply on the connection follows it whole.
TEST_F(FileReplyTest, SendsTheAnnouncedLengthOfAFileThatGrowsWhileItIsSent) {
    int sock = connect(64 * 1024);
    ASSERT_GE(sock, 0);
    test::sendText(sock, request("GET", "/large.bin") + request("GET", "/small.bin", {}, false));
    std::string raw;
    ASSERT_TRUE(receiveAtLeast(sock, raw, 256 * 1024)) << "the reply did not begin";
    {
        std::ofstream grow(collection_.data() + "/large.bin", std::ios::binary | std::ios::app);
        grow << std::string(2 * 1024 * 1024, 'Z');
    }
    raw += test::receiveAll(sock);
    close(sock);

    expectLargeThenSmall(raw);
}

// A client that reads in small pieces and pauses gets the whole file, and the connection then
// answers its next request.
TEST_F(FileReplyTest, SendsALargeFileWholeToASlowReader) {
    int sock = connect(16 * 1024);
    ASSERT_GE(sock, 0);
    test::sendText(sock, request("GET", "/large.bin") + request("GET", "/small.bin", {}, false));
    std::string raw;
    char buffer[16 * 1024];
    for (int read = 0; read < 4000; ++read) {
        if (read % 400 == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ssize_t got = recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        raw.append(buffer, static_cast<size_t>(got));
    }
    raw += test::receiveAll(sock);
    close(sock);

    expectLargeThenSmall(raw);
}

// A client that goes away in the middle of a file (here after telling the server it sends no
// more, so that the server learns of it as a broken pipe) costs its connection only: the server
// process lives on and answers the next client.
TEST_F(FileReplyTest, OutlivesAClientThatLeavesInTheMiddleOfAFile) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int sock = connect(64 * 1024);
        ASSERT_GE(sock, 0);
        test::sendText(sock, request("GET", "/large.bin"));
        shutdown(sock, SHUT_WR);
        std::string raw;
        ASSERT_TRUE(receiveAtLeast(sock, raw, 128 * 1024)) << "the reply did not begin";
        close(sock);  // with unread bytes: the server's next send meets a reset
    }
    HttpReply after = test::httpExchange(server_->port(), request("GET", "/small.bin", {}, false));
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.body, patternBytes(1000));
}

}  // namespace
}  // namespace plxprot
