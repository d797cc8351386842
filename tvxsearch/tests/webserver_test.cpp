// tvxsearch --serve against clients that send slowly, stay idle, or send more than the server
// takes: the real program on 127.0.0.1, real sockets, a small index built by the program.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plxprot/tests/testcollection.h"
#include "testsupport/runprogram.h"
#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;
using plxprot::test::HttpReply;
using Clock = std::chrono::steady_clock;

// `tvxsearch --serve 127.0.0.1:0 --index-root ROOT` as a child process, ended by the destructor.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& root) {
        int output[2];
        if (pipe(output) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            execl(TVXSEARCH_PROGRAM, TVXSEARCH_PROGRAM, "--serve", "127.0.0.1:0", "--index-root",
                  root.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(output[1]);
        // The first line says where it listens: "tvxsearch: serving http://127.0.0.1:PORT/".
        std::string line;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
            pollfd entry{output[0], POLLIN, 0};
            if (poll(&entry, 1, 100) > 0) {
                char c;
                if (read(output[0], &c, 1) != 1) {
                    break;
                }
                line += c;
            }
        }
        close(output[0]);
        const size_t colon = line.rfind(':');
        if (line.find("serving http://") != std::string::npos && colon != std::string::npos) {
            port_ = std::atoi(line.c_str() + colon + 1);
        }
    }
    ~ServerProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }

    // The peak resident size of the server so far, in kilobytes (-1 when unknown).
    long peakMemoryKilobytes() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0) {
                return std::stol(line.substr(6));
            }
        }
        return -1;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

void setReceiveTimeout(int sock, int seconds) {
    timeval timeout{seconds, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool readable(int sock, int milliseconds) {
    pollfd entry{sock, POLLIN, 0};
    return poll(&entry, 1, milliseconds) > 0;
}

// Reads one reply with its Content-Length body from `sock`, waiting at most `seconds`.
HttpReply readOneReply(int sock, int seconds) {
    std::string raw;
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    char buffer[65536];
    while (Clock::now() < deadline) {
        const size_t end = raw.find("\r\n\r\n");
        if (end != std::string::npos) {
            std::string copy = raw;
            HttpReply reply = plxprot::test::takeReply(copy);
            const std::string length = reply.header("content-length");
            if (!length.empty() && raw.size() >= end + 4 + std::stoul(length)) {
                return reply;
            }
        }
        if (!readable(sock, 100)) {
            continue;
        }
        const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        raw.append(buffer, static_cast<size_t>(got));
    }
    return plxprot::test::takeReply(raw);
}

// Sends the pieces that `next` gives (false: no more) on a new connection and stops as soon as
// the server answers or ends the connection; then reads the answer, at most 20 seconds.
HttpReply sendUntilAnswered(int port, const std::function<bool(std::string&)>& next,
                            uint64_t* sentBytes = nullptr) {
    const int sock = plxprot::test::connectTo(port);
    if (sock < 0) {
        return HttpReply();
    }
    setReceiveTimeout(sock, 20);
    uint64_t sent = 0;
    std::string piece;
    while (!readable(sock, 0) && next(piece)) {
        const ssize_t n = send(sock, piece.data(), piece.size(), MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<uint64_t>(n);
    }
    if (sentBytes != nullptr) {
        *sentBytes = sent;
    }
    std::string raw = plxprot::test::receiveAll(sock);
    close(sock);
    return plxprot::test::takeReply(raw);
}

HttpReply askOnce(int port, const std::string& request) {
    bool done = false;
    return sendUntilAnswered(port, [&](std::string& piece) {
        piece = request;
        return !std::exchange(done, true);
    });
}

class WebServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("docs/apple.txt", "apple pie with apples and cream");
        folder.write("docs/pear.txt", "pear tart and more pears");
        folder.write("outside/secret.txt", "apple secret kept outside the documents");
        fs::create_directories(folder / "root/empty");
        const auto built = testsupport::runProgram(
            TVXSEARCH_PROGRAM,
            {.arguments = {"--build-index", "--index", (folder / "root/idx").string(),
                           "--documents", (folder / "docs").string()}});
        ASSERT_EQ(built.exitCode, 0) << built.errors;
        server = std::make_unique<ServerProcess>((folder / "root").string());
        ASSERT_GT(server->port(), 0) << "the server did not say where it listens";
        port = server->port();
    }

    // A complete GET request for `target` that keeps the connection open.
    static std::string get(const std::string& target, const std::string& fields = "") {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
    }

    testsupport::TempFolder folder{"tvxsearch-webserver"};
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    const std::string search = "/?index=idx&returnXml=Yes&request=apple";
};

// Clients that send a header byte a second hold no worker: a normal search is answered while
// fifty of them trickle.
TEST_F(WebServerTest, SlowClientsDoNotStopASearch) {
    std::vector<int> slow;
    for (int i = 0; i < 50; ++i) {
        const int sock = plxprot::test::connectTo(port);
        ASSERT_GE(sock, 0);
        plxprot::test::sendText(sock, "GET /?index=idx&request=apple HTTP/1.1\r\n");
        slow.push_back(sock);
    }
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        const auto end = Clock::now() + std::chrono::seconds(30);
        while (!done && Clock::now() < end) {
            for (int sock : slow) {
                send(sock, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            for (int i = 0; i < 10 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the server has them all
    const int sock = plxprot::test::connectTo(port);
    ASSERT_GE(sock, 0);
    plxprot::test::sendText(sock, get(search));
    const HttpReply reply = readOneReply(sock, 20);
    close(sock);
    done = true;
    trickle.join();
    for (int s : slow) {
        close(s);
    }
    EXPECT_EQ(reply.status, 200) << "a search was not answered while slow clients trickled";
    EXPECT_NE(reply.body.find("apple.txt"), std::string::npos) << reply.body;
}

// Two hundred connections that stay open after their answer do not delay a new search, and the
// server ends them after its idle time.
TEST_F(WebServerTest, IdleConnectionsDoNotDelayASearchAndAreClosed) {
    // Each asks for an index that is not there: a quick answer that keeps the connection, so
    // that all are idle well within the server's idle time.
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int sock = plxprot::test::connectTo(port);
        ASSERT_GE(sock, 0);
        plxprot::test::sendText(sock, get("/?index=nothing&returnXml=Yes&request=a"));
        idle.push_back(sock);
    }
    int answered = 0;
    const auto setupEnd = Clock::now() + std::chrono::seconds(20);
    for (int sock : idle) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(setupEnd - Clock::now()).count());
        answered += readOneReply(sock, std::max(left, 1)).status == 404 ? 1 : 0;
    }
    EXPECT_EQ(answered, 200);

    const int sock = plxprot::test::connectTo(port);
    ASSERT_GE(sock, 0);
    plxprot::test::sendText(sock, get(search));
    const HttpReply reply = readOneReply(sock, 20);
    close(sock);
    EXPECT_EQ(reply.status, 200) << "a search was not answered beside idle connections";
    int stillOpen = 0;
    for (int s : idle) {
        stillOpen += readable(s, 0) ? 0 : 1;
    }
    EXPECT_EQ(stillOpen, 200) << "the search was answered only once idle connections closed";

    // Each idle connection ends: the server closes it (end of stream) within a generous bound.
    int closedByServer = 0;
    const auto closeEnd = Clock::now() + std::chrono::seconds(30);
    for (int s : idle) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(closeEnd - Clock::now()).count());
        char c;
        closedByServer += readable(s, std::max(left, 0)) && recv(s, &c, 1, 0) == 0 ? 1 : 0;
        close(s);
    }
    EXPECT_EQ(closedByServer, 200);
}

