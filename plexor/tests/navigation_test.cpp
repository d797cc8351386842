// Navigation decisions of CLocalBrowser, command links, the start page and the page view's
// events and commands, through a recording view.
#include <string>
#include <vector>

#include "platform/registry.h"
#include "plexor/cplxprofile.h"
#include "plexor/cplxviewcontroller.h"
#include "plexor/cplxviewcounter.h"
#include "plexortestsupport.h"

namespace plexortest {
namespace {

using platform::RegistryRoot;
using platform::RegistryValue;
using Calls = std::vector<std::string>;

TEST(IsInsideUrlTest, Table) {
    const struct {
        const char* url;
        bool inside;
    } cases[] = {
        {"page2.html", true},
        {"mailto:someone@example.com", true},
        {"news:comp.text", true},
        {"http://localhost/x.html", true},
        {"http://localhostile.example/", true},
        {"file:///media/cd/a.htm", true},
        {"res://ieframe.dll/error.htm", true},
        {"https://example.com/about:blank", true},
        {"http://example.com/?javascript:1", true},
        {"1http://example.com/", true},
        {"http://LOCALHOST/x.html", false},
        {"https://localhost/", false},
        {"ftp://ftp.example.com/pub", false},
        {"HTTP://localhost/x.html", false},
        {"://nothing", false},
        {"FILE:///a.htm", false},
        {"http://example.com/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CLocalBrowser::IsInsideUrl(c.url), c.inside) << c.url;
}

// Adds a recording view to the collection fixture. The base TearDown destroys the browser made by
// makeBrowser before the fixture's members go, so the browser's pointer to view_ stays valid for
// its whole life.
class NavigationTest : public CollectionTest {
protected:
    // Runs the decision for `url` as the view's before-navigate event does.
    // The navigation comes from a page of the collection unless `source` says otherwise.
    bool navigate(CLocalBrowser& browser, const std::string& url,
                  const std::string& frame = std::string(),
                  const std::string& source = "http://localhost/index.html") {
        browser.SetCurrentView(&view_);
        // The view controller makes the same two settings before it asks for a decision. The
        // command set here is the one a cancelled command link posts, and FakeView records it as
        // "Post 32771".
        browser.SetPendingCommand(PlxCommand::NavigatePending);
        bool cancel = false;
        browser.OnBeforeNavigate2(url, frame, source, cancel);
        return cancel;
    }
    // -1 stands for "not stored", since GetInt returns its default when the value is absent. The
    // tests store 1 for a switch that is set, so the two can't be confused.
    int profileValue(const std::string& name) { return CPlxProfile().GetInt("Options", name, -1); }

    FakeView view_;
};

// Each row gives a setting and a URL, and what must follow: whether the view's own navigation is
// cancelled, what the view is asked to do, and how many URLs go to the user's browser. An outside
// link is cancelled and handed over only with WebLinksInBrowser=1; without it the navigation
// simply proceeds. Command links are cancelled under either setting.
TEST_F(NavigationTest, DecisionTable) {
    const struct {
        const char* name;
        bool webLinksInBrowser;
        const char* url;
        bool cancel;
        Calls viewCalls;
        size_t opened;
    } cases[] = {
        {"command link", false, "cmd://home", true, {"Stop", "Post 32771"}, 0},
        {"command link in any case", true, "CMD://home", true, {"Stop", "Post 32771"}, 0},
        {"collection page", true, "http://localhost/a.htm", false, {}, 0},
        {"relative page", true, "page2.html", false, {}, 0},
        {"outside link to the user's browser",
         true,
         "http://example.com/",
         true,
         {"Stop", "Post 57602"},
         1},
        {"capital localhost leaves",
         true,
         "http://LOCALHOST/x.html",
         true,
         {"Stop", "Post 57602"},
         1},
        {"outside link opens inside", false, "https://example.com/", false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file is written before the browser is made, so the new browser can't see
        // the previous row's settings. An empty string still writes the section header and leaves
        // the option at its default.
        writeSettings(c.webLinksInBrowser ? "WebLinksInBrowser=1\n" : "");
        CLocalBrowser& browser = makeBrowser();
        // The records belong to the fixture and outlive each row's browser. They are cleared after
        // makeBrowser so that nothing noted while browsers are exchanged counts towards this row.
        view_.calls.clear();
        opened_.clear();
        EXPECT_EQ(navigate(browser, c.url), c.cancel);
        EXPECT_EQ(view_.calls, c.viewCalls);
        // This check must end the test on failure, because opened_[0] below would read past the
        // end of an empty vector.
        ASSERT_EQ(opened_.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(opened_[0], c.url);
        }
    }
}

TEST_F(NavigationTest, CommandLinksEndOnTheStartPage) {
    CLocalBrowser& browser = makeBrowser();
    EXPECT_TRUE(navigate(browser, "cmd://home", "main"));
    EXPECT_EQ(view_.calls, (Calls{"Stop", "Post 32771"}));
    // The link came from the frame "main", yet the pending navigation names no frame and has no
    // flags: the start page isn't confined to the frame that held the link.
    EXPECT_EQ(browser.Pending().url, "http://localhost/index.html");
    EXPECT_EQ(browser.Pending().targetFrame, "");
    EXPECT_EQ(browser.Pending().flags, 0u);

    // Without a current view only the profile values change.
    browser.SetCurrentView(nullptr);
    CLocalBrowser::PendingNavigation taken;
    ASSERT_TRUE(browser.TakePendingNavigation(taken));
    browser.ExecuteCommand("cmd://NoNewIEMessage");
    EXPECT_EQ(browser.Pending().url, "");
    EXPECT_EQ(profileValue("NoNewIEMessage"), 1);
}

// Both minimums of 500 are out of reach: the fixture's engine reports 120, and the test's fresh
// registry holds neither a browser version nor a reader key. So both prompts are due at the start.
TEST_F(NavigationTest, PromptSwitchesAreStoredInTheProfile) {
    writeSettings(
        "MinimumIEVersion=500\nGetNewIEPage=getie.htm\nMinimumAdobeReaderVersion=500\n"
        "GetAdobeReaderPage=getreader.htm\n");
    CLocalBrowser& browser = makeBrowser();
    ASSERT_TRUE(browser.BrowserTooOld());
    ASSERT_TRUE(browser.ReaderTooOld());

    // The lower-case link sets the same switch as "NoNewIEMessage", so these command names are
    // matched without regard to case. The reader's switch must stay untouched.
    EXPECT_TRUE(navigate(browser, "CMD://nonewiemessage"));
    EXPECT_EQ(profileValue("NoNewIEMessage"), 1);
    EXPECT_EQ(profileValue("NoAdobeReaderMessage"), -1);
    EXPECT_FALSE(browser.BrowserTooOld());
    // The prompt switched off, the link goes on to the next start page: the reader page.
    EXPECT_EQ(browser.Pending().url, "http://localhost/getreader.htm");

    EXPECT_TRUE(navigate(browser, "cmd://NoAdobeReaderMessage"));
    EXPECT_EQ(profileValue("NoAdobeReaderMessage"), 1);
    EXPECT_EQ(browser.Pending().url, "http://localhost/index.html");
    EXPECT_EQ(CPlxProfile().SectionKey("Options"), "Software\\Tolvenix Corp.\\plexor\\Options");

    // Later runs find the values and never show the pages.
    CLocalBrowser& next = makeBrowser();
    // makeBrowser has destroyed the earlier browser, so the reference `browser` must not be used
    // from here on. The new one still reports an old version until GetHomePage applies the stored
    // switches, which is why the same question is asked before and after that call.
    EXPECT_TRUE(next.BrowserTooOld());
    EXPECT_EQ(next.GetHomePage(), "http://localhost/index.html");
    EXPECT_FALSE(next.BrowserTooOld());
    EXPECT_FALSE(next.ReaderTooOld());
}

TEST_F(NavigationTest, LaunchLinks) {
    const std::string cgiBin = (root_ / "cgi-bin").string();
    const std::string folder = data_.string();
    const struct {
        const char* url;
        Calls launched;
        Calls viewCalls;
    } cases[] = {
        {"cmd://launch/setup", {cgiBin + "/setup in " + folder}, {"Stop"}},
        {"cmd://launch/  report  ", {cgiBin + "/report in " + folder}, {"Stop"}},
        {"cmd://launch/tools/run.bat", {cgiBin + "/tools/run.bat in " + folder}, {"Stop"}},
        {"cmd://launch/tools\\run.sh", {cgiBin + "/tools/run.sh in " + folder}, {"Stop"}},
        {"cmd://x/launch/a/launch/b", {cgiBin + "/a/launch/b in " + folder}, {"Stop"}},
        {"cmd://launch/../x", {}, {"Stop"}},
        {"cmd://launch/tools/../../x", {}, {"Stop"}},
        {"cmd://launch/..\\x", {}, {"Stop"}},
        {"cmd://launch/..", {}, {"Stop"}},
        {"cmd://launch/..x/a..", {cgiBin + "/..x/a.. in " + folder}, {"Stop"}},
        {"cmd://Launch/x", {}, {"Stop", "Post 32771"}},
    };
    CLocalBrowser& browser = makeBrowser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        launched_.clear();
        view_.calls.clear();
        CLocalBrowser::PendingNavigation taken;
        // One browser serves all rows, so a navigation left pending by an earlier row is taken out
        // first. The result is ignored because there is usually nothing to take.
        browser.TakePendingNavigation(taken);
        EXPECT_TRUE(navigate(browser, c.url));
        EXPECT_EQ(launched_, c.launched);
        EXPECT_EQ(view_.calls, c.viewCalls);
        // A single "Stop" means the link ended there and nothing may be pending. A second call is
        // the posted command, which needs a pending URL to open.
        EXPECT_EQ(browser.Pending().url.empty(), c.viewCalls.size() == 1);
    }
}

// Command links run only from the collection's own pages; from any other page, or from a page
// not known, they are cancelled and nothing runs, is written or is navigated to.
TEST_F(NavigationTest, CommandLinksRunOnlyFromCollectionPages) {
    const std::string cgiBin = (root_ / "cgi-bin").string();
    const std::string folder = data_.string();
    const struct {
        const char* source;
        bool runs;
    } cases[] = {
        {"http://localhost/index.html", true},
        {"http://localhost", true},
        {"http://localhost:80/docs/?q=1", true},
        {"http://LOCALHOST/a.htm", true},
        {"http://localhostile.example/", false},
        {"http://example.com/", false},
        {"https://localhost/", false},
        {"file:///tmp/page.html", false},
        {"about:blank", false},
        {"", false},
    };
    CLocalBrowser& browser = makeBrowser();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        launched_.clear();
        view_.calls.clear();
        CLocalBrowser::PendingNavigation taken;
        browser.TakePendingNavigation(taken);
        EXPECT_TRUE(navigate(browser, "cmd://launch/setup", "", c.source));
        EXPECT_EQ(launched_, c.runs ? Calls{cgiBin + "/setup in " + folder} : Calls{});
        EXPECT_TRUE(navigate(browser, "cmd://NoNewIEMessage", "", c.source));
        EXPECT_EQ(profileValue("NoNewIEMessage"), c.runs ? 1 : -1);
        // The list covers both links of the row. The launch link gives one "Stop"; the prompt link
        // gives "Stop" and, if it runs, the post that opens the start page. Refused links still
        // stop the view.
        const Calls expected = c.runs ? Calls{"Stop", "Stop", "Post 32771"} : Calls{"Stop", "Stop"};
        EXPECT_EQ(view_.calls, expected);
        // Writing -1 makes the value look unset to profileValue. Without it, the 1 stored by the
        // last permitted source would fail the first refused row.
        CPlxProfile().WriteInt("Options", "NoNewIEMessage", -1);
    }
}

TEST_F(NavigationTest, LaunchedProgramRunsInTheProgramFolderWithVirtualBase) {
    const fs::path output = base_ / "launched.txt";
    writeText(root_ / "cgi-bin" / "setup",
              "#!/bin/sh\necho \"$(pwd) $VIRTUAL_BASE\" > '" + output.string() + "'\n");
    // writeText creates an ordinary file, so the script needs the execute permission before it can
    // be started.
    fs::permissions(root_ / "cgi-bin" / "setup", fs::perms::owner_all);
    LocalBrowserEnvironment env = environment();
    // Only the launcher is the real one; the server functions and the other hooks stay fakes. The
    // browser is built directly because makeBrowser would use the unchanged recording environment.
    env.launchProgram = LocalBrowserEnvironment::System().launchProgram;
    CLocalBrowser browser(env);
    browser.ExecuteCommand("cmd://launch/setup");
    // The script runs as a separate process, so its output is polled for, up to 200 times 10 ms,
    // about two seconds. readText gives an empty string both for a missing file and for one the
    // shell has created but not yet filled. If nothing arrives, the comparison below fails instead
    // of the test hanging.
    for (int i = 0; i < 200 && readText(output).empty(); ++i)
        ::usleep(10000);
    EXPECT_EQ(readText(output), data_.string() + " " + data_.string() + "\n");
}

TEST_F(NavigationTest, OutsideLinkReachesTheDesktopOpener) {
    const fs::path output = base_ / "opened.txt";
    const fs::path opener = base_ / "opener";
    // The script stores its first argument without a newline. The URL holds "&" and "?", so it
    // arrives whole only if it is passed as one argument and no shell interprets it.
    writeText(opener, "#!/bin/sh\nprintf '%s' \"$1\" > '" + output.string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    ::setenv("TOLVENIX_SHELL_OPEN", opener.c_str(), 1);
    writeSettings("WebLinksInBrowser=1\n");
    LocalBrowserEnvironment env = environment();
    env.openInShell = LocalBrowserEnvironment::System().openInShell;
    CLocalBrowser browser(env);
    EXPECT_TRUE(navigate(browser, "https://example.com/a?b=1&c=2"));
    // As with the launched program, the opener runs on its own. The variable naming it is removed
    // only after this wait.
    for (int i = 0; i < 200 && readText(output).empty(); ++i)
        ::usleep(10000);
    ::unsetenv("TOLVENIX_SHELL_OPEN");
    EXPECT_EQ(readText(output), "https://example.com/a?b=1&c=2");
}

TEST_F(NavigationTest, VersionPagesComeOnceEachBeforeTheHomePage) {
    // The installed versions are 6 for the browser, from the leading number of this value, and 5
    // for the reader, from the name of the key below.
    setRegistryValue(RegistryRoot::kLocalMachine, "Software\\Microsoft\\Internet Explorer",
                     "Version", RegistryValue::fromString("6.0.2900.2180"));
    createRegistryKey(RegistryRoot::kLocalMachine, "Software\\Adobe\\Acrobat Reader\\5.0");
    // A page is due when the installed version is below the minimum: 6 against 7 and 5 against 6
    // in the first row. Equal versions are enough, as the last row shows. A page setting that is
    // empty, or holds just quotes, spaces and tabs, counts as no page, and the start page comes at
    // once. A leading slash in the setting makes no difference to the URL.
    const struct {
        const char* name;
        const char* settings;
        Calls pages;
    } cases[] = {
        {"both pages",
         "MinimumIEVersion=7\nGetNewIEPage=getie.htm\nMinimumAdobeReaderVersion=6\n"
         "GetAdobeReaderPage=/getreader.htm\n",
         {"http://localhost/getie.htm", "http://localhost/getreader.htm",
          "http://localhost/index.html"}},
        {"empty browser page",
         "MinimumIEVersion=7\nGetNewIEPage=\n",
         {"http://localhost/index.html"}},
        {"blank reader page",
         "MinimumAdobeReaderVersion=6\nGetAdobeReaderPage= \" \t\" \nGetNewIEPage=getie.htm\n",
         {"http://localhost/index.html"}},
        {"versions new enough",
         "MinimumIEVersion=6\nGetNewIEPage=getie.htm\nMinimumAdobeReaderVersion=5\n"
         "GetAdobeReaderPage=getreader.htm\n",
         {"http://localhost/index.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(c.settings);
        CLocalBrowser& browser = makeBrowser();
        // The controller is local to the loop body, so it is gone before the next row's
        // makeBrowser destroys the browser it refers to. It also works without a view counter.
        CPlxViewController controller(view_, browser, nullptr);
        view_.calls.clear();
        Calls pages;
        // Each home command moves one step along the sequence, so the command is sent once per
        // expected page. The home page must be the last one reached.
        for (size_t i = 0; i < c.pages.size(); ++i) {
            controller.OnCommand(PlxCommand::HomePage);
            pages.push_back(view_.calls.back());
        }
        Calls expected;
        for (const std::string& page : c.pages)
            expected.push_back("Navigate " + page + " flags=0 frame=");
        EXPECT_EQ(pages, expected);
    }
}

TEST_F(NavigationTest, ViewEventsReachTheBrowser) {
    writeSettings("WebLinksInBrowser=1\n");
    CLocalBrowser& browser = makeBrowser();
    CPlxViewCounter counter([] {});
    // The controller is held by pointer so that the test can destroy it while the browser, view
    // and counter live on. Constructing it already counts the view.
    auto controller = std::make_unique<CPlxViewController>(view_, browser, &counter);
    EXPECT_EQ(counter.Count(), 1);

    controller->OnInitialUpdate();
    EXPECT_EQ(view_.calls, (Calls{"Navigate about:blank flags=0 frame="}));

    // A command link leaves the start page pending; the posted command opens it.
    view_.calls.clear();
    bool cancel = false;
    // A different command is set on purpose. That "Post 32771" follows shows that the controller
    // sets NavigatePending itself before it asks the browser.
    browser.SetPendingCommand(PlxCommand::Stop);
    controller->OnBeforeNavigate2("cmd://home", "", "http://localhost/", cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(browser.CurrentView(), &view_);
    EXPECT_EQ(view_.calls, (Calls{"Stop", "Post 32771"}));
    EXPECT_TRUE(controller->OnCommand(PlxCommand::NavigatePending));
    EXPECT_EQ(view_.calls.back(), "Navigate http://localhost/index.html flags=0 frame=");
    // The pending URL is used once.
    view_.calls.clear();
    // The command still counts as handled when nothing is pending; it just makes no request to the
    // view.
    EXPECT_TRUE(controller->OnCommand(PlxCommand::NavigatePending));
    EXPECT_EQ(view_.calls, Calls{});

    cancel = false;
    controller->OnBeforeNavigate2("http://example.com/", "", "http://localhost/", cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(opened_, Calls{"http://example.com/"});

    // A destroyed view is forgotten, so no decision reaches it afterwards.
    controller.reset();
    EXPECT_EQ(browser.CurrentView(), nullptr);
    EXPECT_EQ(counter.Count(), 0);
}

TEST_F(NavigationTest, ViewCommands) {
    // One page is given with a leading slash and one without; both must resolve against the root
    // of the local server. No minimum versions are set, so the home command goes straight to
    // index.html.
    writeSettings("SearchPage=/find.htm\nHelpPage=help.htm\n");
    CLocalBrowser& browser = makeBrowser();
    CPlxViewController controller(view_, browser, nullptr);
    const struct {
        PlxCommand command;
        const char* call;
    } cases[] = {
        {PlxCommand::Back, "GoBack"},
        {PlxCommand::Forward, "GoForward"},
        {PlxCommand::HomePage, "Navigate http://localhost/index.html flags=0 frame="},
        {PlxCommand::Search, "Navigate http://localhost/find.htm flags=0 frame="},
        {PlxCommand::Help, "Navigate http://localhost/help.htm flags=0 frame="},
        {PlxCommand::Stop, "Stop"},
        {PlxCommand::Refresh, "Refresh"},
        {PlxCommand::TextLargest, "Zoom 4"},
        {PlxCommand::TextLarger, "Zoom 3"},
        {PlxCommand::TextMedium, "Zoom 2"},
        {PlxCommand::TextSmaller, "Zoom 1"},
        {PlxCommand::TextSmallest, "Zoom 0"},
        {PlxCommand::Print, "Print"},
    };
    for (const auto& c : cases) {
        view_.calls.clear();
        EXPECT_TRUE(controller.OnCommand(c.command));
        EXPECT_EQ(view_.calls, Calls{c.call}) << static_cast<uint32_t>(c.command);
    }
    view_.calls.clear();
    // A command that isn't the view's own is reported as unhandled and leaves the view alone, so
    // the caller can tell that it still needs handling.
    EXPECT_FALSE(controller.OnCommand(PlxCommand::ThemeTan));
    EXPECT_EQ(view_.calls, Calls{});
    // The recorded calls spell this command as a number, so the "Post 32771" expectations in these
    // tests depend on this value.
    EXPECT_EQ(static_cast<uint32_t>(PlxCommand::NavigatePending), 32771u);
    // -1 marks a command that isn't a text size, which keeps it apart from level 0, the smallest
    // text.
    EXPECT_EQ(TextSizeZoomLevel(PlxCommand::Print), -1);
}

// A title that is really an address or a drive path is cut to the part after its last slash or
// backslash. If nothing follows the separator, as in "C:\", the title is kept whole. "Report: a/b"
// has a colon and a slash but isn't an address, so it stays. Only the exact "about:blank" becomes
// "...".
TEST(DocumentTitleTest, Table) {
    const struct {
        const char* title;
        const char* shown;
    } cases[] = {
        {"about:blank", "..."},
        {"http://localhost/docs/a.htm", "a.htm"},
        {"file:///media/cd/b.pdf", "b.pdf"},
        {"C:\\docs\\a.htm", "a.htm"},
        {"d:/docs/c.htm", "c.htm"},
        {"http://localhost/", "http://localhost/"},
        {"C:\\", "C:\\"},
        {"Annual report", "Annual report"},
        {"Report: a/b", "Report: a/b"},
        {"about:blank#x", "about:blank#x"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPlxViewController::DocumentTitle(c.title), c.shown) << c.title;
}

TEST_F(NavigationTest, TitleChangeSetsTheDocumentTitle) {
    // The fixture keeps the browser alive in browser_, so the reference passed on here outlasts
    // the controller.
    CPlxViewController controller(view_, makeBrowser(), nullptr);
    controller.OnTitleChange("http://localhost/a/b.htm");
    EXPECT_EQ(view_.calls, Calls{"Title b.htm"});
}

// The callback runs when the count drops from one to zero: two views created and two destroyed
// give one quit, at the second destruction.
TEST(ViewCounterTest, TheLastViewEndsTheProgram) {
    int quits = 0;
    CPlxViewCounter counter([&quits] { ++quits; });
    counter.ViewCreated();
    counter.ViewCreated();
    counter.ViewDestroyed();
    EXPECT_EQ(quits, 0);
    counter.ViewDestroyed();
    EXPECT_EQ(quits, 1);
    // A destruction with no view left is ignored: the count stays at zero instead of going
    // negative, and the callback isn't run again.
    counter.ViewDestroyed();
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(quits, 1);
    // The counter isn't spent after its first quit. Going from zero to one and back runs the
    // callback a second time, which also shows that the extra destruction above didn't upset the
    // count.
    counter.ViewCreated();
    counter.ViewDestroyed();
    EXPECT_EQ(quits, 2);
}

}  // namespace
}  // namespace plexortest
