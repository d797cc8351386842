// The results pages of the real program as CGI: the sample collection as it is shipped, and
// the passages shown for an HTML page with a header, navigation and footer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "tvxsearch/tests/cgitestutil.h"

namespace {

namespace fs = std::filesystem;
using tvxsearchtest::cgiGet;
using Links = std::set<std::string>;

// The sample collection (samples/collection) copied as it is shipped, its program installed.
class SampleCollectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new testsupport::TempFolder("tvxsearch-sample");
        const fs::path sample = fs::path(TOLVENIX_SOURCE_DIR) / "samples" / "collection";
        ASSERT_TRUE(fs::is_directory(sample)) << "the sample collection is missing: " << sample;
        fs::copy(sample, folder->path(), fs::copy_options::recursive);
        program = new std::string(tvxsearchtest::installSearchProgram(*folder));
    }
    static void TearDownTestSuite() {
        delete program;
        delete folder;
    }

    // The pages a results page of the collection's template lists.
    static Links Listed(const std::string& page) {
        return tvxsearchtest::listedLinks(page,
                                          std::regex("<div class=\"hit\"><a href=\"([^\"]*)\">"));
    }

    static testsupport::TempFolder* folder;
    static std::string* program;
};

testsupport::TempFolder* SampleCollectionTest::folder = nullptr;
std::string* SampleCollectionTest::program = nullptr;

TEST_F(SampleCollectionTest, KeeperLampsFindsThePagesThatHoldBothWords) {
    const Links both = {"/index.html", "/lights/history.html", "/lights/keepers.html",
                        "/lights/lenses.html"};
    // What the search page sends (all the words, other word forms), a link made before the
    // choice existed, and the request the search page suggests.
    for (const char* query : {"q=keeper+lamps&match=all&stemming=on", "q=keeper+lamps&stemming=on",
                              "q=lamp+and+keeper&stemming=on"}) {
        const std::string page = cgiGet(*program, query);
        EXPECT_EQ(Listed(page), both) << query << page;
        EXPECT_EQ(page.find("No document matches"), std::string::npos) << query;
    }
    EXPECT_EQ(Listed(cgiGet(*program, "q=keeper+lamps&match=all")), Links{"/lights/lenses.html"})
        << "without other forms, only one page holds both words as typed";
    // As a phrase they stand nowhere: the page offers all the words instead.
    const std::string phrase = cgiGet(*program, "q=keeper+lamps&match=phrase&stemming=on");
    EXPECT_NE(phrase.find("No document matches <strong>keeper lamps</strong>."), std::string::npos);
    EXPECT_NE(phrase.find("<a class=\"rerun\" href=\"/cgi-bin/search?q=keeper%20lamps&amp;"
                          "match=all&amp;stemming=on\">"),
              std::string::npos)
        << phrase;
}

TEST_F(SampleCollectionTest, PassagesComeFromThePagesOwnText) {
    const std::string page = cgiGet(*program, "q=keepers&match=all");
    const std::regex item(
        "<div class=\"hit\"><a href=\"/lights/keepers.html\">([^<]*)</a>"
        "[\\s\\S]*?<br>([\\s\\S]*?)</div>");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(page, found, item)) << page;
    EXPECT_EQ(found[1].str(), "The keepers\xE2\x80\x99 year");
    const std::string snippet = found[2].str();
    EXPECT_NE(snippet.find("<mark>keepers</mark>"), std::string::npos) << snippet;
    for (const char* furniture : {"year", "Harrow Coast", "Contents", "Help"}) {
        EXPECT_EQ(snippet.find(furniture), std::string::npos) << furniture << ": " << snippet;
    }
}

TEST_F(SampleCollectionTest, TheResultsFormOffersHowToReadTheWords) {
    const std::string page = cgiGet(*program, "q=keeper+lamps&match=any");
    EXPECT_NE(page.find("<select name=\"match\"><option value=\"all\">all the words</option>"
                        "<option value=\"any\" selected>any of the words</option>"),
              std::string::npos)
        << page;
    // Each option of the form is an item of its own, so no two labels run together.
    const std::regex options("<ul class=\"options\">([\\s\\S]*?)</ul>");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(page, found, options)) << page;
    const std::string list = found[1].str();
    size_t items = 0;
    for (size_t at = list.find("<li>"); at != std::string::npos; at = list.find("<li>", at + 1)) {
        const size_t end = list.find("</li>", at);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(list.substr(at, end - at).find("<label", 5), std::string::npos)
            << "one label per item: " << list.substr(at, end - at);
        ++items;
    }
    EXPECT_EQ(items, 4u) << list;
}

// One page with a title, a header that repeats it, navigation and a footer.
TEST(FurnishedPageTest, PassagesLeaveOutTheTitleHeaderNavigationAndFooter) {
    testsupport::TempFolder folder("tvxsearch-furnished");
    folder.write("data/beacon.html",
                 "<!DOCTYPE html><html><head><title>Beacon year</title></head><body>\n"
                 "<header><h1>Beacon year</h1><p>Harrow coast</p></header>\n"
                 "<nav><a href=\"/\">Contents</a> <a href=\"/s\">Search</a></nav>\n"
                 "<main><p>The beacon keeper lit the lamp at dusk.</p></main>\n"
                 "<footer>Harrow coast archive, beacon notes</footer></body></html>\n");
    folder.write("data/plain.txt", "Beacon keepers\nThe beacon stood on the point.");
    folder.write("cgi-bin/search.ini", "[tvxsearch]\nIndex=../index\nDocuments=../data\n");
    const std::string program = tvxsearchtest::installSearchProgram(folder);
    const std::string page = cgiGet(program, "q=beacon&match=all");
    const std::regex item(
        "<a href=\"/beacon.html\">[\\s\\S]*?<span class=\"snippet\">"
        "([\\s\\S]*?)</span>");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(page, found, item)) << page;
    EXPECT_EQ(found[1].str().rfind("The <mark>beacon</mark> keeper lit the lamp at dusk", 0), 0u)
        << found[1].str();
    EXPECT_EQ(found[1].str().find("Harrow"), std::string::npos) << found[1].str();
    // A word found only in the navigation is still found, and shown in it alone.
    const std::string nav = cgiGet(program, "q=contents&match=all");
    ASSERT_TRUE(std::regex_search(nav, found, item)) << nav;
    EXPECT_EQ(found[1].str().rfind("<mark>Contents</mark> Search", 0), 0u) << found[1].str();
    // A text file is titled by its first line.
    EXPECT_NE(page.find("<a href=\"/plain.txt\">Beacon keepers</a>"), std::string::npos) << page;
}

}  // namespace
