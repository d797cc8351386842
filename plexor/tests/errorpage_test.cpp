// Error pages for failed navigations: templates, tokens, escaping, the page file and the
// "#xml=" repair.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "plexor/cplxviewcontroller.h"
#include "plexor/errorpagetext.h"
#include "plexortestsupport.h"

namespace plexortest {
namespace {

using Calls = std::vector<std::string>;

TEST(ErrorCodeTextTest, Table) {
    const struct {
        uint32_t code;
        const char* text;
    } cases[] = {
        {404, "404 \"Not Found\""},
        {500, "500 \"Server error\""},
        {403, "403 "},
        {1, "1 "},
        {999, "999 "},
        {1000, "3e8 "},
        {0, "0 "},
        {0x800C0002, "800c0002 \"Invalid URL\""},
        {0x800C0004, "800c0004 \"Cannot connect to server\""},
        {0x800C0005, "800c0005 \"Resource not found\""},
        {0x800C0006, "800c0006 \"Object not found\""},
        {0x800C0007, "800c0007 \"Data not available\""},
        {0x800C0009, "800c0009 \"Authentication Required\""},
        {0x800C000C, "800c000c \"Invalid Request\""},
        {0x800C000D, "800c000d \"Unknown Protocol\""},
        {0x800C0008, "800c0008 "},
        {0xFFFFFFFF, "ffffffff "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorCodeText(c.code), c.text) << c.code;
}

class ErrorPageTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        writeSettings("ErrorPage=errors/error.htm\n");
        writeText(data_ / "errors" / "error.htm",
                  "<base href=\"%%BaseHref%%\"><p>%%CODE%%</p><p>%%URL%%</p><p>%%url%%</p>");
    }

    // Runs the view's navigate-error event; returns the cancel flag.
    bool fail(CLocalBrowser& browser, const std::string& url, uint32_t code,
              const std::string& frame = "main") {
        view_.calls.clear();
        browser.SetCurrentView(&view_);
        browser.SetPendingCommand(PlxCommand::NavigatePending);
        bool cancel = false;
        browser.OnNavigateError(url, frame, code, cancel);
        return cancel;
    }

    fs::path pageFile() const { return temp_ / "Tolvenix_ErrorPage.html"; }

