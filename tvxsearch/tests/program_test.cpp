// The real tvxsearch program: as a collection's CGI program (alone and through the real local
// server of the collection browser) and as a web search server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "plxprot/plxprot.h"
#include "testsupport/runprogram.h"
#include "testsupport/tempfolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProgramRun;
using testsupport::runProgram;

// Counts the places where `part` starts. The search moves on by one character, so overlapping
// matches count too: "aa" is found twice in "aaa".
size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// A small collection: data/ with pages of known words, cgi-bin/search (the program) with its
// settings, and the index built by the program.
class CollectionSearchTest : public ::testing::Test {
protected:
    // Builds the collection in the order the program needs: pages and settings first, then the
    // copy of the program, then the index. A failed ASSERT here keeps the test's body from
    // running.
    void SetUp() override {
        folder.write("data/lights/lamps.html",
                     "<html><head><title>Lamps &amp; lenses</title></head><body><p>The lamp "
                     "burned oil.</p><p>Later lamps burned paraffin; the keeper trimmed the "
                     "wick.</p></body></html>");
        folder.write("data/tides.txt", "Tides turn twice a day. The keeper wrote the tides.");
        folder.write("data/error.html", "<html><body>lamp error page</body></html>");
        // Twelve pages share the word "common", enough for one full results page of ten and a
        // second one of two.
        for (int i = 0; i < 12; ++i) {
            folder.write("data/many/page" + std::to_string(i) + ".txt",
                         "common word number " + std::to_string(i));
        }
        folder.write("cgi-bin/search.ini",
                     "[tvxsearch]\nIndex=../index\nDocuments=../data\nExclude=error.html\n");
        program = (folder / "cgi-bin/search").string();
        fs::copy_file(TVXSEARCH_PROGRAM, program);
        const auto built = runProgram(program, {.arguments = {"--build-index"}});
        ASSERT_EQ(built.exitCode, 0) << built.errors;
    }

    // The CGI reply to a GET with `query`.
    std::string Get(const std::string& query) {
        // A CGI program gets its request from the environment, so no web server is needed here.
        const auto run = runProgram(program, {.environment = {{"REQUEST_METHOD", "GET"},
                                                              {"QUERY_STRING", query},
                                                              {"SCRIPT_NAME", "/cgi-bin/search"}}});
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        return run.output;
    }

    // GoogleTest makes a new fixture object for each test, so a test that adds pages does not
    // change another test's collection.
    testsupport::TempFolder folder{"tvxsearch-collection"};
    std::string program;
};

TEST_F(CollectionSearchTest, RanksStemsAndMarksHits) {
    const std::string plain = Get("q=lamp");
    // Comparing rfind from position 0 with 0 checks that the reply starts with exactly these
    // headers and the blank line after them.
    EXPECT_EQ(plain.rfind("Status: 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n\r\n", 0),
              0u);
    EXPECT_NE(plain.find("href=\"/lights/lamps.html\""), std::string::npos) << plain;
    // error.html holds the word "lamp" too, so it would be listed if the Exclude setting had no
    // effect.
    EXPECT_EQ(plain.find("error.html"), std::string::npos) << "an excluded page is not listed";
    EXPECT_NE(plain.find("<mark>lamp</mark>"), std::string::npos);
    // The same page also says "lamps", which must stay unmarked while stemming is off.
    EXPECT_EQ(plain.find("<mark>lamps</mark>"), std::string::npos);
    const std::string stemmed = Get("q=lamp&stemming=on");
    EXPECT_NE(stemmed.find("<mark>lamps</mark>"), std::string::npos) << stemmed;
    EXPECT_NE(stemmed.find("Lamps &amp; lenses"), std::string::npos) << "the title, escaped";
    // "whole words only" turns stemming off again.
    EXPECT_EQ(Get("q=lamp&stemming=on&whole=on").find("<mark>lamps</mark>"), std::string::npos);
    // Two documents hold "keeper"; the one that holds it with the rarer words ranks first.
    const std::string keeper = Get("q=keeper+and+tides");
    // "and" asks for both words: lamps.html holds "keeper" but not "tides", so it is missing from
    // the list altogether.
    EXPECT_NE(keeper.find("tides.txt"), std::string::npos);
    EXPECT_EQ(keeper.find("lamps.html"), std::string::npos);
}