// What the server refuses, and what it still takes just inside its bounds.
TEST_F(WebServerTest, BoundsTheRequestsItTakes) {
    const long before = server->peakMemoryKilobytes();
    ASSERT_GT(before, 0);

    // A chunked body that never ends: refused once past the bound, without being held.
    const std::string head =
        "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded"
        "\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'x') + "\r\n";
    uint64_t offered = 0;
    bool headSent = false;
    const HttpReply chunked = sendUntilAnswered(port, [&](std::string& piece) {
        piece = std::exchange(headSent, true) ? chunk : head;
        return offered++ < 4096;  // 256 MB at most
    });
    EXPECT_EQ(chunked.status, 413);
    EXPECT_NE(chunked.body.find("64 KB"), std::string::npos) << chunked.body;
    EXPECT_LT(server->peakMemoryKilobytes() - before, 64 * 1024)
        << "the server held the refused body";

    // Header fields: 100 are taken, 101 and 200,000 are not.
    const auto withFields = [&](int count) {
        std::string request = "GET " + search + " HTTP/1.1\r\n";
        for (int i = 1; i < count; ++i) {
            request += "X-F" + std::to_string(i) + ": 1\r\n";
        }
        return request + "Connection: close\r\n\r\n";
    };
    EXPECT_EQ(askOnce(port, withFields(100)).status, 200);
    EXPECT_EQ(askOnce(port, withFields(101)).status, 431);
    int many = 0;
    const HttpReply manyFields = sendUntilAnswered(port, [&](std::string& piece) {
        piece = many == 0 ? "GET " + search + " HTTP/1.1\r\n" : std::string();
        for (int i = 0; i < 1000; ++i) {
            piece += "X-" + std::to_string(many * 1000 + i) + ": 1\r\n";
        }
        return many++ < 200;
    });
    EXPECT_EQ(manyFields.status, 431);

    // Ranges: one is served, two thousand overlapping ones get the reply once.
    const HttpReply whole = askOnce(port, get(search, "Connection: close\r\n"));
    ASSERT_EQ(whole.status, 200);
    const HttpReply one = askOnce(port, get(search, "Range: bytes=0-9\r\nConnection: close\r\n"));
    EXPECT_EQ(one.status, 206);
    EXPECT_EQ(one.body, whole.body.substr(0, 10));
    std::string ranges = "Range: bytes=0-";
    for (int i = 1; i < 2000; ++i) {
        ranges += ",0-";
    }
    const HttpReply overlapping = askOnce(port, get(search, ranges + "\r\nConnection: close\r\n"));
    EXPECT_TRUE(overlapping.status == 200 || overlapping.status == 416) << overlapping.status;
    EXPECT_LE(overlapping.body.size(), whole.body.size());
    EXPECT_EQ(overlapping.header("content-type").find("multipart"), std::string::npos);
}

