// Pieces of the plexor program that need Qt but no window: the mapping between
// http://localhost and the local server, and the fence at Qt's entry points. (The command line and
// the browser status codes are tested with the logic, in plexor/tests.)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QUrl>
#include <new>
#include <stdexcept>

#include "plexor/app/cplxrequestinterceptor.h"
#include "plexor/app/qtentryguard.h"

namespace {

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

// The fence at Qt's entry points: what the work returns passes through, an escaping
// exception of any kind becomes the fallback, and nothing leaves the call.
TEST(QtEntryGuardTest, PassesResultsAndStopsExceptions) {
    static_assert(noexcept(GuardQtEntry("test", [] {})));
    EXPECT_EQ(GuardQtEntry("test", -1, [] { return 7; }), 7);
    EXPECT_EQ(GuardQtEntry("test", -1, []() -> int { throw std::runtime_error("broken"); }), -1);
    EXPECT_EQ(GuardQtEntry("test", -2, []() -> int { throw 42; }), -2);
    EXPECT_EQ(GuardQtEntry("test", -3, []() -> int { throw std::bad_alloc(); }), -3);
    bool ran = false;
    GuardQtEntry("test", [&] {
        ran = true;
        throw std::logic_error("after the work");
    });
    EXPECT_TRUE(ran);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
