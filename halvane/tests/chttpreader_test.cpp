/*
 * Checks the page reader by real HTTP exchanges with servers on the local machine.
 * SetUpTestSuite() registers routes that each show one kind of server behaviour and starts two
 * servers, which the fixture's tests share, while every test gets a reader of its own. A test sets
 * options, calls GetPage() and compares the result, status, error and body. Handlers run on server
 * threads, so what they share with the tests is atomic or guarded by a mutex. The last tests check
 * error texts and date parsing without a server.
 */
#include "halvane/chttpreadermfc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/ddebuglog.h"
#include "testsupport/localhttpserver.h"
#include "testsupport/tempfolder.h"

using namespace common;

namespace {

using namespace std::chrono_literals;

const std::string kBasicCredentials = "Basic dXNlcjpzZWNyZXQ=";  // user:secret

// Collects what the reader tells its observer.
class RecordingObserver : public CHttpReaderObserver {
public:
    void OnPageStart(const std::string& url) override { events.push_back("start " + url); }
    void OnProgress(const std::string&, int64_t total, int64_t received) override {
        // The announced length comes first and the bytes received so far second, so "progress 2500
        // 1024" is the first block of a 2500-byte page.
        events.push_back("progress " + std::to_string(total) + " " + std::to_string(received));
        // The event is recorded before the throw, so the list still shows the call that failed.
        if (throwOnProgress)
            throw std::runtime_error("observer failed");
    }
    void OnPageDone(const std::string& url, size_t size, const std::string& type) override {
        events.push_back("done " + url + " " + std::to_string(size) + " " + type);
    }

