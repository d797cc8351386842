/*
 * Starts a CollectionServer on a small collection and checks over real connections how it serves
 * files and which requests it refuses. The fixture writes pages, binary files of known content,
 * links and a file beside the data folder that must never be served, then starts the server and
 * notes its host name. Most tests send one request per connection and compare the reply with a
 * table; one sends several requests over a single connection. The tests at the end need no fixture
 * and check a failing start and the derivation of the root folder.
 */
#include "plxprot/collectionserver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "plxprot/tests/testcollection.h"

namespace plxprot {
namespace {

using test::httpExchange;
using test::HttpReply;
using test::makeRequest;
using test::patternBytes;
using test::TempCollection;

class CollectionServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        collection_.write("data/index.html", "<h1>home</h1>");
        collection_.write("data/sub/index.htm", "sub index");
        // The folder has two files from the list of default documents, so the order of that list
        // has to decide: default.htm comes before index.html.
        collection_.write("data/both/default.htm", "default wins");
        collection_.write("data/both/index.html", "index loses");
        collection_.write("data/empty/readme.txt", "no default document here");
        collection_.write("data/small.bin", patternBytes(1000));
        collection_.write("data/big.bin", patternBytes(600 * 1024));
        // Lies next to the data folder, not in it. Its text is what the refusal test looks for in
        // the replies.
        collection_.write("secret.txt", "TOP SECRET");
        // One link stays inside the data folder and two lead out of it, to a file and to a folder.
        // Their targets are relative to the folder the link is in, apart from /etc.
        collection_.symlink("index.html", "data/inside-link.html");
        collection_.symlink("../secret.txt", "data/outside-link.txt");
        collection_.symlink("/etc", "data/etc-link");

        CollectionServer::Options options;
        options.dataFolder = collection_.data();
        options.defaultDocuments = {"default.htm", "default.html", "index.htm", "index.html"};
        options.secret = secret_;
        server_ = std::make_unique<CollectionServer>(options);
        std::string error;
        ASSERT_TRUE(server_->start(error)) << error;
        // The port is known only after a successful start, so this has to come last.
        host_ = "localhost:" + std::to_string(server_->port());
    }

    // Sends the right secret and host, so a test that uses it sees the handling of the target and
    // the headers alone.
    HttpReply get(const std::string& target, const std::vector<std::string>& headers = {}) {
        return httpExchange(server_->port(), makeRequest("GET", target, secret_, host_, headers));
    }

    TempCollection collection_;
    const std::string secret_ = std::string(64, 'c');
    std::string host_;
    // Declared last and therefore destroyed first, so the server ends before its collection goes.
    std::unique_ptr<CollectionServer> server_;
};

TEST_F(CollectionServerTest, ServesFilesWithTheirContentTypes) {
    struct TypeCase {
        std::string name;
        std::string type;
    };
    // "photo.JPG" shows that the case of the extension does not matter. A name without an
    // extension and an unknown extension both fall back to application/octet-stream.
    const std::vector<TypeCase> cases = {
        {"page.htm", "text/html"},
        {"style.css", "text/css"},
        {"app.js", "text/javascript"},
        {"data.json", "application/json"},
        {"doc.xml", "application/xml"},
        {"notes.txt", "text/plain"},
        {"pic.png", "image/png"},
        {"photo.JPG", "image/jpeg"},
        {"photo.jpeg", "image/jpeg"},
        {"anim.gif", "image/gif"},
        {"logo.svg", "image/svg+xml"},
        {"favicon.ico", "image/x-icon"},
        {"manual.pdf", "application/pdf"},
        {"font.woff", "font/woff"},
        {"font.woff2", "font/woff2"},
        {"clip.mp4", "video/mp4"},
        {"pack.zip", "application/zip"},
        {"README", "application/octet-stream"},
        {"blob.xyz", "application/octet-stream"},
    };
    // The files are written while the server is already running, so it has to find files that were
    // added after its start.
    for (const TypeCase& c : cases) {
        collection_.write("data/types/" + c.name, "content of " + c.name);
    }
    for (const TypeCase& c : cases) {
        HttpReply reply = get("/types/" + c.name);
        EXPECT_EQ(reply.status, 200) << c.name;
        EXPECT_EQ(reply.header("content-type"), c.type) << c.name;
        EXPECT_EQ(reply.body, "content of " + c.name);
    }
}

