/*
 * Runs real shell scripts through a listening CollectionServer and checks what they receive and
 * what the client gets back. For each test the fixture writes the scripts into a collection of its
 * own and starts a server on it; requests then carry the secret and host name of that server. The
 * env script prints its environment, a marker line and its standard input, and two helpers split
 * that output again at the marker. The slow script leaves its process ids in a file, by which the
 * last fixture tests see whether the processes have ended.
 */
#include "plxprot/cgigateway.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plxprot/collectionserver.h"
#include "plxprot/tests/testcollection.h"

namespace plxprot {
namespace {

using test::endsWithin;

using test::httpExchange;
using test::HttpReply;
using test::makeRequest;
using test::TempCollection;

// Prints the environment and working folder, then echoes standard input.
const char kEnvScript[] =
    "#!/bin/sh\n"
    "printf 'Content-Type: text/plain\\n\\n'\n"
    "env\n"
    "printf 'CWD=%s\\n' \"$(pwd -P)\"\n"
    "printf -- '--body--\\n'\n"
    "cat\n";

// Records its own and its child's process ids, then waits far beyond any test's time limit.
const char kSlowScript[] =
    "#!/bin/sh\n"
    "sleep 60 &\n"
    "echo \"$$ $!\" > \"$VIRTUAL_BASE/../slow.pids\"\n"
    "wait\n";

// The NAME=value lines of the env script's output, up to the body marker.
std::map<std::string, std::string> environmentOf(const std::string& body) {
    // Splits at the first equals sign, so a value may contain more of them: "QUERY_STRING=q=a%20b"
    // gives the name QUERY_STRING and the value "q=a%20b".
    std::map<std::string, std::string> values;
    std::istringstream lines(body);
    std::string line;
    // Stopping at the marker keeps an echoed body such as "a=1&b=two" from being read as a
    // variable.
    while (std::getline(lines, line) && line != "--body--") {
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return values;
}

std::string bodyAfterMarker(const std::string& body) {
    size_t marker = body.find("--body--\n");
    // The marker with its line feed is 9 characters long, and what follows is the standard input
    // the script echoed. Without a marker the result is empty.
    return marker == std::string::npos ? std::string() : body.substr(marker + 9);
}

class CgiGatewayTest : public ::testing::Test {
protected:
    // Each script stands for one kind of program output or one way a name can be refused. They are
    // written before the server starts, and the time limit of 30 seconds is far above what the
    // quick scripts need.
    void SetUp() override {
        collection_.write("data/index.html", "<h1>home</h1>");
        collection_.write("cgi-bin/env.sh", kEnvScript, true);
        collection_.write("cgi-bin/slow.sh", kSlowScript, true);
        collection_.write("cgi-bin/noheader.sh", "#!/bin/sh\necho hello\n", true);
        collection_.write("cgi-bin/status.sh",
                          "#!/bin/sh\nprintf 'Status: 404 Nothing here\\r\\n"
                          "Content-Type: text/html\\r\\nX-Extra: 1\\r\\n\\r\\nmissing'\n",
                          true);
        collection_.write("cgi-bin/local.sh", "#!/bin/sh\nprintf 'Location: /index.html\\n\\n'\n",
                          true);
        collection_.write("cgi-bin/chain.sh",
                          "#!/bin/sh\nprintf 'Location: /cgi-bin/env.sh?from=chain\\n\\n'\n", true);
        collection_.write("cgi-bin/away.sh",
                          "#!/bin/sh\nprintf 'Location: http://example.org/x\\n\\n'\n", true);
        // Redirects to itself, so the server has to give up at some point instead of running it
        // forever.
        collection_.write("cgi-bin/loop.sh",
                          "#!/bin/sh\nprintf 'Location: /cgi-bin/loop.sh\\n\\n'\n", true);
        // The same kind of script as the others, but written without the executable flag, which
        // has to be enough to refuse it.
        collection_.write("cgi-bin/plain.sh", "#!/bin/sh\necho 'Content-Type: text/plain'\n",
                          false);
        collection_.write("cgi-bin/tools/inner.sh", kEnvScript, true);
        collection_.write("outside.sh", kEnvScript, true);
        // The link target is relative to the link's own folder: from cgi-bin it leads to
        // outside.sh in the collection's root, while the next link stays inside cgi-bin.
        collection_.symlink("../outside.sh", "cgi-bin/outside-link.sh");
        collection_.symlink("env.sh", "cgi-bin/inside-link.sh");
        start(std::chrono::milliseconds(30000));
    }

    // Also called by a test that needs another time limit, after it has stopped the server from
    // SetUp. It returns void because ASSERT_TRUE can only be used in such functions.
    void start(std::chrono::milliseconds timeLimit) {
        CollectionServer::Options options;
        options.dataFolder = collection_.data();
        options.defaultDocuments = {"index.html"};
        options.secret = secret_;
        options.cgiTimeLimit = timeLimit;
        server_ = std::make_unique<CollectionServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        // The options name no port, so the host name can be put together only once the server is
        // listening. It has to be renewed with each server, as the port may differ.
        host_ = "localhost:" + std::to_string(server_->port());
    }

    HttpReply request(const std::string& method, const std::string& target,
                      const std::vector<std::string>& headers = {},
                      const std::string& body = std::string()) {
        return httpExchange(server_->port(),
                            makeRequest(method, target, secret_, host_, headers, body));
    }

    TempCollection collection_;
    const std::string secret_ = "0123456789abcdef0123456789abcdef";
    std::string host_;
    // Declared after the collection, so it is destroyed first and the server is gone before the
    // folder it serves.
    std::unique_ptr<CollectionServer> server_;
};

// The path after the script's name arrives decoded in PATH_INFO, while the query string is passed
// on exactly as it was sent. The two X-Custom fields have to arrive as one variable with their
// values joined by a comma.
TEST_F(CgiGatewayTest, GetPassesTheMetaVariables) {
    HttpReply reply = request("GET", "/cgi-bin/env.sh/extra/p%20ath?q=a%20b&x=$(touch%20pwned)",
                              {"User-Agent: plxprot-test", "X-Custom: 1", "X-Custom: 2",
                               "Proxy: http://evil.example/", "Foo_Bar: underscore"});
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("content-type"), "text/plain");
    std::map<std::string, std::string> env = environmentOf(reply.body);
    const std::map<std::string, std::string> expected = {
        {"GATEWAY_INTERFACE", "CGI/1.1"},
        {"SERVER_PROTOCOL", "HTTP/1.1"},
        {"SERVER_NAME", "localhost"},
        {"SERVER_PORT", std::to_string(server_->port())},
        {"REQUEST_METHOD", "GET"},
        {"SCRIPT_NAME", "/cgi-bin/env.sh"},
        {"PATH_INFO", "/extra/p ath"},
        {"QUERY_STRING", "q=a%20b&x=$(touch%20pwned)"},
        {"REMOTE_ADDR", "127.0.0.1"},
        {"HTTP_HOST", host_},
        {"HTTP_USER_AGENT", "plxprot-test"},
        {"HTTP_X_CUSTOM", "1, 2"},
        {"VIRTUAL_BASE", collection_.data()},
        {"CWD", std::filesystem::canonical(collection_.cgiBin()).string()},
    };
    for (const auto& [name, value] : expected) {
        // Indexing the map yields an empty string for a variable that is missing, so a missing one
        // fails here like a wrong one.
        EXPECT_EQ(env[name], value) << name;
    }
    EXPECT_FALSE(env["SERVER_SOFTWARE"].empty());
    // The secret is between the client and the server. A Proxy field would become HTTP_PROXY,
    // which many programs read as their own proxy setting. Foo_Bar would share its variable with
    // Foo-Bar, and a GET without a body has no content length or type.
    for (std::string withheld :
         {"HTTP_X_PLX_SECRET", "HTTP_PROXY", "HTTP_FOO_BAR", "CONTENT_LENGTH", "CONTENT_TYPE"}) {
        // Uses count because indexing would insert the name and could not tell an absent variable
        // from an empty one.
        EXPECT_EQ(env.count(withheld), 0u) << withheld;
    }
    // Searches the whole output, so the secret may not turn up under another variable name either.
    EXPECT_EQ(reply.body.find(secret_), std::string::npos);
    // The programs run with cgi-bin as working folder, so this is where a shell that acted on the
    // query would have left a file of this name.
    EXPECT_FALSE(std::filesystem::exists(collection_.cgiBin() + "/pwned"));
}

TEST_F(CgiGatewayTest, PostSendsTheBodyToStandardInput) {
    HttpReply reply = request("POST", "/cgi-bin/env.sh?mode=post",
                              {"Content-Type: application/x-www-form-urlencoded"}, "a=1&b=two");
    ASSERT_EQ(reply.status, 200);
    std::map<std::string, std::string> env = environmentOf(reply.body);
    EXPECT_EQ(env["REQUEST_METHOD"], "POST");
    // The 9 bytes of "a=1&b=two": 3 for the first pair, 1 for the ampersand, 5 for the second
    // pair.
    EXPECT_EQ(env["CONTENT_LENGTH"], "9");
    EXPECT_EQ(env["CONTENT_TYPE"], "application/x-www-form-urlencoded");
    EXPECT_EQ(env["QUERY_STRING"], "mode=post");
    EXPECT_EQ(bodyAfterMarker(reply.body), "a=1&b=two");

    // Input and output larger than a pipe holds, in both directions at once.
    std::string large(3 * 1024 * 1024, 'x');
    // Breaks the 3 MiB into lines of 999 letters, beginning with a line feed at byte 0.
    for (size_t i = 0; i < large.size(); i += 1000) {
        large[i] = '\n';
    }
    HttpReply echoed = request("POST", "/cgi-bin/env.sh", {}, large);
    ASSERT_EQ(echoed.status, 200);
    EXPECT_EQ(environmentOf(echoed.body)["CONTENT_LENGTH"], std::to_string(large.size()));
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(bodyAfterMarker(echoed.body) == large);
}

// A client that asks to be told to go on with its body gets "100 Continue" before it sends.
TEST_F(CgiGatewayTest, AnswersExpectContinueBeforeTheBody) {
    // Uses a socket directly because the request has to be sent in two parts, with the interim
    // answer read in between.
    int sock = test::connectTo(server_->port());
    ASSERT_GE(sock, 0);
    std::string request =
        makeRequest("POST", "/cgi-bin/env.sh", secret_, host_, {"Expect: 100-continue"}, "later");
    // Holds back the 5 bytes of "later", so the server has the whole header block but none of the
    // body.
    test::sendText(sock, request.substr(0, request.size() - 5));
    char interim[64] = "";
    ssize_t got = recv(sock, interim, sizeof interim - 1, 0);
    ASSERT_GT(got, 0);
    // An exact comparison: nothing but the interim answer may arrive while the body is still
    // outstanding.
    EXPECT_EQ(std::string(interim, static_cast<size_t>(got)), "HTTP/1.1 100 Continue\r\n\r\n");
    test::sendText(sock, "later");
    std::string raw = test::receiveAll(sock);
    close(sock);
    // The interim answer was already taken off the socket above, so the text begins with the final
    // reply.
    HttpReply reply = test::takeReply(raw);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(bodyAfterMarker(reply.body), "later");
}

TEST_F(CgiGatewayTest, ReadsTheProgramsOutputAsACgiResponse) {
    struct OutputCase {
        std::string target;
        int status;
        std::string body;
        std::string location;
    };
    // A local path in Location is resolved by the server, so the client sees the page with status
    // 200 and no Location field. A full address goes to the client as a 302. Output that is no CGI
    // response and a redirect that never ends both give 502.
    const std::vector<OutputCase> cases = {
        {"/cgi-bin/status.sh", 404, "missing", ""},
        {"/cgi-bin/noheader.sh", 502, "", ""},
        {"/cgi-bin/local.sh", 200, "<h1>home</h1>", ""},
        {"/cgi-bin/away.sh", 302, "", "http://example.org/x"},
        {"/cgi-bin/loop.sh", 502, "", ""},
    };
    for (const OutputCase& c : cases) {
        HttpReply reply = request("GET", c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        // An empty body in a row means that the body is not compared, whereas an empty location
        // means that the field must be absent.
        if (!c.body.empty()) {
            EXPECT_EQ(reply.body, c.body) << c.target;
        }
        EXPECT_EQ(reply.header("location"), c.location) << c.target;
    }
    EXPECT_EQ(request("GET", "/cgi-bin/status.sh").header("x-extra"), "1");

    // A local redirect to another program runs it as a GET without the original body.
    HttpReply chained = request("POST", "/cgi-bin/chain.sh", {}, "posted");
    ASSERT_EQ(chained.status, 200);
    std::map<std::string, std::string> env = environmentOf(chained.body);
    EXPECT_EQ(env["REQUEST_METHOD"], "GET");
    // The query comes from the redirect's own target, /cgi-bin/env.sh?from=chain.
    EXPECT_EQ(env["QUERY_STRING"], "from=chain");
    EXPECT_EQ(bodyAfterMarker(chained.body), "");
}

TEST_F(CgiGatewayTest, RefusesNamesOutsideTheCgiFolderAndNeverUsesAShell) {
    struct NameCase {
        std::string target;
        int status;
    };
    // The name is judged after decoding, so an encoded slash, backslash or NUL byte is refused
    // just like a plain one. Shell characters get no special treatment: they are part of a file
    // name that does not exist, hence 404 and not 403.
    const std::vector<NameCase> cases = {
        {"/cgi-bin/inside-link.sh", 200},
        {"/cgi-bin/missing.sh", 404},
        {"/cgi-bin/", 404},
        {"/cgi-bin", 404},
        {"/cgi-bin/plain.sh", 403},          // not executable
        {"/cgi-bin/tools", 403},             // a folder
        {"/cgi-bin/tools/inner.sh", 403},    // NAME is "tools"; programs lie directly inside
        {"/cgi-bin/tools%2finner.sh", 403},  // a slash inside NAME
        {"/cgi-bin/..", 403},
        {"/cgi-bin/../outside.sh", 403},
        {"/cgi-bin/%2e%2e/outside.sh", 403},
        {"/cgi-bin/..%2foutside.sh", 403},
        {"/cgi-bin/..%5coutside.sh", 403},
        {"/cgi-bin/outside-link.sh", 403},  // a link that resolves outside
        {"/cgi-bin/env.sh%00.txt", 403},
        {"/cgi-bin/env.sh;touch%20pwned", 404},  // shell syntax is part of the name
        {"/cgi-bin/env.sh%3Btouch%20pwned", 404},
        {"/cgi-bin/%60touch%20pwned%60", 404},
        {"/cgi-bin/$(touch%20pwned)", 404},
        {"/cgi-bin/env.sh%20%7C%20touch%20pwned", 404},
    };
    for (const NameCase& c : cases) {
        HttpReply reply = request("GET", c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        if (c.status != 200) {
            // The env script prints this variable's name, so finding it in a refused reply would
            // mean that the script ran after all.
            EXPECT_EQ(reply.body.find("GATEWAY_INTERFACE"), std::string::npos) << c.target;
        }
    }
    // Looks in each folder where a command started by mistake could have put the file.
    for (std::string folder : {collection_.cgiBin(), collection_.root(), collection_.data()}) {
        EXPECT_FALSE(std::filesystem::exists(folder + "/pwned")) << folder;
    }
    // The same program runs for a proper request and is refused for one whose secret differs from
    // the server's, so the refusals above do not come from a server that refuses everything.
    EXPECT_EQ(request("GET", "/cgi-bin/env.sh", {}, "").status, 200);
    EXPECT_EQ(
        httpExchange(server_->port(), makeRequest("GET", "/cgi-bin/env.sh", "", host_)).status,
        403);
}

TEST_F(CgiGatewayTest, KillsAProgramAndItsChildrenAtTheTimeLimit) {
    // Ends the server from SetUp, whose limit of 30 seconds is too long for this test, before
    // another with 300 milliseconds takes its place.
    server_->stop();
    start(std::chrono::milliseconds(300));
    HttpReply reply = request("GET", "/cgi-bin/slow.sh");
    EXPECT_EQ(reply.status, 504);
    pid_t script = 0;
    pid_t child = 0;
    // The script writes to the parent of the data folder, which is the collection's root: first
    // its own process id, then that of its background sleep.
    std::ifstream(collection_.root() + "/slow.pids") >> script >> child;
    ASSERT_GT(script, 0);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(endsWithin(script, std::chrono::seconds(2)));
    // Killing the script alone would leave its sleep running for up to 60 seconds, so this child
    // ending within 2 seconds shows that it was killed too.
    EXPECT_TRUE(endsWithin(child, std::chrono::seconds(2)));
}

TEST_F(CgiGatewayTest, StoppingTheServerKillsRunningPrograms) {
    // The request blocks until the server answers or drops it, so it needs a thread of its own.
    // Its reply does not matter here.
    std::thread client([this] { request("GET", "/cgi-bin/slow.sh"); });
    const std::string pids = collection_.root() + "/slow.pids";
    pid_t script = 0;
    pid_t child = 0;
    // Waits up to 500 times 10 milliseconds, about 5 seconds, for the script to write its ids. The
    // child's id is read last, so once it is set the script's id is known as well.
    for (int i = 0; i < 500 && child == 0; ++i) {
        std::ifstream(pids) >> script >> child;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(child, 0);
    // Has to come before the join: the client waits for a program that would otherwise run on to
    // the 30 second limit.
    server_->stop();
    client.join();
    EXPECT_TRUE(endsWithin(script, std::chrono::seconds(2)));
    EXPECT_TRUE(endsWithin(child, std::chrono::seconds(2)));
}

// Letters become upper case and hyphens become underscores. A name that already has an underscore
// gives an empty result, since Foo_Bar and Foo-Bar would otherwise both be HTTP_FOO_BAR; the same
// rule keeps a client from supplying REMOTE_ADDR.
TEST(CgiMetaVariableName, FollowsTheHeaderFieldName) {
    EXPECT_EQ(CgiGateway::metaVariableName("User-Agent"), "HTTP_USER_AGENT");
    EXPECT_EQ(CgiGateway::metaVariableName("accept"), "HTTP_ACCEPT");
    EXPECT_EQ(CgiGateway::metaVariableName("X-1-a"), "HTTP_X_1_A");
    EXPECT_EQ(CgiGateway::metaVariableName("Foo_Bar"), "");
    EXPECT_EQ(CgiGateway::metaVariableName("REMOTE_ADDR"), "");
    EXPECT_EQ(CgiGateway::metaVariableName(""), "");
}

}  // namespace
}  // namespace plxprot