    std::vector<std::string> events;
    bool throwOnProgress = false;
};

// Answers no twice and yes from the third question on, which lets two blocks of a longer body
// through.
class StopAtOnce : public CHttpReaderCancelSource {
public:
    bool ShouldStop() override { return ++asked > 2; }
    int asked = 0;
};

// A body of `size` bytes sent in blocks of 1024 with a pause after each.
void slowBody(httplib::Response& response, size_t size) {
    // The provider runs after the handler has returned, so it captures size by value. A body of 6
    // * 1024 bytes takes six blocks and at least 120 ms, long enough for the time limit tests to
    // interrupt it.
    response.set_content_provider(
        size, "text/plain", [size](size_t offset, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(20ms);
            const std::string block(std::min<size_t>(1024, size - offset), 's');
            sink.write(block.data(), block.size());
            return true;
        });
}

// The servers are static because starting them for each test would be slow and the routes keep
// hardly any state. A test that changes a static member must allow for its value from an earlier
// test.
class CHttpReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Requests to 127.0.0.1 must not go to a proxy of the environment.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        server_ = new LocalHttpServer;
        httplib::Server& s = server_->server();
        // One request a connection, as the reader makes: a body without length or chunks ends
        // when the server closes the connection, at once rather than after a keep-alive wait.
        s.set_keep_alive_max_count(1);
        s.Get("/page", [](const httplib::Request& request, httplib::Response& response) {
            response.set_header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
            // Echoes the User-Agent, so that the body shows what the reader sent:
            // "agent=TolvenixSpider" is 20 bytes, the size that the observer's events expect.
            response.set_content("agent=" + request.get_header_value("User-Agent"),
                                 "text/plain; charset=utf-8");
        });
        s.Get("/located", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Location", "http://example.invalid/real");
            response.set_content("x", "text/html");
        });
        // Counts down by one redirect per request, so "/redirect/8" needs exactly eight redirects
        // to reach the final body at "/redirect/0".
        s.Get(R"(/redirect/(\d+))", [](const httplib::Request& request, httplib::Response& r) {
            const int left = std::stoi(request.matches[1]);
            if (left == 0) {
                r.set_content("final body", "text/plain");
                return;
            }
            // Odd numbers answer 301 and even ones 307, so a longer chain covers both codes.
            r.set_redirect("/redirect/" + std::to_string(left - 1), left % 2 ? 301 : 307);
            // Gives the redirect a body, which the test looks for when the reader stops at a
            // redirect.
            r.set_content("moved", "text/plain");
        });
        s.Get("/self", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(server_->url("/self"), 303);
        });
        // Without a leading slash the target resolves against the folder of the request, which
        // leads back to the same page.
        s.Get("/self-relative", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("self-relative", 302);
        });
        // Resolves to "/redirect/0", which answers at once with the final body.
        s.Get("/relative", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("redirect/0", 302);
        });
        s.Get("/empty-location", [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", "");
        });
        s.Get("/to-ftp", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("ftp://127.0.0.1/file", 302);
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& request, httplib::Response& r) {
            r.status = std::stoi(request.matches[1]);
            r.set_content("error page " + std::string(request.matches[1]), "text/html");
        });
        // The status alone with no content, for replies such as 304 that carry no body, and to
        // show that an error needs no error page.
        s.Get(R"(/bare-status/(\d+))", [](const httplib::Request& request, httplib::Response& r) {
            r.status = std::stoi(request.matches[1]);
        });
        // The address in Content-Location is expected at the end of the reader's "Not found" text.
        s.Get("/located-404", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_header("Content-Location", "http://example.invalid/gone");
        });
        s.Get("/no-length", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain",
                                                  [](size_t, httplib::DataSink& sink) {
                                                      sink.write("chunked", 7);
                                                      sink.done();
                                                      return true;
                                                  });
        });
        s.Get("/longer", [](const httplib::Request&, httplib::Response& response) {
            // Announces 100 bytes, sends 10 and closes.
            response.set_content_provider(100, "text/plain",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              sink.write("0123456789", 10);
                                              // Returning false breaks off the reply, so 90 of the
                                              // announced 100 bytes are outstanding; the expected
                                              // error text names that number.
                                              return false;
                                          });
        });
        s.Get("/shorter", [](const httplib::Request&, httplib::Response& response) {
            // Announces 5 bytes, sends 20.
            response.set_content_provider(5, "text/plain",
                                          [](size_t, size_t, httplib::DataSink& sink) {
                                              // All 20 bytes leave in one write, but the reader
                                              // must stop at the announced length and keep
                                              // "01234".
                                              sink.write("0123456789abcdefghij", 20);
                                              return true;
                                          });
        });
        s.Get("/until-close", [](const httplib::Request&, httplib::Response& response) {
            // Neither a length nor chunks: the body ends with the connection.
            response.set_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                // The offset is the number of bytes sent so far: blocks go out at 0, 1000 and
                // 2000, and the call at 3000 ends the body.
                if (offset >= 3000) {
                    sink.done();
                    return true;
                }
                const std::string block(1000, 'u');
                // Passing on the result of write() ends the provider when the reader has hung up
                // early, as it does when the reply is over its size limit.
                return sink.write(block.data(), block.size());
            });
        });
        s.Get("/many-chunks", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "text/plain", [](size_t offset, httplib::DataSink& sink) {
                    if (offset >= 5000) {
                        sink.done();
                        return true;
                    }
                    // Each block has its own letter, from "a" at offset 0 to "j" at 4500, so a
                    // lost or swapped block at either end shows in the body.
                    const std::string block(500, static_cast<char>('a' + offset / 500));
                    return sink.write(block.data(), block.size());
                });
        });
        s.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("text/plain",
                                                  [](size_t, httplib::DataSink& sink) {
                                                      const std::string block(65536, 'e');
                                                      // Nothing else ends this body: the provider stops
                                                      // only when write() fails because the reader has
                                                      // closed the connection.
                                                      return sink.write(block.data(), block.size());
                                                  });
        });
        s.Get("/held", [](const httplib::Request&, httplib::Response& response) {
            // Announces 100 bytes, sends 10 and holds the connection until released.
            response.set_content_provider(
                100, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset == 0)
                        return sink.write("0123456789", 10);
                    const auto until = std::chrono::steady_clock::now() + 10s;
                    // The ten-second bound lets the server thread finish even when no test sets
                    // the flag.
                    while (!releaseHeld_ && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(10ms);
                    return false;
                });
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(2500, 'b'), "application/octet-stream");
        });
        s.Get("/slow", [](const httplib::Request&, httplib::Response& response) {
            slowBody(response, 6 * 1024);
        });
        s.Get("/slow-redirect", [](const httplib::Request&, httplib::Response& response) {
            // Longer than the 20 ms limit used with this route, so the time is already spent when
            // the redirect arrives.
            std::this_thread::sleep_for(30ms);
            response.set_redirect("/slow", 302);
        });
        s.Get("/delay", [](const httplib::Request&, httplib::Response& response) {
            // Well above the 100 ms receive time-out used with this route, so no part of the reply
            // can arrive in time.
            std::this_thread::sleep_for(600ms);
            response.set_content("late", "text/plain");
        });
        s.Get("/auth", [](const httplib::Request& request, httplib::Response& response) {
            // Both missing and wrong credentials get the 401 with its challenge, so a reader that
            // sends them only on demand has something to answer.
            if (request.get_header_value("Authorization") != kBasicCredentials) {
                response.status = 401;
                response.set_header("WWW-Authenticate", "Basic realm=\"halvane\"");
                response.set_content("denied", "text/plain");
                return;
            }
            response.set_content("welcome", "text/plain");
        });
        s.Get("/to-other-server", [](const httplib::Request&, httplib::Response& response) {
            // other_ is still null when this handler is registered. It is read only when a request
            // comes in, after the set-up below has made that server.
            response.set_redirect(other_->url("/auth"), 302);
        });
        // If this fails, the set-up returns with other_ still null, which TearDownTestSuite() can
        // delete without harm.
        ASSERT_TRUE(server_->start());

        other_ = new LocalHttpServer;
        other_->server().Get(
            "/auth", [](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard<std::mutex> lock(otherMutex_);
                // A request without the header is recorded as an empty string, so the list shows
                // that the request came as well as that it carried nothing.
                otherAuthorizations_.push_back(request.get_header_value("Authorization"));
                response.status = 401;
                response.set_header("WWW-Authenticate", "Basic realm=\"other\"");
            });
        ASSERT_TRUE(other_->start());
    }

    static void TearDownTestSuite() {
        // This server goes first, because its "/to-other-server" handler uses other_.
        delete server_;
        delete other_;
        server_ = other_ = nullptr;
    }

    static std::string url(const std::string& path) { return server_->url(path); }

    static LocalHttpServer* server_;
    static LocalHttpServer* other_;
    // Set by the test thread and read by the server thread that holds the "/held" connection.
    static std::atomic<bool> releaseHeld_;
    static std::mutex otherMutex_;
    static std::vector<std::string> otherAuthorizations_;
    // Made anew for each test, so options, observers and cancel sources do not carry over.
    CHttpReaderMFC reader_;
};