// Follows the program's own link to the second page instead of building the query by hand, so the
// link is tested along with the paging.
TEST_F(CollectionSearchTest, PagesThroughManyResults) {
    const std::string first = Get("q=common");
    EXPECT_EQ(countOf(first, "class=\"hit\""), 10u);
    // The first page does not give the full number, only that there is more; the last page can
    // state the total of 12.
    EXPECT_NE(first.find("Documents 1 to 10 of more than 10"), std::string::npos) << first;
    const std::regex next("<a rel=\"next\" href=\"/cgi-bin/search\\?([^\"]*)\">");
    std::smatch link;
    ASSERT_TRUE(std::regex_search(first, link, next)) << first;
    std::string query = link[1].str();
    // The link was escaped for HTML, so "&amp;" is turned back into "&" as a browser would do
    // before sending it.
    for (size_t at; (at = query.find("&amp;")) != std::string::npos;) {
        query.replace(at, 5, "&");
    }
    const std::string second = Get(query);
    EXPECT_EQ(countOf(second, "class=\"hit\""), 2u);
    EXPECT_NE(second.find("Documents 11 to 12 of 12"), std::string::npos) << second;
    EXPECT_NE(second.find("rel=\"prev\""), std::string::npos);
}

// A search request the engine cannot parse, here one with an unclosed parenthesis (%28), brings
// the form back with the user's text still in it. A broken escape or an unknown command is refused
// with status 400 instead.
TEST_F(CollectionSearchTest, ABadRequestGetsTheEnginesErrorAndTheFormBack) {
    const std::string reply = Get("q=lamp+and+%28keeper");
    EXPECT_NE(reply.find("class=\"error\""), std::string::npos) << reply;
    EXPECT_NE(reply.find("value=\"lamp and (keeper\""), std::string::npos);
    EXPECT_NE(Get("q=%zz").find("Status: 400"), std::string::npos);
    EXPECT_NE(Get("cmd=remove").find("Status: 400"), std::string::npos);
}

TEST_F(CollectionSearchTest, ShowsAFoundDocumentWithItsHitsMarked) {
    const std::string page = (folder / "data/lights/lamps.html").string();
    const std::string view = Get("cmd=view&q=lamp&stemming=on&doc=" + page);
    EXPECT_NE(view.find("Status: 200"), std::string::npos) << view;
    // With stemming the document has three hits: "Lamps" in the title, then "lamp" and "lamps" in
    // the body. Only the two in the body can carry a mark.
    EXPECT_EQ(countOf(view, "<mark>"), 2u) << view;
    EXPECT_NE(view.find("href=\"#hit1\">First hit"), std::string::npos);
    // Hit 1 is the title's "Lamps": counted, not marked, its anchor at the top of the body.
    EXPECT_NE(view.find("<a name=\"hit1\"></a>"), std::string::npos) << view;
    EXPECT_NE(view.find("hit_last"), std::string::npos);
    // The view is served from the program's address, so the base element makes the document's
    // relative links resolve from its own place.
    EXPECT_NE(view.find("<base href=\"/lights/lamps.html\""), std::string::npos);
    // Only a document the search finds can be shown: no other file is read.
    const std::string other = Get("cmd=view&q=lamp&doc=/etc/passwd");
    EXPECT_NE(other.find("Status: 404"), std::string::npos);
    // "root:" is how the password file usually begins, so finding it would mean the file's content
    // had leaked into the reply.
    EXPECT_EQ(other.find("root:"), std::string::npos);
}

