// The parts of tvxsearch's server: reading requests as their bytes come, and a request whose
// client goes away, from the socket down to the engine's search.
#include "tvxsearch/serve/searchserver.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "plxprot/tests/testcollection.h"
#include "testsupport/tempfolder.h"
#include "tvxsearch/collection.h"
#include "tvxsearch/searchservice.h"
#include "tvxsearch/serve/requestreader.h"

namespace tvxsearch::serve {
namespace {

using Step = RequestReader::Step;

// One row of the table below. Each piece has one expected step, and the fields left out of a row
// count as empty: a `refusal` of 0 means the request is accepted, and then `body` and `left` are
// compared too. For a refused request those two are not looked at.
struct ReaderCase {
    const char* name;
    std::vector<std::string> pieces;  // handed to the reader one after the other
    std::vector<Step> steps;          // the step after each piece
    int refusal{};
    std::string body{};
    std::string left{};  // what stays for the next request
};

// GoogleTest finds this through the namespace of ReaderCase, so it has to stay beside that type.
// Without it a failing case would be printed as raw bytes instead of by its name.
void PrintTo(const ReaderCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(RequestReaderTest, ReadsOrRefuses) {
    const ReaderCase& c = GetParam();
    plxprot::RequestLimits limits;
    // The bound on the body is 16 bytes here, so that the cases can stand just at it (16,
    // accepted) and just over it (17, refused with 413).
    RequestReader reader(limits, 16);
    std::string input;
    std::vector<Step> steps;
    for (const std::string& piece : c.pieces) {
        // The pieces gather in one string, as bytes from a socket would. The reader takes what it
        // has used out of that string, so after the last piece `input` holds what belongs to the
        // next request.
        input += piece;
        steps.push_back(reader.advance(input));
    }
    // The whole list of steps is compared, not only the last one, so a request declared ready or
    // refused one piece too early fails as well.
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(reader.refusal(), c.refusal);
    if (c.refusal == 0) {
        EXPECT_EQ(reader.request().body, c.body);
        EXPECT_EQ(input, c.left);
    }
}

// The empty line at its end completes a request without a body, so this one piece is enough for
// Ready.
const std::string kGet = "GET /?q=a HTTP/1.1\r\nHost: x\r\n\r\n";

// Chunk sizes are hexadecimal. In "chunked post", 3 bytes "q=a" and 2 bytes "bc" make the body
// "q=abc", the chunk of size 0 ends it, and "GET" stays. In "chunks over the bound", size "10" is
// 16 bytes and fills the bound exactly, so the next size line, "1", is refused before its data
// comes. A Content-Length of 17 is refused at once although the client asks for 100 Continue: it
// must not be invited to send a body that will not be taken.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestReaderTest,
    ::testing::Values(
        ReaderCase{"get in one piece", {kGet}, {Step::Ready}},
        ReaderCase{"get byte by byte, then the next request stays",
                   {"GET / HTTP/1.1\r", "\n", "\r", "\nGET /2"},
                   {Step::More, Step::More, Step::More, Step::Ready},
                   0,
                   "",
                   "GET /2"},
        ReaderCase{"empty lines before the request", {"\r\n\r\n", kGet}, {Step::More, Step::Ready}},
        ReaderCase{"post with a length",
                   {"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nq=", "aGET"},
                   {Step::More, Step::Ready},
                   0,
                   "q=a",
                   "GET"},
        ReaderCase{"post that waits for 100 Continue",
                   {"POST / HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\n", "q=a"},
                   {Step::Continue, Step::Ready},
                   0,
                   "q=a"},
        ReaderCase{"chunked post, then the next request",
                   {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nq=a\r\n",
                    "2\r\nbc\r\n0\r\n\r\nGET"},
                   {Step::More, Step::Ready},
                   0,
                   "q=abc",
                   "GET"},
        ReaderCase{"body just inside the bound",
                   {"POST / HTTP/1.1\r\nContent-Length: 16\r\n\r\n" + std::string(16, 'b')},
                   {Step::Ready},
                   0,
                   std::string(16, 'b')},
        ReaderCase{"length over the bound: refused unread",
                   {"POST / HTTP/1.1\r\nContent-Length: 17\r\nExpect: 100-continue\r\n\r\n"},
                   {Step::Refused},
                   413},
        ReaderCase{"chunks over the bound",
                   {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n" +
                        std::string(16, 'b') + "\r\n",
                    "1\r\n"},
                   {Step::More, Step::Refused},
                   413},
        ReaderCase{"malformed chunk",
                   {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"},
                   {Step::Refused},
                   400},
        ReaderCase{
            "request line over 8 KB", {"GET /" + std::string(8200, 'a')}, {Step::Refused}, 414},
        ReaderCase{"head over 32 KB",
                   {"GET / HTTP/1.1\r\nX: " + std::string(33 * 1024, 'a')},
                   {Step::Refused},
                   431},
        ReaderCase{"101 fields",
                   {[] {
                       std::string head = "GET / HTTP/1.1\r\n";
                       // The 101 fields take only about 900 bytes together, far below 32 KB, so it
                       // is their number that is refused here and not the size of the head.
                       for (int i = 0; i < 101; ++i) {
                           head += "X-" + std::to_string(i) + ": 1\r\n";
                       }
                       return head + "\r\n";
                   }()},
                   {Step::Refused},
                   431},
        ReaderCase{
            "other method", {"PUT / HTTP/1.1\r\nContent-Length: 1\r\n\r\nx"}, {Step::Refused}, 405},
        ReaderCase{"two lengths",
                   {"POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx"},
                   {Step::Refused},
                   400},
        ReaderCase{"unknown coding",
                   {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n"},
                   {Step::Refused},
                   501},
        ReaderCase{"version 2", {"GET / HTTP/2.0\r\n\r\n"}, {Step::Refused}, 505}));

// A handler that waits until its client has gone (at most 20 seconds) and says whether it saw it.
struct WaitingHandler {
    // Guards the three flags, which the server's thread writes and the test's thread waits for.
    // `changed` is notified after they are set.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool sawGone = false;
    bool finished = false;

    // The returned function keeps a pointer to this object, so the object must outlive the server
    // that calls it. The test declares it before the server for that reason.
    HttpHandler handler() {
        return [this](const ServeRequest& request, ServeReply& reply) {
            {
                // The lock is held only to set the flag. Kept through the loop below, it would
                // stop waitFor from seeing `started` while the handler is still running.
                std::lock_guard<std::mutex> lock(mutex);
                started = true;
            }
            changed.notify_all();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            // Asks every 10 ms. The deadline lets the handler return even if the client's going is
            // never noticed, and `sawGone` then stays false.
            while (!request.clientGone() && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::lock_guard<std::mutex> lock(mutex);
            // Set under the same lock as `finished`, so a thread that has seen `finished` also
            // sees the right `sawGone`.
            sawGone = request.clientGone();
            finished = true;
            reply.status = 200;
            changed.notify_all();
        };
    }

    // Waits for `flag`, at most 20 seconds.
    bool waitFor(const bool& flag) {
        // `flag` is a reference to a field of this object, read again under the mutex at each
        // wake-up. A flag set before the wait began returns true at once, so an early notification
        // is not lost; on a timeout the result is the flag's value at that moment.
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(20), [&] { return flag; });
    }
};

TEST(SearchServerTest, ARequestLearnsThatItsClientHasGone) {
    WaitingHandler waiting;
    SearchServer server(ServerSettings(), waiting.handler());
    std::string error;
    ASSERT_TRUE(server.listen(error)) << error;
    // run() keeps its thread until stop() is called, so it gets one of its own. The order matters:
    // listen, run, the clients, then stop before join, or join would wait for ever.
    std::thread loop([&] { server.run(); });

    const int sock = plxprot::test::connectTo(server.port());
    ASSERT_GE(sock, 0);
    plxprot::test::sendText(sock, "GET /?q=slow HTTP/1.1\r\nHost: x\r\n\r\n");
    // The client may close only once the handler is running; otherwise the test would not show
    // that a request already being answered learns of it.
    EXPECT_TRUE(waiting.waitFor(waiting.started)) << "the request did not reach the handler";
    close(sock);
    EXPECT_TRUE(waiting.waitFor(waiting.finished));
    EXPECT_TRUE(waiting.sawGone) << "the handler was not told that its client went";

    server.stop();
    loop.join();
}

// At its most connections, a newcomer ends the connection that has been idle longest.
TEST(SearchServerTest, ANewcomerEndsTheConnectionIdleLongest) {
    ServerSettings settings;
    // The three idle connections below fill this bound, so the fourth can be served only if one of
    // them is ended.
    settings.maxConnections = 3;
    SearchServer server(settings, [](const ServeRequest&, ServeReply& reply) {
        reply.status = 200;
        reply.body = "ok";
    });
    std::string error;
    ASSERT_TRUE(server.listen(error)) << error;
    std::thread loop([&] { server.run(); });

    std::vector<int> idle;
    for (int i = 0; i < 3; ++i) {
        idle.push_back(plxprot::test::connectTo(server.port()));
        ASSERT_GE(idle.back(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // accepted in this order
    }
    const int sock = plxprot::test::connectTo(server.port());
    ASSERT_GE(sock, 0);
    // Asking for the connection to be closed lets the client read up to its end instead of waiting
    // on a kept-alive connection.
    plxprot::test::sendText(sock, "GET / HTTP/1.1\r\nConnection: close\r\n\r\n");
    std::string raw = plxprot::test::receiveAll(sock);
    close(sock);
    EXPECT_EQ(plxprot::test::takeReply(raw).body, "ok");
    char c;
    // recv gives 0 when the other side has ended the connection in order.
    EXPECT_EQ(recv(idle[0], &c, 1, 0), 0) << "the oldest idle connection was not ended";
    for (size_t i = 1; i < idle.size(); ++i) {
        // An open connection with nothing to read gives -1 under MSG_DONTWAIT, where a blocking
        // recv would hang. A 0 here would mean that the wrong connection was ended.
        EXPECT_EQ(recv(idle[i], &c, 1, MSG_DONTWAIT), -1) << "connection " << i << " was ended";
    }
    for (int s : idle) {
        close(s);
    }
    server.stop();
    loop.join();
}

// The server's end of the connection whose client end is `client`, both in this process; -1 when
// there is none.
int serverEndOf(int client) {
    sockaddr_storage local{};
    socklen_t length = sizeof local;
    // The client's own address is what the server's socket has as its peer, so the two ends are
    // matched by comparing these addresses.
    if (getsockname(client, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return -1;
    }
    std::error_code ec;
    // With `ec` given, a folder that cannot be opened yields no entries instead of throwing, and
    // the result is -1.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        // getpeername fails for plain files and for listening sockets, which passes them over. It
        // also overwrites `peerLength`, so both variables are set afresh for each entry.
        if (fd != client && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 &&
            peerLength == length && std::memcmp(&peer, &local, length) == 0) {
            // The descriptor still belongs to the server: a caller may inspect it but must not
            // close it.
            return fd;
        }
    }
    return -1;
}

// Replies are sent at once on a kept-alive connection too: the second reply of a connection
// does not wait for the client's acknowledgement of the first (TCP_NODELAY on its socket).
TEST(SearchServerTest, AKeptAliveConnectionSendsWithoutDelay) {
    SearchServer server(ServerSettings(), [](const ServeRequest&, ServeReply& reply) {
        reply.status = 200;
        reply.body = "ok";
    });
    std::string error;
    ASSERT_TRUE(server.listen(error)) << error;
    std::thread loop([&] { server.run(); });

    const int sock = plxprot::test::connectTo(server.port());
    ASSERT_GE(sock, 0);
    std::string raw;
    for (int i = 0; i < 2; ++i) {
        plxprot::test::sendText(sock, "GET /?q=a HTTP/1.1\r\nHost: x\r\n\r\n");
        char buffer[4096];
        // The connection stays open after a reply, so its end cannot be found by reading until
        // recv gives 0. The empty line followed by the body "ok" marks it instead, even when it
        // comes in several parts.
        while (raw.find("\r\n\r\nok") == std::string::npos) {
            const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
            ASSERT_GT(got, 0) << "the connection ended after " << i << " replies";
            raw.append(buffer, static_cast<size_t>(got));
        }
        EXPECT_EQ(plxprot::test::takeReply(raw).body, "ok");
    }
    // The option cannot be seen from the client's side, so it is read from the server's socket,
    // which is in this same process. This has to happen before `sock` is closed.
    const int end = serverEndOf(sock);
    ASSERT_GE(end, 0) << "the server's end of the connection was not found";
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(getsockopt(end, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0) << "TCP_NODELAY is off on the kept-alive connection";
    close(sock);
    server.stop();
    loop.join();
}

// The search itself stops when it is told that nobody waits for it: it lists no document.
TEST(SearchServerTest, ASearchStopsWhenItsAnswerIsNoLongerAwaited) {
    testsupport::TempFolder folder("tvxsearch-stop");
    for (int i = 0; i < 20; ++i) {
        folder.write("docs/page" + std::to_string(i) + ".txt", "apple number " + std::to_string(i));
    }
    ASSERT_EQ(buildCollectionIndex((folder / "index").string(), (folder / "docs").string(), "", ""),
              "");
    ServiceSettings settings;
    settings.indexFolder = (folder / "index").string();
    settings.documentsFolder = (folder / "docs").string();
    FormFields form;
    std::string error;
    ASSERT_TRUE(form.Parse("request=apple&returnXml=Yes", error)) << error;

    // The first search, with no `stopped` set, shows that all 20 documents match. The count of 0
    // further down can then only come from the stop.
    const Reply awaited = answer(settings, form);
    EXPECT_NE(awaited.body.find("count=\"20\""), std::string::npos) << awaited.body;
    int asked = 0;
    // Says stop from the first time it is asked, and counts the calls, so the test also shows that
    // the search did ask.
    settings.stopped = [&asked] {
        ++asked;
        return true;
    };
    const Reply stopped = answer(settings, form);
    EXPECT_GT(asked, 0);
    EXPECT_NE(stopped.body.find("count=\"0\""), std::string::npos) << stopped.body;
}

}  // namespace
}  // namespace tvxsearch::serve