LocalHttpServer* CHttpReaderTest::server_ = nullptr;
LocalHttpServer* CHttpReaderTest::other_ = nullptr;
std::atomic<bool> CHttpReaderTest::releaseHeld_{false};
std::mutex CHttpReaderTest::otherMutex_;
std::vector<std::string> CHttpReaderTest::otherAuthorizations_;

TEST_F(CHttpReaderTest, FetchesAPage) {
    RecordingObserver observer;
    // The reader is given a pointer to a local object, which must live until the last GetPage() of
    // the test.
    reader_.SetObserver(&observer);
    EXPECT_STREQ(reader_.ReaderName(), "CHttpReaderMFC");
    ASSERT_EQ(reader_.GetPage(url("/page")), 0) << reader_.ErrorText();
    EXPECT_EQ(reader_.Body(), "agent=TolvenixSpider");
    EXPECT_EQ(reader_.Status(), 200);
    EXPECT_EQ(reader_.ErrorCode(), 0);
    EXPECT_EQ(reader_.ErrorText(), "");
    EXPECT_EQ(reader_.ContentType(), "text/plain; charset=utf-8");
    EXPECT_EQ(reader_.PageUrl(), url("/page"));
    EXPECT_EQ(reader_.LastModifiedText(), "Sun, 06 Nov 1994 08:49:37 GMT");
    // The fields are year, month, day of week, day and then the time; the 0 stands for Sunday.
    EXPECT_EQ(reader_.PageDate(), (SystemTimeRecord{1994, 11, 0, 6, 8, 49, 37, 0}));
    // The 20 bytes fit in one block of 1024, hence a single progress event.
    EXPECT_EQ(observer.events,
              (std::vector<std::string>{"start " + url("/page"), "progress 20 20",
                                        "done " + url("/page") + " 20 text/plain; charset=utf-8"}));

    // The next page starts from nothing: no Last-Modified gives the time of the fetch.
    ASSERT_EQ(reader_.GetPage(url("/located")), 0);
    EXPECT_EQ(reader_.PageUrl(), "http://example.invalid/real");
    EXPECT_EQ(reader_.LastModifiedText(), "");
    // The time of the fetch cannot be known exactly, so only a lower bound for the year is
    // checked.
    EXPECT_GE(reader_.PageDate().year, 2024);
}

