// Error pages for failed navigations: templates, tokens, escaping, the page file and the
// "#xml=" repair.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "plexor/cplxviewcontroller.h"
#include "plexor/errorpagetext.h"
#include "plexortestsupport.h"
#include "testsupport/childprocess.h"

namespace plexortest {
namespace {

using Calls = std::vector<std::string>;

TEST(ErrorCodeTextTest, Table) {
    // Codes below 1000 are written in decimal and the rest in lower-case hexadecimal: 999 stays
    // "999" while 1000 becomes "3e8". A code without a known text keeps the blank after the
    // number, so the expected strings end in one. 0x800C0008 lies among known codes and has no
    // text, so the lookup must go by exact code and not by range.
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

// Sets up a collection with an error page template and a view that records its calls. fail() sends
// one failed navigation through the browser. Tests then look at the returned cancel flag, the
// view's calls, the pending navigation and the page file.
class ErrorPageTest : public CollectionTest {
protected:
    void SetUp() override {
        CollectionTest::SetUp();
        writeSettings("ErrorPage=errors/error.htm\n");
        // Holds each token once, and the URL token in a second spelling, "%%url%%", to show that
        // token names match in any case.
        writeText(data_ / "errors" / "error.htm",
                  "<base href=\"%%BaseHref%%\"><p>%%CODE%%</p><p>%%URL%%</p><p>%%url%%</p>");
    }

    // Runs the view's navigate-error event; returns the cancel flag.
    bool fail(CLocalBrowser& browser, const std::string& url, uint32_t code,
              const std::string& frame = "main") {
        // Drops the calls of an earlier failure, so that a test calling fail() twice compares the
        // second event's calls alone.
        view_.calls.clear();
        browser.SetCurrentView(&view_);
        // The command must be set before the event, as OnNavigateError takes none itself. The
        // browser does not navigate inside the event. It leaves a pending navigation and posts a
        // command to the view.
        browser.SetPendingCommand(PlxCommand::NavigatePending);
        // Starts as false, so a true result can come from the browser alone.
        bool cancel = false;
        browser.OnNavigateError(url, frame, code, cancel);
        return cancel;
    }

    // The fixed name tried first. UniqueNameWhenThePageFileCannotBeWritten shows what happens when
    // the name is taken.
    fs::path pageFile() const { return temp_ / "Tolvenix_ErrorPage.html"; }

    FakeView view_;
};

TEST_F(ErrorPageTest, PageWithTokensReplaced) {
    CLocalBrowser& browser = makeBrowser();
    // One URL with each kind of character that needs care: a blank, "&", angle brackets, a quote,
    // a line break, a control character and a two-byte UTF-8 letter.
    EXPECT_TRUE(fail(browser, "http://localhost/a b.htm?x=1&y=<2>\"\r\n\x01\xc3\xa9", 404));
    EXPECT_EQ(view_.calls, Calls{"Post 32771"});
    EXPECT_EQ(browser.Pending().url, pageFile().string());
    EXPECT_EQ(browser.Pending().targetFrame, "main");
    // Keeps the error page out of the history, so that going back does not land on it.
    EXPECT_EQ(browser.Pending().flags, IPlxView::kNavigateNoHistory);
    // CR and LF together give a single <BR>, the control character becomes "&#1;", and the UTF-8
    // bytes and the blank pass unchanged. Escaping is what keeps a URL from adding markup of its
    // own to the page.
    const std::string url = "http://localhost/a b.htm?x=1&amp;y=&lt;2&gt;&quot;<BR>&#1;\xc3\xa9";
    // The base address is the template's own on the server. The page is opened from the temporary
    // folder, where relative links and pictures of the template would otherwise lead nowhere.
    EXPECT_EQ(readText(pageFile()),
              "<base href=\"http://localhost/errors/error.htm\"><p>404 \"Not Found\"</p><p>" + url +
                  "</p><p>" + url + "</p>");
    struct stat st;
    // lstat looks at the name itself, so a symbolic link would show as a link and not as the file
    // it points to.
    ASSERT_EQ(::lstat(pageFile().c_str(), &st), 0);
    // Readable and writable by the owner alone, since the page holds an address the user tried to
    // visit.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The posted command opens the page without a history entry, in the event's frame.
    CPlxViewController controller(view_, browser, nullptr);
    // Forgets the "Post" call, so that what remains is what the command does.
    view_.calls.clear();
    controller.OnCommand(PlxCommand::NavigatePending);
    EXPECT_EQ(view_.calls, Calls{"Navigate " + pageFile().string() + " flags=2 frame=main"});
}

TEST_F(ErrorPageTest, UrlInTheCodePageIsWrittenAsUtf8) {
    // Asserted because the test means nothing without it: the single byte e9 is a letter in
    // ISO-8859-1 but no valid UTF-8.
    ASSERT_TRUE(platform::setCodePage("ISO-8859-1"));
    CLocalBrowser& browser = makeBrowser();
    fail(browser, "http://localhost/caf\xe9.htm", 404);
    // The one byte e9 must arrive as the two bytes c3 a9, the same letter in UTF-8.
    EXPECT_NE(readText(pageFile()).find("<p>http://localhost/caf\xc3\xa9.htm</p>"),
              std::string::npos);
}

TEST_F(ErrorPageTest, SecondFailureOverwritesThePage) {
    CLocalBrowser& browser = makeBrowser();
    fail(browser, "http://localhost/first.htm", 404);
    // Uses a code from the other range, so that both the code and the URL differ from the first
    // page's.
    fail(browser, "http://localhost/second.htm", 0x800C0005);
    const std::string page = readText(pageFile());
    EXPECT_NE(page.find("800c0005 \"Resource not found\""), std::string::npos);
    EXPECT_NE(page.find("second.htm"), std::string::npos);
    // Nothing of the first page may remain, so the file is replaced and not added to.
    EXPECT_EQ(page.find("first.htm"), std::string::npos);
}

TEST_F(ErrorPageTest, TokenInsideTheUrlLeavesThatTokenAlone) {
    CLocalBrowser& browser = makeBrowser();
    // The URL contains the very token it would replace. Putting it in would create a new token
    // each time, so both URL tokens stay as the template has them, while %%CODE%% is still
    // replaced.
    fail(browser, "http://localhost/%%Url%%.htm", 403);
    EXPECT_EQ(readText(pageFile()),
              "<base href=\"http://localhost/errors/error.htm\"><p>403 </p><p>%%URL%%</p>"
              "<p>%%url%%</p>");
}

TEST_F(ErrorPageTest, ValuesAreNotScannedAgain) {
    // The first seven characters are the token and the "URL%%" after them is plain text. With "%%"
    // as the URL, the value and that text join into "%%URL%%".
    writeText(data_ / "errors" / "error.htm", "%%URL%%URL%%|%%CODE%%");
    CLocalBrowser& browser = makeBrowser();
    fail(browser, "%%", 404);
    // The "%%" inserted before "URL%%" forms a token that is left alone, so a URL can never
    // make the replacement run on without end.
    EXPECT_EQ(readText(pageFile()), "%%URL%%|404 \"Not Found\"");
}

TEST_F(ErrorPageTest, NoErrorPageCases) {
    // Each row takes away one thing an error page needs. The last has everything but fails on the
    // error page's own file name: a page made for that failure could fail in turn and never end.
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
        // Settings and template are written before makeBrowser, so the browser starts with this
        // row's state.
        writeSettings(c.settings);
        // Removes the template from SetUp or the row before, or "missing template" would not be
        // missing.
        fs::remove_all(data_ / "errors");
        if (c.templateText)
            writeText(data_ / "errors" / "error.htm", c.templateText);
        // Cleared beforehand, so that a file found afterwards was made by this row.
        fs::remove(pageFile());
        CLocalBrowser& browser = makeBrowser();
        // The navigation is not cancelled. Together with the empty call list and the empty pending
        // URL, the event must leave no trace.
        EXPECT_FALSE(fail(browser, c.url, 404));
        EXPECT_EQ(view_.calls, Calls{});
        EXPECT_EQ(browser.Pending().url, "");
        EXPECT_FALSE(fs::exists(pageFile()));
    }
}

TEST_F(ErrorPageTest, XmlFragmentIsRepairedEvenWithoutErrorPage) {
    writeSettings("");
    CLocalBrowser& browser = makeBrowser();
    // The URL is cut at "#xml=", the document before it is tried again, and the event's frame is
    // kept. The fixture's ErrorPage setting has been emptied, so this does not depend on it.
    EXPECT_TRUE(fail(browser, "http://localhost/doc.pdf#xml=http://localhost/hits.xml", 0x800C0005,
                     "right"));
    EXPECT_EQ(view_.calls, Calls{"Post 32771"});
    EXPECT_EQ(browser.Pending().url, "http://localhost/doc.pdf");
    EXPECT_EQ(browser.Pending().targetFrame, "right");
    // No flags, unlike an error page: this is the document the user asked for, so it belongs in
    // the history.
    EXPECT_EQ(browser.Pending().flags, 0u);

    // Only after the first character.
    CLocalBrowser::PendingNavigation taken;
    // Empties the pending navigation left by the first failure before the next ones are tried.
    browser.TakePendingNavigation(taken);
    // Cutting here would leave an empty URL, so the text is not treated as a document with a
    // fragment.
    EXPECT_FALSE(fail(browser, "#xml=x", 404));
    EXPECT_EQ(view_.calls, Calls{});
    // The fragment is matched in lower case only, unlike the page tokens.
    EXPECT_FALSE(fail(browser, "http://localhost/doc.pdf#XML=x", 404));
    EXPECT_EQ(view_.calls, Calls{});
}

// The page file's name may hold what others put there first, where $TMPDIR names a folder
// others write (/tmp): it is neither followed nor written, and the page goes to a new file of a
// unique name instead.
TEST_F(ErrorPageTest, UniqueNameWhenThePageFileCannotBeWritten) {
    // Each row is a way in which the fixed name can be occupied. The lambdas capture nothing, so
    // they convert to plain function pointers, and each returns the file that must still read
    // "keep" at the end.
    const struct {
        const char* name;
        // Puts something under `page`; returns the file whose content ("keep") must stay.
        fs::path (*block)(const fs::path& page, const fs::path& victim);
    } cases[] = {
        {"a folder",
         [](const fs::path& page, const fs::path& victim) {
             // A folder cannot be opened for writing, so this is the plain failure to open.
             fs::create_directory(page);
             return victim;
         }},
        {"a symbolic link",
         [](const fs::path& page, const fs::path& victim) {
             // Opening the name without care would follow the link and overwrite the victim, which
             // lies outside the temporary folder.
             fs::create_symlink(victim, page);
             return victim;
         }},
        {"a FIFO",
         [](const fs::path& page, const fs::path& victim) {
             // Opening a FIFO for writing waits until someone reads from it. A browser that did so
             // would hang here instead of failing.
             EXPECT_EQ(::mkfifo(page.c_str(), 0600), 0);
             return victim;
         }},
        {"a hard link",
         [](const fs::path& page, const fs::path& victim) {
             // The hard one to notice: the name is a regular file of the same user, and writing to
             // it changes the victim. Its link count of two is what gives it away.
             fs::create_hard_link(victim, page);
             return victim;
         }},
        {"a file of another user",
         [](const fs::path& page, const fs::path&) {
             // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda must
             // return a path.
             EXPECT_EQ(::geteuid(), 0u)
                 << "making a file of another user needs the tests to run as root";
             writeText(page, "keep");
             EXPECT_EQ(::chown(page.c_str(), 65534, 65534), 0);
             // Open to all for writing, so permissions alone would not keep the browser from using
             // the file. Its owner has to be looked at.
             EXPECT_EQ(::chmod(page.c_str(), 0666), 0);
             return page;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away what the row before put under the page's name, along with the page that was
        // written.
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        fs::permissions(temp_, fs::perms::all | fs::perms::sticky_bit);  // as /tmp
        // Lies outside temp_ and is written anew for each row, so damage in one row cannot show up
        // in the next.
        const fs::path victim = base_ / "victim.txt";
        writeText(victim, "keep");
        // For the file of another user this is the page file itself, otherwise the victim.
        const fs::path kept = c.block(pageFile(), victim);

        CLocalBrowser& browser = makeBrowser();
        EXPECT_TRUE(fail(browser, "http://localhost/x.htm", 404));
        const fs::path written = browser.Pending().url;
        EXPECT_EQ(written.parent_path(), temp_);
        const std::string name = written.filename().string();
        // rfind with start 0 can match at the beginning only, so this tests the prefix. The part
        // after it is unique and cannot be predicted here.
        EXPECT_EQ(name.rfind("Tolvenix_ErrorPage_", 0), 0u) << name;
        EXPECT_EQ(written.extension(), ".html");
        EXPECT_NE(readText(written).find("404 \"Not Found\""), std::string::npos);
        struct stat st;
        ASSERT_EQ(::lstat(written.c_str(), &st), 0);
        // The mask 07777 takes in the set-id and sticky bits as well, so the mode must be exactly
        // 0600.
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(readText(kept), "keep");
        // A file could still be written, so the page is not also kept in memory.
        EXPECT_EQ(browser.ErrorPageInMemory(), "");
    }
}

// Without a private temporary folder the page is shown from memory: no file is written, in the
// root folder or anywhere else.
TEST_F(ErrorPageTest, WithoutAPrivateTemporaryFolderThePageIsKeptInMemory) {
    ASSERT_FALSE(fs::exists("/Tolvenix_ErrorPage.html"))
        << "/Tolvenix_ErrorPage.html is there from before: remove it, so that this test can "
           "tell whether the page goes there";
    // A regular file where a folder is expected. Together with "missing" it gives two ways in
    // which TMPDIR can fail to name a folder.
    writeText(base_ / "a-file", "x");
    // The same text a page file would hold: where the page is kept does not change how it is made.
    const std::string expected =
        "<base href=\"http://localhost/errors/error.htm\"><p>404 \"Not Found\"</p>"
        "<p>http://localhost/x.htm</p><p>http://localhost/x.htm</p>";
    for (const fs::path& tmpdir : {base_ / "a-file", base_ / "missing"}) {
        SCOPED_TRACE(tmpdir.string());
        // Emptied, so that the count of entries further down shows whether anything was written to
        // the fixture's own folder.
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        CLocalBrowser& browser = makeBrowser();
        EXPECT_TRUE(fail(browser, "http://localhost/x.htm", 404, "right"));
        EXPECT_EQ(view_.calls, Calls{"Post 32771"});
        EXPECT_EQ(browser.Pending().url, CLocalBrowser::kErrorPageInMemoryUrl);
        EXPECT_EQ(browser.Pending().targetFrame, "right");
        EXPECT_EQ(browser.Pending().flags, IPlxView::kNavigateNoHistory);
        EXPECT_EQ(browser.ErrorPageInMemory(), expected);
        // The result is remembered and the file removed before the check, so that a failing run
        // does not leave a file that would stop the next run at its first assertion.
        const bool leftAtTheRoot = fs::exists("/Tolvenix_ErrorPage.html");
        fs::remove("/Tolvenix_ErrorPage.html");
        EXPECT_FALSE(leftAtTheRoot);
        // The distance between the two iterators is the number of entries, here none.
        EXPECT_EQ(std::distance(fs::directory_iterator(temp_), fs::directory_iterator()), 0);

        // An error page of the page in memory is not made.
        EXPECT_FALSE(fail(browser, CLocalBrowser::kErrorPageInMemoryUrl, 404));

        // With the folder back, the next page is a file again and memory holds none.
        ::setenv("TMPDIR", temp_.c_str(), 1);
        // The same browser finds the folder again, so TMPDIR is looked at for each failure and not
        // once at the start.
        EXPECT_TRUE(fail(browser, "http://localhost/y.htm", 404));
        EXPECT_EQ(browser.Pending().url, pageFile().string());
        EXPECT_EQ(browser.ErrorPageInMemory(), "");
    }
}

// The same where /tmp/tolvenix-<uid> belongs to another user, in a child process with a /tmp
// of its own.
TEST_F(ErrorPageTest, APrivateFolderOfAnotherUserGetsNoPage) {
    ASSERT_FALSE(fs::exists("/Tolvenix_ErrorPage.html"))
        << "/Tolvenix_ErrorPage.html is there from before: remove it, so that this test can "
           "tell whether the page goes there";
    // A child process is used because the new /tmp and the changed environment must not reach the
    // other tests. It reports its findings as text, and the parent does the checking.
    const testsupport::ChildOutcome child = testsupport::runInChild([this] {
        const std::string own = "/tmp/tolvenix-" + std::to_string(::getuid());
        // The collection may lie in the real /tmp, which the child's own hides: it is laid out
        // again there.
        const std::string settings = readText(data_ / "plexor.ini");
        // Settings and template are read before /tmp is replaced, since afterwards the originals
        // may be out of reach.
        const std::string errorTemplate = readText(data_ / "errors" / "error.htm");
        // Root makes the private folder another user's; anyone else makes it open to others.
        if (!testsupport::mountOwnTmp() || ::unsetenv("TMPDIR") != 0 ||
            ::mkdir(own.c_str(), 0700) != 0 ||
            (::geteuid() == 0 ? ::chown(own.c_str(), 65534, 65534) : ::chmod(own.c_str(), 0777)) !=
                0)
            return "the child could not prepare its folders: " + std::string(std::strerror(errno));
        writeText(data_ / "plexor", "program");
        writeText(data_ / "plexor.ini", settings);
        writeText(data_ / "errors" / "error.htm", errorTemplate);
        // The registry folder is recreated as well, since the child's new /tmp may hide the one
        // the fixture made.
        fs::create_directories(base_ / "registry");
        CLocalBrowser& browser = makeBrowser();
        fail(browser, "http://localhost/x.htm", 404);
        std::string report = "pending=" + browser.Pending().url + "\n";
        // The two places a page could wrongly land in: the root folder, if the temporary path came
        // out empty, and the private folder that is not to be relied on.
        for (const fs::path& place :
             {fs::path("/Tolvenix_ErrorPage.html"), fs::path(own) / "Tolvenix_ErrorPage.html"}) {
            if (fs::exists(place))
                report += "written=" + place.string() + "\n";
        }
        return report;
    });
    // Done before the assertions, so that it happens even if one of them ends the test.
    fs::remove("/Tolvenix_ErrorPage.html");
    ASSERT_TRUE(child.ran) << child.report << child.errors;
    // Compared as a whole: a single "written=" line makes the report differ, even when the pending
    // URL is right.
    EXPECT_EQ(child.report, std::string("pending=") + CLocalBrowser::kErrorPageInMemoryUrl + "\n");
}

TEST_F(ErrorPageTest, ViewEventSetsTheCurrentView) {
    CLocalBrowser& browser = makeBrowser();
    CPlxViewController controller(view_, browser, nullptr);
    // Cleared on purpose, so that the controller has to name its view to the browser itself.
    // Otherwise the browser would have no view to post to.
    browser.SetCurrentView(nullptr);
    bool cancel = false;
    controller.OnNavigateError("http://localhost/gone.htm", "", 404, cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(browser.CurrentView(), &view_);
    EXPECT_EQ(view_.calls, Calls{"Post 32771"});

    // Without a view the page is written but nothing is left pending.
    browser.SetCurrentView(nullptr);
    CLocalBrowser::PendingNavigation taken;
    // Takes away what the first event left pending, or the last check would find the old URL.
    browser.TakePendingNavigation(taken);
    cancel = false;
    // Called on the browser directly. Going through the controller would set the current view
    // again.
    browser.OnNavigateError("http://localhost/gone.htm", "", 404, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(browser.Pending().url, "");
}

}  // namespace
}  // namespace plexortest