TEST_F(CollectionServerTest, ServesEncodedNamesAndIgnoresQueries) {
    // The two escaped bytes are the UTF-8 form of an accented letter, which the request below
    // spells as %C3%A9.
    collection_.write("data/with space/a b\xC3\xA9.html", "encoded");
    EXPECT_EQ(get("/with%20space/a%20b%C3%A9.html").body, "encoded");
    // The dots in the query are no part of the path, so they must neither cause a refusal nor
    // change the file that is served.
    HttpReply reply = get("/index.html?x=1&y=../../secret.txt");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "<h1>home</h1>");
    EXPECT_EQ(get("/inside-link.html").body, "<h1>home</h1>");
    // An absolute link is allowed too, because what counts is where it leads, and this one leads
    // back into the data folder.
    collection_.symlink(collection_.data() + "/index.html", "data/absolute-link.html");
    EXPECT_EQ(get("/absolute-link.html").body, "<h1>home</h1>");
}

TEST_F(CollectionServerTest, AnswersFoldersWithTheirDefaultDocument) {
    struct FolderCase {
        std::string target;
        int status;
        std::string body;
        std::string location;
    };
    // A folder without its final slash is redirected, with the query kept, so that relative links
    // in its page resolve inside the folder. A folder without a default document gives 404, and so
    // does a file name followed by a slash.
    const std::vector<FolderCase> cases = {
        {"/", 200, "<h1>home</h1>", ""},     {"/sub/", 200, "sub index", ""},
        {"/both/", 200, "default wins", ""}, {"/empty/", 404, "", ""},
        {"/sub", 301, "", "/sub/"},          {"/sub?page=2", 301, "", "/sub/?page=2"},
        {"/index.html/", 404, "", ""},
    };
    for (const FolderCase& c : cases) {
        HttpReply reply = get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        // An empty body in a row is not compared, since error and redirect pages have a body of
        // their own.
        if (!c.body.empty()) {
            EXPECT_EQ(reply.body, c.body) << c.target;
        }
        EXPECT_EQ(reply.header("location"), c.location) << c.target;
    }
    // The type follows the document that was found, as the target itself has no extension.
    EXPECT_EQ(get("/sub/").header("content-type"), "text/html");
}