TEST_F(CHttpReaderTest, ReadsTheBodyInBlocks) {
    RecordingObserver observer;
    reader_.SetObserver(&observer);
    ASSERT_EQ(reader_.GetPage(url("/big")), 0);
    EXPECT_EQ(reader_.Body(), std::string(2500, 'b'));
    // Leaves out the first and last events, "start" and "done". The rest shows blocks of 1024,
    // 1024 and 452 bytes as running totals.
    EXPECT_EQ(std::vector<std::string>(observer.events.begin() + 1, observer.events.end() - 1),
              (std::vector<std::string>{"progress 2500 1024", "progress 2500 2048",
                                        "progress 2500 2500"}));
}

TEST_F(CHttpReaderTest, Redirects) {
    // status, body and finalPath describe the last page fetched, not the one asked for. From
    // "/redirect/9" eight redirects lead to "/redirect/1", whose own 301 is then the result.
    struct Case {
        std::string path;
        int result;
        int status;
        std::string body;
        std::string finalPath;
    } cases[] = {
        {"/redirect/1", 0, 200, "final body", "/redirect/0"},
        {"/redirect/8", 0, 200, "final body", "/redirect/0"},
        // The ninth redirect is not followed; no error is recorded.
        {"/redirect/9", -1, 301, "moved", "/redirect/1"},
        {"/self", -1, 303, "", "/self"},
        {"/self-relative", -1, 302, "", "/self-relative"},
        {"/empty-location", -1, 302, "", "/empty-location"},
        {"/relative", 0, 200, "final body", "/redirect/0"},
        // Not a redirect, and no error.
        {"/bare-status/304", -1, 304, "", "/bare-status/304"},
        {"/status/300", -1, 300, "error page 300", "/status/300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // One reader serves all the cases, so each also shows that nothing of the previous page is
        // left behind.
        EXPECT_EQ(reader_.GetPage(url(c.path)), c.result);
        EXPECT_EQ(reader_.Status(), c.status);
        EXPECT_EQ(reader_.Body(), c.body);
        EXPECT_EQ(reader_.RequestedUrl(), url(c.finalPath));
        // The result can be -1 while the error code is 0 and the text empty: a redirect that is
        // not followed counts as no page but not as an error. A caller must therefore check the
        // result of GetPage(), not just ErrorCode().
        EXPECT_EQ(reader_.ErrorCode(), 0);
        EXPECT_EQ(reader_.ErrorText(), "");
    }
}

TEST_F(CHttpReaderTest, ServerErrors) {
    // 401, 403 and 407 share one wording, 404 has its own and the 5xx codes tried here read as a
    // failed connection. What follows the last colon is the Content-Location, or nothing when the
    // server sent none.
    struct Case {
        std::string path;
        int status;
        std::string text;
        std::string body;
    } cases[] = {
        {"/status/401", 401, "401: Access denied: ", "error page 401"},
        {"/status/403", 403, "403: Access denied: ", "error page 403"},
        {"/status/407", 407, "407: Access denied: ", "error page 407"},
        {"/status/404", 404, "404: Not found: ", "error page 404"},
        {"/bare-status/404", 404, "404: Not found: ", ""},
        {"/located-404", 404, "404: Not found: http://example.invalid/gone", ""},
        {"/status/500", 500, "500: Could not connect to ", "error page 500"},
        {"/bare-status/503", 503, "503: Could not connect to ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(reader_.GetPage(url(c.path)), -1);
        EXPECT_EQ(reader_.ErrorCode(), c.status);
        EXPECT_EQ(reader_.Status(), c.status);
        EXPECT_EQ(reader_.ErrorText(), c.text);
        // The server's error page is kept as the body although the fetch failed, so that it can be
        // shown to the user.
        EXPECT_EQ(reader_.Body(), c.body);
    }
}

TEST_F(CHttpReaderTest, BodiesAreReadToTheirEndAndNoFurther) {
    struct Case {
        std::string path;
        int result;
        std::string body;
        std::string errorText;
    } cases[] = {
        {"/no-length", 0, "chunked", ""},
        {"/many-chunks", 0, "", ""},  // body checked below
        {"/until-close", 0, std::string(3000, 'u'), ""},
        {"/shorter", 0, "01234", ""},
        // Cut short: a failure that keeps what came.
        {"/longer", -1, "0123456789",
         "-1: Could not connect to  transfer closed with 90 bytes remaining to read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(reader_.GetPage(url(c.path)), c.result) << reader_.ErrorText();
        EXPECT_EQ(reader_.ErrorText(), c.errorText);
        if (c.path == "/many-chunks") {
            // Must be an ASSERT: with a body shorter than 4998 bytes the substr() below would
            // throw.
            ASSERT_EQ(reader_.Body().size(), 5000u);
            EXPECT_EQ(reader_.Body().substr(0, 2), "aa");
            EXPECT_EQ(reader_.Body().substr(4998), "jj");
        } else {
            EXPECT_EQ(reader_.Body(), c.body);
        }
        // The status comes with the headers, so it stays 200 even for the body that was cut short.
        EXPECT_EQ(reader_.Status(), 200);
    }
}

TEST_F(CHttpReaderTest, ReplySizeIsCapped) {
    // The three pages cover a body with a known length, one that ends with the connection and one
    // in chunks without end, so the limit cannot rest on the announced length alone.
    reader_.Options().maxBodySize = 1000;
    for (const char* path : {"/big", "/until-close", "/endless"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(reader_.GetPage(url(path)), -1);
        EXPECT_EQ(reader_.ErrorCode(), -1);
        EXPECT_EQ(reader_.ErrorText(), "-1: Could not connect to  Reply larger than 1000 bytes\n");
        // The body is cut exactly at the limit, even though one block of 1024 bytes would already
        // pass it.
        EXPECT_EQ(reader_.Body().size(), 1000u);
    }
    // Just inside the limit.
    reader_.Options().maxBodySize = 2500;
    // The limit is inclusive: 2500 bytes are accepted with a limit of 2500.
    EXPECT_EQ(reader_.GetPage(url("/big")), 0) << reader_.ErrorText();
    EXPECT_EQ(reader_.Body().size(), 2500u);
}

TEST_F(CHttpReaderTest, ABodyHeldBackRunsIntoTheReceiveTimeOut) {
    // The flag is static and this test leaves it set, so it must be cleared first for a repeated
    // run.
    releaseHeld_ = false;
    reader_.Options().receiveTimeout = 200;
    EXPECT_EQ(reader_.GetPage(url("/held")), -1);
    // Released before the checks, so that the server thread ends its wait soon instead of after
    // ten seconds.
    releaseHeld_ = true;
    // A time-out within the body gives the same text as a failed connection; only the status of
    // 200 and the bytes kept show that the server had answered.
    EXPECT_EQ(reader_.ErrorText(), "-1005: Unable to connect to ");
    EXPECT_EQ(reader_.Body(), "0123456789");
    EXPECT_EQ(reader_.Status(), 200);
}

TEST(CHttpReaderOptionsTest, ZeroTimeOutsMeanTheSystemsValues) {
    CHttpReaderOptions options;
    EXPECT_EQ(options.connectTimeout, 0u);
    EXPECT_EQ(options.receiveTimeout, 0u);
    EXPECT_EQ(CHttpReaderOptions::kSystemConnectTimeout, 60000u);
    EXPECT_EQ(CHttpReaderOptions::kSystemReceiveTimeout, 60000u);
    // 64 shifted left by 20 is 67108864 bytes, or 64 MiB.
    EXPECT_EQ(options.maxBodySize, size_t{64} << 20);
}

TEST_F(CHttpReaderTest, InvalidUrls) {
    // In order: another scheme, no host, a single slash, an empty text and no scheme.
    for (const char* bad : {"ftp://127.0.0.1/x", "http://", "https:/x.org/", "", "localhost/x"}) {
        EXPECT_EQ(reader_.GetPage(bad), -1) << bad;
        EXPECT_EQ(reader_.ErrorCode(), -1004) << bad;
        EXPECT_EQ(reader_.ErrorText(), "-1004: Invalid URL ") << bad;
        EXPECT_EQ(reader_.RequestedUrl(), bad);
    }
    // Any case of the scheme is a web URL.
    std::string upper = url("/page");
    // Replaces the four letters of "http" and leaves the rest of the address as it was.
    upper.replace(0, 4, "HTTP");
    EXPECT_EQ(reader_.GetPage(upper), 0) << reader_.ErrorText();
    // A redirect to another scheme is refused the same way.
    EXPECT_EQ(reader_.GetPage(url("/to-ftp")), -1);
    EXPECT_EQ(reader_.ErrorText(), "-1004: Invalid URL ");
    // RequestedUrl() names the refused target of the redirect, not the page first asked for.
    EXPECT_EQ(reader_.RequestedUrl(), "ftp://127.0.0.1/file");
}

TEST_F(CHttpReaderTest, ConnectionFailures) {
    int closedPort = 0;
    {
        // Starting a server and ending it with this scope yields a port number on which nothing
        // should be listening any more.
        LocalHttpServer gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.port();
    }
    // A refused connection has no further detail. A malformed host, with a space or an unclosed
    // bracket, adds "Unable to open server", and a space in the path adds "Unable to open file".
    struct Case {
        std::string url;
        std::string text;
    } cases[] = {
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "-1005: Unable to connect to "},
        {"http://exa mple.invalid/x", "-1005: Unable to connect to  Unable to open server\n"},
        {"http://[::1/x", "-1005: Unable to connect to  Unable to open server\n"},
        {url("/a page"), "-1005: Unable to connect to  Unable to open file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(reader_.GetPage(c.url), -1);
        EXPECT_EQ(reader_.ErrorCode(), -1005);
        EXPECT_EQ(reader_.ErrorText(), c.text);
        // No reply came, so there is no status, unlike a failure in the middle of a body.
        EXPECT_EQ(reader_.Status(), 0);
    }
}

TEST_F(CHttpReaderTest, ReceiveTimeOut) {
    reader_.Options().receiveTimeout = 100;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(reader_.GetPage(url("/delay")), -1);
    // The page takes 600 ms to answer, so returning within 550 ms proves that the reader did not
    // wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 550ms);
    EXPECT_EQ(reader_.ErrorText(), "-1005: Unable to connect to ");
    EXPECT_EQ(reader_.Status(), 0);
}

TEST_F(CHttpReaderTest, TimeLimitStopsASlowBody) {
    // The limit is in milliseconds, while "/slow" needs at least 120 ms for its body.
    reader_.Options().timeLimit = 1;
    EXPECT_EQ(reader_.GetPage(url("/slow")), -1);
    EXPECT_EQ(reader_.ErrorCode(), -1001);
    EXPECT_EQ(reader_.ErrorText(), "-1001: Timeout (limit = 1ms)");
    // Running out of time counts as cancelled too; the error code -1001 tells it from a stop by
    // the cancel source, which leaves the code at 0.
    EXPECT_TRUE(reader_.Cancelled());
    EXPECT_EQ(reader_.Status(), 200);
    EXPECT_LT(reader_.Body().size(), 6u * 1024);

    // The limit counts from the start of GetPage, across redirects.
    reader_.Options().timeLimit = 20;
    EXPECT_EQ(reader_.GetPage(url("/slow-redirect")), -1);
    EXPECT_EQ(reader_.ErrorCode(), -1001);
    EXPECT_EQ(reader_.Body(), "");

    // The count starts afresh with each GetPage(), so the two time-outs before do not affect this
    // fetch.
    reader_.Options().timeLimit = 60000;
    EXPECT_EQ(reader_.GetPage(url("/slow")), 0);
    EXPECT_EQ(reader_.Body().size(), 6u * 1024);
}

TEST_F(CHttpReaderTest, CancelSourceStopsBetweenBlocks) {
    StopAtOnce stop;
    reader_.SetCancelSource(&stop);
    RecordingObserver observer;
    reader_.SetObserver(&observer);
    EXPECT_EQ(reader_.GetPage(url("/big")), -1);
    EXPECT_TRUE(reader_.Cancelled());
    EXPECT_EQ(reader_.ErrorCode(), 0);
    // Two blocks of 1024 bytes were kept; the remaining 452 of the 2500 were not.
    EXPECT_EQ(reader_.Body(), std::string(2048, 'b'));
    // Two answers of no and the one yes: the reader does not ask again once it has been told to
    // stop.
    EXPECT_EQ(stop.asked, 3);
    // The page is still reported as done, with what arrived.
    EXPECT_EQ(observer.events.back(), "done " + url("/big") + " 2048 application/octet-stream");
}

TEST_F(CHttpReaderTest, ExceptionDuringTransferIsError) {
    RecordingObserver observer;
    observer.throwOnProgress = true;
    reader_.SetObserver(&observer);
    // The observer's exception must not leave GetPage(). It becomes a result of -1 with a fixed
    // text, in which the exception's own message does not appear.
    EXPECT_EQ(reader_.GetPage(url("/page")), -1);
    EXPECT_EQ(reader_.ErrorCode(), -1);
    EXPECT_EQ(reader_.ErrorText(), "-1: Could not connect to  Unknown Exception\n");
}

// What accessCallback() records and how it behaves: answer is returned for the first two calls,
// and supply decides whether it fills in the right credentials.
struct CallbackLog {
    std::vector<std::string> calls;
    int answer = 1;
    bool supply = true;
};

int accessCallback(uintptr_t userData, const std::string& url, int32_t status,
                   CHttpReaderCredentials* credentials) {
    // userData carries the address of the test's log as an integer, so the log must outlive the
    // fetch.
    auto* log = reinterpret_cast<CallbackLog*>(userData);
    log->calls.push_back(std::to_string(status) + " " + url);
    if (log->supply)
        *credentials = {"user", "secret"};
    // The current call is already in the list, so calls one and two return answer and the third
    // returns 0, which makes the reader give up. Without this the reader could ask without end.
    return log->calls.size() < 3 ? log->answer : 0;
}

TEST_F(CHttpReaderTest, AccessCallbackSuppliesCredentials) {
    CallbackLog log;
    reader_.Options().accessCallback = &accessCallback;
    reader_.Options().userData = reinterpret_cast<uintptr_t>(&log);
    ASSERT_EQ(reader_.GetPage(url("/auth")), 0) << reader_.ErrorText();
    EXPECT_EQ(reader_.Body(), "welcome");
    // One call is enough: the first request is refused with 401, the callback supplies the
    // credentials and the next request succeeds.
    EXPECT_EQ(log.calls, std::vector<std::string>{"401 " + url("/auth")});

    // Wrong credentials: asked again until the callback gives up.
    log = {};
    // With supply off the callback leaves these wrong credentials as they are, so each attempt is
    // refused until the third call returns 0.
    reader_.Options().credentials = {"user", "wrong"};
    log.supply = false;
    EXPECT_EQ(reader_.GetPage(url("/auth")), -1);
    EXPECT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(reader_.ErrorText(), "401: Access denied: ");
    EXPECT_EQ(reader_.Body(), "denied");

    // Credentials given up front are sent when the server asks for them.
    reader_.Options().accessCallback = nullptr;
    reader_.Options().credentials = {"user", "secret"};
    EXPECT_EQ(reader_.GetPage(url("/auth")), 0) << reader_.ErrorText();
}

TEST_F(CHttpReaderTest, CredentialsStayWithTheirServer) {
    reader_.Options().credentials = {"user", "secret"};
    EXPECT_EQ(reader_.GetPage(url("/to-other-server")), -1);
    EXPECT_EQ(reader_.ErrorCode(), 401);
    EXPECT_EQ(reader_.RequestedUrl(), other_->url("/auth"));
    std::lock_guard<std::mutex> lock(otherMutex_);
    // A single entry that is empty: one request reached the other server, without credentials, and
    // its 401 did not make the reader send them. The list is shared by the suite, so another test
    // that uses this route would add to it.
    EXPECT_EQ(otherAuthorizations_, std::vector<std::string>{""});
}

TEST_F(CHttpReaderTest, WritesItsStepsToTheDiagnosticLog) {
    testsupport::TempFolder folder;
    const std::string logFolder = (folder / "").string();
    {
        // The log lives only within this block, so it is closed before the file is read back.
        DDebugLog log("reader.log", logFolder.c_str(), DDebugLog::kEnableAtOnce, nullptr, nullptr,
                      DDebugLog::Policy{.byteOrderMark = false,
                                        .numberedNameWhenHeld = false,
                                        .truncateCommand = false,
                                        .debuggerPrefix = "[tvxengine]"});
        reader_.GetPage(url("/redirect/1"));
        reader_.GetPage(url("/bare-status/404"));
    }
    std::ifstream file((folder / "reader.log").string(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The closing line names the address first asked for, even after a redirect. "final body" has
    // 10 bytes, hence "10 (0xa)". The failed page logs its error in place of size and type.
    EXPECT_EQ(text, "<CHttpReader::GetPage " + url("/redirect/1") + ">\r\n" +
                        "\tRedirect to:  " + url("/redirect/0") + "\r\n" +
                        "\tPage size:  10 (0xa)\r\n"
                        "\tPage type:  text/plain\r\n"
                        "</CHttpReader::GetPage " +
                        url("/redirect/1") + ">\r\n" + "<CHttpReader::GetPage " +
                        url("/bare-status/404") + ">\r\n" +
                        "\tCHttpReader error:  404: Not found: \r\n"
                        "</CHttpReader::GetPage " +
                        url("/bare-status/404") + ">\r\n");
}

TEST(CHttpReaderErrorTest, SetErrorTexts) {
    // A message is added after a space and followed by a line feed; a null one adds nothing. Only
    // codes that are HTTP statuses also become the status, while the negative ones leave it at 0.
    struct Case {
        int code;
        const char* message;
        const char* text;
        int status;
    } cases[] = {
        {401, nullptr, "401: Access denied: ", 401},
        {404, "gone", "404: Not found:  gone\n", 404},
        {502, nullptr, "502: Could not connect to ", 502},
        {-1001, nullptr, "-1001: Timeout (limit = 250ms)", 0},
        {-1004, nullptr, "-1004: Invalid URL ", 0},
        {-1005, "Unable to open server", "-1005: Unable to connect to  Unable to open server\n", 0},
        {-1, "Unknown Exception", "-1: Could not connect to  Unknown Exception\n", 0},
    };
    for (const Case& c : cases) {
        // A new reader for each case keeps the status of one from showing up in the next.
        CHttpReaderMFC reader;
        // Only the text for -1001 mentions this limit.
        reader.Options().timeLimit = 250;
        EXPECT_EQ(reader.SetError(c.code, c.message), -1);
        EXPECT_EQ(reader.ErrorCode(), c.code);
        EXPECT_EQ(reader.ErrorText(), c.text);
        EXPECT_EQ(reader.Status(), c.status) << c.code;
    }
}

TEST(CHttpReaderDateTest, ParsesRfc1123Dates) {
    // The first word is not interpreted: "wed" and "x" both leave dayOfWeek at 0. Month names
    // match in any case, short or in full. The cases mark the limits: 1980 is accepted and 1979 is
    // not, hour 24 is and 25 is not, and minute or second 60 is refused.
    struct Case {
        const char* text;
        bool accepted;
        SystemTimeRecord date;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", true, {1994, 11, 0, 6, 8, 49, 37, 0}},
        {"wed, 31 DECEMBER 4000 24:59:59", true, {4000, 12, 0, 31, 24, 59, 59, 0}},
        {"x 1 jan 1980 0 0 0", true, {1980, 1, 0, 1, 0, 0, 0, 0}},
        {"Sunday, 06-Nov-94 08:49:37 GMT", false, {}},
        {"Sun Nov  6 08:49:37 1994", false, {}},
        {"Sun, 06 Nov 1979 08:49:37 GMT", false, {}},
        {"Sun, 32 Nov 1994 08:49:37 GMT", false, {}},
        {"Sun, 00 Nov 1994 08:49:37 GMT", false, {}},
        {"Sun, 06 Nov 1994 25:49:37 GMT", false, {}},
        {"Sun, 06 Nov 1994 08:60:37 GMT", false, {}},
        {"Sun, 06 Nov 1994 08:49:60 GMT", false, {}},
        {"Sun, -6 Nov 1994 08:49:37 GMT", false, {}},
        {"Sun, 06 Nox 1994 08:49:37 GMT", false, {}},
        {"Sun, 06 Nov 1994 08:49", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // Starts with 1 in every field, so a refused text that changed a field would show, and so
        // would an accepted one that failed to reset dayOfWeek or milliseconds to 0.
        SystemTimeRecord date{1, 1, 1, 1, 1, 1, 1, 1};
        const SystemTimeRecord before = date;
        EXPECT_EQ(CHttpReader::ParseHttpDate(c.text, date), c.accepted) << c.text;
        EXPECT_EQ(date, c.accepted ? c.date : before) << c.text;
    }
}

}  // namespace