    FakeView view_;
};

TEST_F(ErrorPageTest, PageWithTokensReplaced) {
    CLocalBrowser& browser = makeBrowser();
    EXPECT_TRUE(fail(browser, "http://localhost/a b.htm?x=1&y=<2>\"\r\n\x01\xc3\xa9", 404));
    EXPECT_EQ(view_.calls, Calls{"Post 32771"});
    EXPECT_EQ(browser.Pending().url, pageFile().string());
    EXPECT_EQ(browser.Pending().targetFrame, "main");
    EXPECT_EQ(browser.Pending().flags, IPlxView::kNavigateNoHistory);
    const std::string url = "http://localhost/a b.htm?x=1&amp;y=&lt;2&gt;&quot;<BR>&#1;\xc3\xa9";
    EXPECT_EQ(readText(pageFile()),
              "<base href=\"http://localhost/errors/error.htm\"><p>404 \"Not Found\"</p><p>" + url +
                  "</p><p>" + url + "</p>");
    struct stat st;
    ASSERT_EQ(::lstat(pageFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The posted command opens the page without a history entry, in the event's frame.
    CPlxViewController controller(view_, browser, nullptr);
    view_.calls.clear();
    controller.OnCommand(PlxCommand::NavigatePending);
    EXPECT_EQ(view_.calls, Calls{"Navigate " + pageFile().string() + " flags=2 frame=main"});
}

TEST_F(ErrorPageTest, UrlInTheCodePageIsWrittenAsUtf8) {
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    CLocalBrowser& browser = makeBrowser();
    fail(browser, "http://localhost/caf\xe9.htm", 404);
    EXPECT_NE(readText(pageFile()).find("<p>http://localhost/caf\xc3\xa9.htm</p>"),
              std::string::npos);
}

TEST_F(ErrorPageTest, SecondFailureOverwritesThePage) {
    CLocalBrowser& browser = makeBrowser();
    fail(browser, "http://localhost/first.htm", 404);
    fail(browser, "http://localhost/second.htm", 0x800C0005);
    const std::string page = readText(pageFile());
    EXPECT_NE(page.find("800c0005 \"Resource not found\""), std::string::npos);
    EXPECT_NE(page.find("second.htm"), std::string::npos);
    EXPECT_EQ(page.find("first.htm"), std::string::npos);
}

TEST_F(ErrorPageTest, TokenInsideTheUrlLeavesThatTokenAlone) {
    CLocalBrowser& browser = makeBrowser();
    fail(browser, "http://localhost/%%Url%%.htm", 403);
    EXPECT_EQ(readText(pageFile()),
              "<base href=\"http://localhost/errors/error.htm\"><p>403 </p><p>%%URL%%</p>"
              "<p>%%url%%</p>");
}

TEST_F(ErrorPageTest, ValuesAreNotScannedAgain) {
    writeText(data_ / "errors" / "error.htm", "%%URL%%URL%%|%%CODE%%");
    CLocalBrowser& browser = makeBrowser();
    fail(browser, "%%", 404);
    // The "%%" inserted before "URL%%" forms a token that is left alone, so a URL can never
    // make the replacement run on without end.
    EXPECT_EQ(readText(pageFile()), "%%URL%%|404 \"Not Found\"");
}

TEST_F(ErrorPageTest, NoErrorPageCases) {
    const struct {
        const char* name;
        const char* settings;
        const char* templateText;  // null: no template file
        const char* url;
    } cases[] = {
        {"no ErrorPage setting", "", "<p>%%URL%%</p>", "http://localhost/x.htm"},
        {"blank ErrorPage", "ErrorPage=\"  \"\n", "<p>%%URL%%</p>", "http://localhost/x.htm"},
        {"missing template", "ErrorPage=errors/none.htm\n", nullptr, "http://localhost/x.htm"},
        {"blank template", "ErrorPage=errors/error.htm\n", " \r\n\t", "http://localhost/x.htm"},
        {"error page of an error page", "ErrorPage=errors/error.htm\n", "<p>%%URL%%</p>",
         "file:///tmp/Tolvenix_ErrorPage.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.settings);
        fs::remove_all(data_ / "errors");
        if (c.templateText)
            writeText(data_ / "errors" / "error.htm", c.templateText);
        fs::remove(pageFile());
        CLocalBrowser& browser = makeBrowser();
        EXPECT_FALSE(fail(browser, c.url, 404));
        EXPECT_EQ(view_.calls, Calls{});
        EXPECT_EQ(browser.Pending().url, "");
        EXPECT_FALSE(fs::exists(pageFile()));
    }
}

TEST_F(ErrorPageTest, XmlFragmentIsRepairedEvenWithoutErrorPage) {
    writeSettings("");
    CLocalBrowser& browser = makeBrowser();
    EXPECT_TRUE(fail(browser, "http://localhost/doc.pdf#xml=http://localhost/hits.xml", 0x800C0005,
                     "right"));
    EXPECT_EQ(view_.calls, Calls{"Post 32771"});
    EXPECT_EQ(browser.Pending().url, "http://localhost/doc.pdf");
    EXPECT_EQ(browser.Pending().targetFrame, "right");
    EXPECT_EQ(browser.Pending().flags, 0u);

    // Only after the first character.
    CLocalBrowser::PendingNavigation taken;
    browser.TakePendingNavigation(taken);
    EXPECT_FALSE(fail(browser, "#xml=x", 404));
    EXPECT_EQ(view_.calls, Calls{});
    EXPECT_FALSE(fail(browser, "http://localhost/doc.pdf#XML=x", 404));
    EXPECT_EQ(view_.calls, Calls{});
}

TEST_F(ErrorPageTest, UniqueNameWhenThePageFileCannotBeWritten) {
    const struct {
        const char* name;
        void (*block)(const fs::path& page, const fs::path& victim);
    } cases[] = {
        {"a folder", [](const fs::path& page, const fs::path&) { fs::create_directory(page); }},
        {"a symbolic link",
         [](const fs::path& page, const fs::path& victim) { fs::create_symlink(victim, page); }},
        {"a FIFO",
         [](const fs::path& page, const fs::path&) { ASSERT_EQ(::mkfifo(page.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        const fs::path victim = base_ / "victim.txt";
        writeText(victim, "keep");
        c.block(pageFile(), victim);

        CLocalBrowser& browser = makeBrowser();
        EXPECT_TRUE(fail(browser, "http://localhost/x.htm", 404));
        const fs::path written = browser.Pending().url;
        EXPECT_EQ(written.parent_path(), temp_);
        const std::string name = written.filename().string();
        EXPECT_EQ(name.rfind("Tolvenix_ErrorPage_", 0), 0u) << name;
        EXPECT_EQ(written.extension(), ".html");
        EXPECT_NE(readText(written).find("404 \"Not Found\""), std::string::npos);
        EXPECT_EQ(readText(victim), "keep");
    }
}

TEST_F(ErrorPageTest, ViewEventSetsTheCurrentView) {
    CLocalBrowser& browser = makeBrowser();
    CPlxViewController controller(view_, browser, nullptr);
    browser.SetCurrentView(nullptr);
    bool cancel = false;
    controller.OnNavigateError("http://localhost/gone.htm", "", 404, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(browser.CurrentView(), &view_);
    EXPECT_EQ(view_.calls, Calls{"Post 32771"});

    // Without a view the page is written but nothing is left pending.
    browser.SetCurrentView(nullptr);
    CLocalBrowser::PendingNavigation taken;
    browser.TakePendingNavigation(taken);
    cancel = false;
    browser.OnNavigateError("http://localhost/gone.htm", "", 404, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(browser.Pending().url, "");
}

}  // namespace
}  // namespace plexortest
