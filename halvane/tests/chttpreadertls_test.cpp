/*
 * Fetches a page over TLS from local servers to check which certificates the reader accepts and
 * which it refuses. One certificate authority, two server certificates and one shared server are
 * made for the whole suite, while each test gets a reader of its own. The trust in that authority
 * is set through an environment variable before each test and withdrawn after it, and a test may
 * switch it in between. A test that needs another certificate or a fixed port starts a server of
 * its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "halvane/chttpreadermfc.h"
#include "platform/environmentvariable.h"
#include "testsupport/localhttpserver.h"
#include "testsupport/tempfolder.h"

namespace {

// Runs the openssl program; true when it succeeded.
bool openssl(const std::string& arguments) {
    // The shell splits the arguments at blanks, so the paths put into them must hold none. Output
    // is discarded; the exit status is all that tells a failure.
    return std::system(("openssl " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// A certificate authority of the test and server certificates it signed, made with the
// openssl program in a temporary folder.
class TestCertificates {
public:
    TestCertificates() {
        const std::string key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // The && chain keeps the order: makeServer signs with ca.key and ca.pem, so the authority
        // has to be there first, and the first failure ends the chain.
        ok_ =
            openssl("req -x509 " + key + " -keyout " + path("ca.key") + " -out " + path("ca.pem") +
                    " -days 2 -subj /CN=Halvane-Test-CA"
                    " -addext basicConstraints=critical,CA:TRUE"
                    " -addext keyUsage=critical,keyCertSign,cRLSign") &&
            makeServer("server", "subjectAltName=IP:127.0.0.1,DNS:localhost") &&
            makeServer("elsewhere", "subjectAltName=DNS:elsewhere.invalid");
    }

    bool ok() const { return ok_; }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }

private:
    bool makeServer(const std::string& name, const std::string& names) {
        // The names go into an extension file because openssl x509 -req takes extensions from
        // -extfile, not from the request, unless told otherwise.
        folder_.write(name + ".ext", names +
                                         "\nbasicConstraints=CA:FALSE"
                                         "\nextendedKeyUsage=serverAuth\n");
        return openssl("req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout " +
                       path(name + ".key") + " -out " + path(name + ".csr") +
                       " -subj /CN=" + name) &&
               openssl("x509 -req -in " + path(name + ".csr") + " -CA " + path("ca.pem") +
                       " -CAkey " + path("ca.key") + " -CAcreateserial -days 2 -out " +
                       path(name + ".pem") + " -extfile " + path(name + ".ext"));
    }

    testsupport::TempFolder folder_;
    bool ok_ = false;
};

void servePage(LocalHttpServer& server) {
    server.server().Get("/page", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("secret page", "text/plain");
    });
}

class CHttpReaderTlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        certificates_ = new TestCertificates;
        ASSERT_TRUE(certificates_->ok()) << "openssl could not make the test certificates";
        server_ = new LocalHttpServer(certificates_->path("server.pem"),
                                      certificates_->path("server.key"));
        servePage(*server_);
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite() {
        // The reverse of the order in SetUpTestSuite: the server was given paths that the
        // certificates object made.
        delete server_;
        delete certificates_;
    }
    void SetUp() override { trustTestAuthority(true); }
    void TearDown() override { trustTestAuthority(false); }

    // Called again within a test, this changes what the same reader_ trusts at its next fetch.
    static void trustTestAuthority(bool trust) {
        platform::setEnvironmentVariable(CHttpReaderMFC::kExtraCaVariable,
                                         trust ? certificates_->path("ca.pem") : "");
    }

    static TestCertificates* certificates_;
    static LocalHttpServer* server_;
    CHttpReaderMFC reader_;
};

TestCertificates* CHttpReaderTlsTest::certificates_ = nullptr;
LocalHttpServer* CHttpReaderTlsTest::server_ = nullptr;

TEST_F(CHttpReaderTlsTest, FetchesOverTlsFromATrustedServer) {
    ASSERT_EQ(reader_.GetPage(server_->url("/page")), 0) << reader_.ErrorText();
    EXPECT_EQ(reader_.Body(), "secret page");
    // The host may be named in any case.
    ASSERT_EQ(reader_.GetPage("HTTPS://LOCALHOST:" + std::to_string(server_->port()) + "/page"), 0)
        << reader_.ErrorText();
}

TEST_F(CHttpReaderTlsTest, RefusesWhatCannotBeVerified) {
    // The same authority signed this certificate, so with the authority trusted only the host name
    // is left as a reason to refuse it.
    LocalHttpServer elsewhere(certificates_->path("elsewhere.pem"),
                              certificates_->path("elsewhere.key"));
    servePage(elsewhere);
    ASSERT_TRUE(elsewhere.start());
    struct Case {
        std::string name;
        std::string url;
        bool trusted;
    } cases[] = {
        {"authority not trusted", server_->url("/page"), false},
        {"certificate for another host", elsewhere.url("/page"), true},
        {"plain HTTP to a TLS server", "http://127.0.0.1:" + std::to_string(server_->port()) + "/",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trustTestAuthority(c.trusted);
        // All three refusals look alike to the caller: -1, the connection error and an empty body,
        // though two of the servers have a page to give.
        EXPECT_EQ(reader_.GetPage(c.url), -1);
        EXPECT_EQ(reader_.ErrorText(), "-1005: Unable to connect to ");
        EXPECT_EQ(reader_.Body(), "");
    }
}

TEST_F(CHttpReaderTlsTest, DefaultPort443) {
    LocalHttpServer standard(certificates_->path("server.pem"), certificates_->path("server.key"));
    servePage(standard);
    // Many systems let only privileged users bind ports below 1024, so a failed start skips the
    // test instead of failing it.
    if (!standard.start(443))
        GTEST_SKIP() << "port 443 of 127.0.0.1 cannot be bound here";
    ASSERT_EQ(reader_.GetPage("https://127.0.0.1/page"), 0) << reader_.ErrorText();
    EXPECT_EQ(reader_.Body(), "secret page");
}

}  // namespace