TEST_F(CollectionServerTest, ServesSingleByteRanges) {
    struct RangeCase {
        std::string file;
        size_t size;
        std::string range;
        int status;
        size_t first;
        size_t length;
    };
    const size_t big = 600 * 1024;
    // The end 5000 is cut to the last byte 999, which leaves 10 bytes from 990. The open range of
    // the large file gives 614400 - 100000 = 514400 bytes. Two ranges in one header are not
    // supported and give the whole file with status 200.
    const std::vector<RangeCase> cases = {
        {"small.bin", 1000, "bytes=0-99", 206, 0, 100},
        {"small.bin", 1000, "bytes=990-5000", 206, 990, 10},
        {"small.bin", 1000, "bytes=-10", 206, 990, 10},
        {"small.bin", 1000, "bytes=0-1,5-6", 200, 0, 1000},
        {"big.bin", big, "bytes=100000-", 206, 100000, big - 100000},
        {"big.bin", big, "bytes=300000-300009", 206, 300000, 10},
        {"big.bin", big, "", 200, 0, big},
    };
    // Serves as the expected content of both files, which relies on patternBytes giving the same
    // first 1000 bytes whatever the length asked for.
    const std::string content = patternBytes(big);
    for (const RangeCase& c : cases) {
        std::vector<std::string> headers;
        if (!c.range.empty()) {
            headers.push_back("Range: " + c.range);
        }
        HttpReply reply = get("/" + c.file, headers);
        EXPECT_EQ(reply.status, c.status) << c.file << " " << c.range;
        // Expected in full replies as well, since it tells the client that it may ask for ranges.
        EXPECT_EQ(reply.header("accept-ranges"), "bytes");
        EXPECT_EQ(reply.body, content.substr(0, c.size).substr(c.first, c.length))
            << c.file << " " << c.range;
        if (c.status == 206) {
            // The last position is inclusive: 10 bytes from 990 on give "bytes 990-999/1000".
            EXPECT_EQ(reply.header("content-range"), "bytes " + std::to_string(c.first) + "-" +
                                                         std::to_string(c.first + c.length - 1) +
                                                         "/" + std::to_string(c.size));
        }
    }

    // Byte 1000 is one past the end of a file of 1000 bytes. The 416 still states the size, so the
    // client can correct its request.
    HttpReply past = get("/small.bin", {"Range: bytes=1000-"});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.header("content-range"), "bytes */1000");
}

TEST_F(CollectionServerTest, AnswersHeadWithTheHeadersOfGet) {
    for (std::string file : {"small.bin", "big.bin"}) {
        // The local variable hides the fixture's function of the same name, hence the explicit
        // this.
        HttpReply get = this->get("/" + file);
        HttpReply head =
            httpExchange(server_->port(), makeRequest("HEAD", "/" + file, secret_, host_));
        EXPECT_EQ(head.status, 200);
        // A HEAD announces the length that the GET really delivered, although no body follows.
        EXPECT_EQ(head.header("content-length"), std::to_string(get.body.size()));
        EXPECT_EQ(head.header("content-type"), "application/octet-stream");
        EXPECT_TRUE(head.body.empty());
    }
}

TEST_F(CollectionServerTest, RefusesOtherMethodsAndMissingFiles) {
    EXPECT_EQ(get("/missing.html").status, 404);
    EXPECT_EQ(get("/sub/missing/").status, 404);
    for (std::string method : {"PUT", "DELETE", "OPTIONS", "PATCH"}) {
        HttpReply reply = httpExchange(
            server_->port(), makeRequest(method, "/index.html", secret_, host_, {}, "data"));
        EXPECT_EQ(reply.status, 405) << method;
        // These methods are refused throughout, so the field names what the server knows as a
        // whole, including POST for programs. A POST to a plain file, below, is told only GET and
        // HEAD.
        EXPECT_EQ(reply.header("allow"), "GET, HEAD, POST") << method;
    }
    HttpReply post = httpExchange(server_->port(),
                                  makeRequest("POST", "/index.html", secret_, host_, {}, "x=1"));
    EXPECT_EQ(post.status, 405);
    EXPECT_EQ(post.header("allow"), "GET, HEAD");
}

TEST_F(CollectionServerTest, NeverCompresses) {
    // A long run of one letter would shrink a great deal, so a server that compressed at all would
    // be likely to do it here.
    collection_.write("data/long.txt", std::string(50000, 'z'));
    HttpReply reply = get("/long.txt", {"Accept-Encoding: gzip, deflate, br"});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.header("content-encoding"), "");
    EXPECT_EQ(reply.body, std::string(50000, 'z'));
}