// A long request fits a url-encoded POST form up to its 64 KB; a larger form gets a clear 413.
TEST_F(WebServerTest, TakesPostFormsUpToTheirBound) {
    const auto post = [&](size_t size) {
        std::string body = "index=idx&returnXml=Yes&request=apple&pad=";
        body += std::string(size - body.size(), 'p');
        return askOnce(port,
                       "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: " +
                           std::to_string(body.size()) + "\r\n\r\n" + body);
    };
    const HttpReply inside = post(60 * 1024);
    EXPECT_EQ(inside.status, 200) << inside.body;
    EXPECT_NE(inside.body.find("apple.txt"), std::string::npos) << inside.body;
    const HttpReply outside = post(70 * 1024);
    EXPECT_EQ(outside.status, 413);
    EXPECT_NE(outside.body.find("larger than 64 KB"), std::string::npos) << outside.body;
}

// The same search asked twice on a kept-alive connection gets the same answer; asked again after
// its index was brought up to date, the new one.
TEST_F(WebServerTest, ARepeatedSearchSeesAChangeOfItsIndex) {
    const std::string cream = "/?index=idx&returnXml=Yes&request=cream";
    const int sock = plxprot::test::connectTo(port);
    ASSERT_GE(sock, 0);
    plxprot::test::sendText(sock, get(cream));
    const HttpReply first = readOneReply(sock, 20);
    plxprot::test::sendText(sock, get(cream));
    const HttpReply second = readOneReply(sock, 20);
    close(sock);
    ASSERT_EQ(first.status, 200);
    EXPECT_NE(first.body.find("count=\"1\""), std::string::npos) << first.body;
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.body, first.body);

    folder.write("docs/cake.txt", "cake with cream");
    const auto built = testsupport::runProgram(
        TVXSEARCH_PROGRAM,
        {.arguments = {"--build-index", "--index", (folder / "root/idx").string(), "--documents",
                       (folder / "docs").string()}});
    ASSERT_EQ(built.exitCode, 0) << built.errors;
    const HttpReply after = askOnce(port, get(cream, "Connection: close\r\n"));
    EXPECT_EQ(after.status, 200);
    EXPECT_NE(after.body.find("count=\"2\""), std::string::npos) << after.body;
    EXPECT_NE(after.body.find("cake.txt"), std::string::npos) << after.body;
}

// A folder of the index root without an index is "no such index", without the server's paths.
TEST_F(WebServerTest, AFolderWithoutAnIndexIsNotFound) {
    for (const std::string format : {"&returnXml=Yes", ""}) {
        SCOPED_TRACE(format.empty() ? "HTML" : "XML");
        const HttpReply reply =
            askOnce(port, get("/?index=empty&request=apple" + format, "Connection: close\r\n"));
        EXPECT_EQ(reply.status, 404);
        EXPECT_NE(reply.body.find("no index named empty"), std::string::npos) << reply.body;
        EXPECT_EQ(reply.body.find(folder.string()), std::string::npos) << reply.body;
    }
}

// A found document that is swapped for a symbolic link out of its folder is not shown.
TEST_F(WebServerTest, ViewRefusesADocumentSwappedForALink) {
    const std::string document = (folder / "docs/apple.txt").string();
    const std::string view =
        "/?index=idx&cmd=view&request=apple&doc=" + document;  // no byte to escape
    const HttpReply shown = askOnce(port, get(view, "Connection: close\r\n"));
    EXPECT_EQ(shown.status, 200);
    EXPECT_NE(shown.body.find("<mark>apple</mark>"), std::string::npos) << shown.body;

    fs::remove(document);
    fs::create_symlink(folder / "outside/secret.txt", document);
    const HttpReply swapped = askOnce(port, get(view, "Connection: close\r\n"));
    EXPECT_EQ(swapped.status, 403);
    EXPECT_EQ(swapped.body.find("secret"), std::string::npos) << swapped.body;
}

}  // namespace