// No build is run after the new page is written; the search request itself has to notice the page
// and bring the index up to date.
TEST_F(CollectionSearchTest, RebuildsTheIndexWhenAPageIsNewer) {
    EXPECT_EQ(Get("q=lighthouse").find("class=\"hit\""), std::string::npos);
    // The pause puts the page's modification time clearly after the index's; with both in the same
    // clock tick the page might not count as newer.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    folder.write("data/new.txt", "a new page about the lighthouse");
    EXPECT_NE(Get("q=lighthouse").find("new.txt"), std::string::npos);
}

TEST_F(CollectionSearchTest, AnswersThroughTheCollectionServer) {
    // The collection server runs the programs of cgi-bin beside the data folder.
    const std::string data = (folder / "data").string();
    // The host starts as "localhost" and is replaced with the address and port when the server
    // starts, so an unchanged value means it did not.
    PlxStartupInfo info{data.c_str(), nullptr, "http://", "localhost"};
    plxStart(&info);
    const std::string address = info.host;
    ASSERT_NE(address, "localhost") << "the collection server did not start";
    const int port = std::stoi(address.substr(address.find(':') + 1));
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const httplib::Headers headers{{PLX_SECRET_HEADER, plxRequestSecret()}};
    const auto reply = client.Get("/cgi-bin/search?q=lamp&stemming=on", headers);
    // The query goes in the request's body this time, so the form must also be read from a POST
    // passed on by the server.
    const auto posted =
        client.Post("/cgi-bin/search", headers, "q=tides", "application/x-www-form-urlencoded");
    // The server is ended before the replies are checked, because a failed ASSERT returns from the
    // test at once.
    plxEnd(&info);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("<mark>lamps</mark>"), std::string::npos) << reply->body;
    ASSERT_TRUE(posted);
    EXPECT_NE(posted->body.find("tides.txt"), std::string::npos) << posted->body;
}

// The program as a web search server over a root of indexes.
class WebSearchServerTest : public ::testing::Test {
protected:
    // The index goes into root/idx, which makes "idx" its name under the index root. The pear page
    // contains "<", ">" and "&" so that escaping can be checked.
    void SetUp() override {
        folder.write("docs/apple.txt", "apple pie with apples and cream");
        folder.write("docs/pear.txt", "pear tart <not markup> & more");
        const auto built =
            runProgram(TVXSEARCH_PROGRAM,
                       {.arguments = {"--build-index", "--index", (folder / "root/idx").string(),
                                      "--documents", (folder / "docs").string()}});
        ASSERT_EQ(built.exitCode, 0) << built.errors;
    }

    testsupport::TempFolder folder{"tvxsearch-server"};
};