// Each request that lacks the secret, names another host, or could reach a file outside the
// data folder is refused, and never with the file's content.
TEST_F(CollectionServerTest, RefusesForeignRequestsAndPathsThatLeaveTheFolder) {
    const std::string port = std::to_string(server_->port());
    // Has the right length and differs only in its last character, so a comparison that stops
    // early would accept it.
    const std::string wrongSecret = std::string(63, 'c') + "d";
    struct RefusalCase {
        std::string what;
        std::string target;
        std::string secret;
        std::string host;
        std::vector<std::string> headers;
        int status;
    };
    // Repeating the secret or the host is refused even where one of the values is right. Paths are
    // judged after decoding, so %2e%2e counts as two dots. "/etc/passwd" is merely looked up below
    // the data folder, where it does not exist, hence 404 and not 403. A target that does not
    // begin with a slash is a malformed request and gives 400.
    const std::vector<RefusalCase> cases = {
        // Accepted forms, for contrast.
        {"localhost with port", "/index.html", secret_, "localhost:" + port, {}, 200},
        {"localhost", "/index.html", secret_, "localhost", {}, 200},
        {"LOCALHOST", "/index.html", secret_, "LOCALHOST:" + port, {}, 200},
        {"127.0.0.1", "/index.html", secret_, "127.0.0.1", {}, 200},
        {"127.0.0.1 with port", "/index.html", secret_, "127.0.0.1:" + port, {}, 200},
        // The secret.
        {"no secret", "/index.html", "", host_, {}, 403},
        {"wrong secret", "/index.html", wrongSecret, host_, {}, 403},
        {"short secret", "/index.html", secret_.substr(0, 32), host_, {}, 403},
        {"secret twice", "/index.html", secret_, host_, {"X-Plx-Secret: " + secret_}, 403},
        // The host.
        {"no host", "/index.html", secret_, "", {}, 403},
        {"foreign host", "/index.html", secret_, "example.org", {}, 403},
        {"rebinding host", "/index.html", secret_, "localhost.example.org", {}, 403},
        {"other port", "/index.html", secret_, "localhost:1", {}, 403},
        {"empty port", "/index.html", secret_, "localhost:", {}, 403},
        {"ipv6 loopback", "/index.html", secret_, "[::1]:" + port, {}, 403},
        {"two hosts", "/index.html", secret_, host_, {"Host: example.org"}, 403},
        // The path.
        {"dot dot", "/../secret.txt", secret_, host_, {}, 403},
        {"dot dot inside", "/sub/../../secret.txt", secret_, host_, {}, 403},
        {"encoded dots", "/%2e%2e/secret.txt", secret_, host_, {}, 403},
        {"upper-case encoded dots", "/sub/%2E%2E/%2E%2E/secret.txt", secret_, host_, {}, 403},
        {"half-encoded dots", "/.%2e/secret.txt", secret_, host_, {}, 403},
        {"encoded slash", "/..%2fsecret.txt", secret_, host_, {}, 403},
        {"encoded slashes", "/sub%2f..%2f..%2fsecret.txt", secret_, host_, {}, 403},
        {"backslash", "/..\\secret.txt", secret_, host_, {}, 403},
        {"encoded backslash", "/..%5csecret.txt", secret_, host_, {}, 403},
        {"NUL byte", "/index.html%00.txt", secret_, host_, {}, 403},
        {"absolute path", "//etc/passwd", secret_, host_, {}, 403},
        {"absolute form", "http://localhost/index.html", secret_, host_, {}, 400},
        {"no slash", "index.html", secret_, host_, {}, 400},
        {"link to a file outside", "/outside-link.txt", secret_, host_, {}, 403},
        {"link to a folder outside", "/etc-link/passwd", secret_, host_, {}, 403},
        {"not in the data folder", "/etc/passwd", secret_, host_, {}, 404},
        {"FIFO", "/pipe", secret_, host_, {}, 403},
    };
    // Opening a FIFO for reading normally waits until someone writes to it, so the server has to
    // refuse it without getting stuck.
    ASSERT_EQ(mkfifo((collection_.data() + "/pipe").c_str(), 0644), 0);
    for (const RefusalCase& c : cases) {
        HttpReply reply = httpExchange(server_->port(),
                                       makeRequest("GET", c.target, c.secret, c.host, c.headers));
        EXPECT_EQ(reply.status, c.status) << c.what;
        EXPECT_EQ(reply.body.find("TOP SECRET"), std::string::npos) << c.what;
        // The usual first entry of /etc/passwd begins this way, so the text would show that the
        // system's file was sent.
        EXPECT_EQ(reply.body.find("root:"), std::string::npos) << c.what;
    }
}

// Requests sent back to back on one connection are answered in order, each in full.
TEST_F(CollectionServerTest, AnswersSeveralRequestsOnOneConnection) {
    auto keepAlive = [this](const std::string& method, const std::string& target) {
        std::string request = makeRequest(method, target, secret_, host_);
        // The text being replaced, "Connection: close", is 17 characters long.
        return request.replace(request.find("Connection: close"), 17, "Connection: keep-alive");
    };
    int sock = test::connectTo(server_->port());
    ASSERT_GE(sock, 0);
    // Four requests go out in one piece, so the server has to keep what it read past the end of
    // the first one.
    test::sendText(sock, keepAlive("GET", "/big.bin") + keepAlive("HEAD", "/small.bin") +
                             keepAlive("GET", "/missing") + keepAlive("GET", "/sub/"));
    // Keeps "Connection: close", so the server ends the connection after this answer and
    // receiveAll can return.
    test::sendText(sock, makeRequest("GET", "/index.html", secret_, host_));
    std::string raw = test::receiveAll(sock);
    close(sock);

    // Each takeReply removes one reply from the front of the text, so these calls have to follow
    // the order of the requests.
    HttpReply big = test::takeReply(raw);
    EXPECT_EQ(big.status, 200);
    EXPECT_TRUE(big.body == patternBytes(600 * 1024));
    // The flag says that no body follows. Without it the announced 1000 bytes would be taken from
    // the replies after this one.
    HttpReply head = test::takeReply(raw, true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-length"), "1000");
    EXPECT_EQ(test::takeReply(raw).status, 404);
    EXPECT_EQ(test::takeReply(raw).body, "sub index");
    EXPECT_EQ(test::takeReply(raw).body, "<h1>home</h1>");
    // Anything left over would mean that some reply was longer than it announced, such as a HEAD
    // answered with a body.
    EXPECT_TRUE(raw.empty()) << raw.size() << " bytes more";
}

TEST_F(CollectionServerTest, StopsListening) {
    EXPECT_EQ(get("/").status, 200);
    // Kept because the server reports port 0 once it has stopped, and the old port is needed to
    // show that it no longer answers.
    int port = server_->port();
    server_->stop();
    EXPECT_EQ(server_->port(), 0);
    // Status 0 stands for no reply at all.
    EXPECT_EQ(httpExchange(port, makeRequest("GET", "/", secret_, host_)).status, 0);
    // Stopping a server that has already stopped must do no harm.
    server_->stop();
}

TEST(CollectionServerStart, RefusesAMissingDataFolder) {
    CollectionServer::Options options;
    options.dataFolder = "/nonexistent/plxprot/data";
    options.secret = "s";
    CollectionServer server(options);
    std::string error;
    EXPECT_FALSE(server.start(error));
    // The message has to name the folder, so that the user can see which path is wrong.
    EXPECT_NE(error.find("/nonexistent/plxprot/data"), std::string::npos);
    EXPECT_EQ(server.port(), 0);
}

// A final slash makes no difference, the parent of a top-level folder is "/", and a relative name
// without a slash has the current folder as its parent.
TEST(CollectionServerRootFolder, IsTheParentOfTheDataFolder) {
    EXPECT_EQ(CollectionServer::rootFolderOf("/c/data"), "/c");
    EXPECT_EQ(CollectionServer::rootFolderOf("/c/data/"), "/c");
    EXPECT_EQ(CollectionServer::rootFolderOf("/data"), "/");
    EXPECT_EQ(CollectionServer::rootFolderOf("data"), ".");
}

}  // namespace
}  // namespace plxprot