TEST_F(WebSearchServerTest, AnswersHalvanesQueryWithTheResultsDocument) {
    // The server prints its address on its first line; it runs until the test ends it.
    const std::string output = (folder / "serve.out").string();
    // runProgram returns only when the program ends, so it gets a thread of its own. The shell
    // sends the output to a file that can be read meanwhile, and exec puts the server in the
    // shell's place, leaving one process to end.
    std::thread server([&] {
        runProgram("/bin/sh",
                   {.arguments = {"-c", std::string("exec '") + TVXSEARCH_PROGRAM +
                                            "' --serve 127.0.0.1:0 --index-root '" +
                                            (folder / "root").string() + "' > '" + output + "'"},
                    .timeout = std::chrono::milliseconds(20000)});
    });
    int port = 0;
    // Waits up to 200 times 25 ms, about five seconds, for the server's first line.
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const std::string line = testsupport::readFile(output);
        const size_t colon = line.rfind(':');
        // Without the newline the line may be only partly written, and a port such as 8080 could
        // be read as 80.
        if (line.find('\n') != std::string::npos && colon != std::string::npos) {
            port = std::atoi(line.c_str() + colon + 1);
        }
    }
    ASSERT_GT(port, 0) << "the server did not say where it listens";
    httplib::Client client("127.0.0.1", port);
    const auto reply =
        client.Get("/?cmd=search&index=idx&returnXml=Yes&request=apple%20pie&searchFlags=0x48904");
    const auto escaped = client.Get("/?cmd=search&index=idx&returnXml=Yes&request=markup");
    // "%2F" decodes to a slash, so the name is "../../etc" and leads out of the root: status 403.
    // The name "nothing" stays inside but has no index, which gives 404.
    const auto outside = client.Get("/?cmd=search&index=..%2F..%2Fetc&returnXml=Yes&request=a");
    const auto missing = client.Get("/?cmd=search&index=nothing&returnXml=Yes&request=a");
    const auto html = client.Get("/?cmd=search&index=idx&request=pear");
    ::system(("pkill -f -- '--index-root " + (folder / "root").string() + "'").c_str());
    // The replies are looked at after the join, since a failed ASSERT would return and destroy a
    // thread that is still joinable, which ends the process.
    server.join();

    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->get_header_value("Content-Type"), "application/xml; charset=utf-8");
    const std::string& xml = reply->body;
    EXPECT_EQ(
        xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SearchResults request=\"apple "
                  "pie\" index=\"idx\" count=\"1\"",
                  0),
        0u)
        << xml;
    EXPECT_NE(xml.find("<Name>" + (folder / "docs/apple.txt").string() + "</Name>"),
              std::string::npos);
    // The hits are word positions counted from 1: "apple" and "pie" are words 1 and 2. "apples",
    // the fourth word, is not a hit in this search.
    EXPECT_NE(xml.find("<Hits count=\"2\">1 2</Hits>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("&lt;mark&gt;apple&lt;/mark&gt;"), std::string::npos);
    ASSERT_TRUE(escaped);
    // The document's own characters are escaped twice, first for the HTML excerpt and then for the
    // XML around it: "<" becomes "&lt;" and then "&amp;lt;". The mark tags are added in between,
    // so they are escaped once.
    EXPECT_NE(escaped->body.find("&amp;lt;not &lt;mark&gt;markup&lt;/mark&gt;&amp;gt; &amp;amp;"),
              std::string::npos)
        << escaped->body;
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->status, 403);
    EXPECT_NE(outside->body.find("<Error>"), std::string::npos);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    ASSERT_TRUE(html);
    // Without returnXml the same search answers with an HTML page, whose mark tags are not
    // escaped.
    EXPECT_NE(html->body.find("<mark>pear</mark>"), std::string::npos);
}

TEST(TvxsearchProgramTest, SaysHowItIsUsed) {
    const auto help = runProgram(TVXSEARCH_PROGRAM, {.arguments = {"--help"}});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.substr(0, help.output.find('\n')),
              "Usage: tvxsearch                      answer one CGI request");
    EXPECT_NE(help.output.find("--serve"), std::string::npos);
    // An extra argument after "--version" does not change the answer.
    for (const auto& arguments :
         std::vector<std::vector<std::string>>{{"--version"}, {"--version", "x"}}) {
        const auto version = runProgram(TVXSEARCH_PROGRAM, {.arguments = arguments});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_TRUE(std::regex_match(
            version.output, std::regex("tvxsearch \\(Tolvenix\\) [0-9]+\\.[0-9]+\\.[0-9]+\n")))
            << version.output;
    }
    // With no arguments the program expects a CGI request. The variable is removed in case the
    // tests run in an environment that sets it, and the program then exits with 2 and names what
    // it lacks.
    const auto bare = runProgram(TVXSEARCH_PROGRAM, {.unsetEnvironment = {"REQUEST_METHOD"}});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_NE(bare.errors.find("REQUEST_METHOD"), std::string::npos);
    const auto noRoot = runProgram(TVXSEARCH_PROGRAM, {.arguments = {"--serve"}});
    EXPECT_EQ(noRoot.exitCode, 2);
    EXPECT_NE(noRoot.errors.find("--index-root"), std::string::npos);
}

}  // namespace
