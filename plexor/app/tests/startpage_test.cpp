// The program's first page under a real display: the start page with and without
// "plexor.ini", pages, their parts and cgi-bin programs reaching the local server through
// http://localhost, and a screenshot of the sample collection.
#include <QImage>
#include <QMdiArea>
#include <QScreen>
#include <QWindow>

#include "plexor/app/cplxdoc.h"
#include "plexor/app/tests/plexorapptest.h"

namespace {

using namespace plexorapptest;

class StartPageTest : public CollectionTest {};

// The page and its style sheet come from the data folder through the local server.
TEST_F(StartPageTest, StartPageWithAndWithoutSettingsFile) {
    struct Case {
        const char* settings;  // null: no "plexor.ini"
        const char* page;
        const char* url;
    };
    const Case cases[] = {
        {nullptr, "index.html", "http://localhost/index.html"},
        {"[Options]\nHomePage=start/main.htm\n", "start/main.htm",
         "http://localhost/start/main.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        fs::remove_all(DataFolder());
        if (c.settings)
            WritePage("plexor.ini", c.settings);
        WritePage(c.page,
                  "<html><head><title>Start of the collection</title>"
                  "<link rel=\"stylesheet\" href=\"/style.css\"></head>"
                  "<body><p id=\"text\">Welcome</p></body></html>");
        WritePage("style.css", "body { color: rgb(1, 2, 3); }");
        completed_.clear();

        StartApp();
        ASSERT_TRUE(started_);
        ASSERT_TRUE(WaitForPage(c.url));
        CPlxView* view = ActiveView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->LocalUrl(), QUrl(c.url));
        EXPECT_EQ(RunScript(view, "document.getElementById('text').textContent").toString(),
                  "Welcome");
        EXPECT_EQ(RunScript(view, "getComputedStyle(document.body).color").toString(),
                  "rgb(1, 2, 3)");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return view->Document()->title() == "Start of the collection"; }, kTimeoutMs));
        StopApp();
    }
}

TEST_F(StartPageTest, CgiProgramAndDiagnosticsSwitch) {
    WritePage("index.html", "<html><body>Home</body></html>");
    WritePage("form.html",
              "<html><body><form id=\"f\" method=\"post\" action=\"/cgi-bin/echo\">"
              "<input name=\"word\" value=\"lamp\"></form></body></html>");
    WriteProgram("echo",
                 "#!/bin/sh\n"
                 "printf 'Content-Type: text/html\\r\\n\\r\\n'\n"
                 "printf '<html><body><p id=\"q\">%s</p><p id=\"base\">%s</p>' "
                 "\"$QUERY_STRING\" \"$VIRTUAL_BASE\"\n"
                 "printf '<p id=\"method\">%s</p><p id=\"body\">' \"$REQUEST_METHOD\"\n"
                 "head -c \"${CONTENT_LENGTH:-0}\"\n"
                 "printf '</p></body></html>'\n");
    StartApp({"/L"});
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    view->Navigate("http://localhost/cgi-bin/echo?word=lens", 0, "");
    ASSERT_TRUE(WaitForPage("http://localhost/cgi-bin/echo?word=lens"));
    EXPECT_EQ(RunScript(view, "document.getElementById('q').textContent").toString(), "word=lens");
    EXPECT_EQ(RunScript(view, "document.getElementById('base').textContent").toString(),
              QString::fromStdString(DataFolder().string()));

    // A form posted to a program keeps its method and body on the way to the server.
    view->Navigate("http://localhost/form.html", 0, "");
    ASSERT_TRUE(WaitForPage("http://localhost/form.html"));
    RunScript(view, "document.getElementById('f').submit()");
    ASSERT_TRUE(WaitForPage("http://localhost/cgi-bin/echo"));
    EXPECT_EQ(RunScript(view, "document.getElementById('method').textContent").toString(), "POST");
    EXPECT_EQ(RunScript(view, "document.getElementById('body').textContent").toString(),
              "word=lamp");

    // /L switched the diagnostic log on at start-up, without a message box, and the server's
    // requests and the view's events went into it.
    const std::string log = ReadText(TempFolder() / "Tolvenix_plexor.log");
    EXPECT_NE(log.find("PLEXOR 7.42 Build 7467 Jul 21 2007"), std::string::npos);
    EXPECT_NE(log.find("--- /ROOT/CGI-BIN FOLDER --- "), std::string::npos);
    EXPECT_NE(log.find("OnNavigateComplete2 http://localhost/index.html"), std::string::npos);
    EXPECT_NE(log.find("GET /cgi-bin/echo"), std::string::npos);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A page of the collection cannot be fetched by an outside page: its request for the server
// is blocked, so the collection's pages never answer a foreign site.
TEST_F(StartPageTest, OutsidePageCannotReachTheCollection) {
    WritePage("index.html", "<html><body>Home</body></html>");
    WritePage("secret.txt", "collection text");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    view->page()->setHtml("<html><body>outside</body></html>", QUrl("http://outside.example/"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return RunScript(view, "document.body ? document.body.textContent : ''").toString() ==
                   "outside";
        },
        kTimeoutMs));
    const QString fetchScript =
        "window.plexorResult = 'pending';"
        "fetch('http://localhost/secret.txt', {mode: 'no-cors'})"
        ".then(() => window.plexorResult = 'answered', () => window.plexorResult = 'blocked');";
    RunScript(view, fetchScript);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RunScript(view, "window.plexorResult").toString() != "pending"; },
        kTimeoutMs));
    EXPECT_EQ(RunScript(view, "window.plexorResult").toString(), "blocked");
}

// The main window on the sample collection as the build lays it out, saved beside the build
// for a look; its search program and its generated PDF guide open in the view.
TEST_F(StartPageTest, ScreenshotOfTheSampleCollection) {
    const fs::path sample = fs::path(TOLVENIX_BINARY_DIR) / "run-collection" / "data";
    ASSERT_TRUE(fs::exists(sample / "plexor.ini"));
    CplxApp& app = StartAppIn(sample);
    ASSERT_TRUE(started_);
    CMainFrame* frame = app.MainFrame();
    frame->resize(1024, 720);
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame->isVisible() && frame->windowHandle()->isExposed(); }, kTimeoutMs));

    // The page has painted at the new size once it is laid out at the view's width and its
    // scroll bar, at the view's far edge, shows on the screen instead of the page background.
    QImage image;
    const auto pagePainted = [&] {
        CPlxView* view = ActiveView();
        if (RunScript(view, "window.innerWidth").toInt() != view->width())
            return false;
        image = frame->screen()->grabWindow(frame->winId()).toImage();
        const QRect area = view->rect().translated(view->mapTo(frame, QPoint(0, 0)));
        if (image.size() != frame->size() || !image.rect().contains(area))
            return false;
        const QRgb scrollBar = image.pixel(area.right() - 6, area.top() + 150);
        return scrollBar != qRgb(0xf6, 0xf3, 0xec) && scrollBar != qRgb(0, 0, 0) &&
               scrollBar != qRgb(255, 255, 255);
    };
    ASSERT_TRUE(QTest::qWaitFor(pagePainted, kTimeoutMs));
    const fs::path file = fs::path(TOLVENIX_BINARY_DIR) / "plexor-sample-collection.png";
    ASSERT_TRUE(image.save(QString::fromStdString(file.string())));

    CPlxView* view = ActiveView();
    view->Navigate("http://localhost/cgi-bin/search?q=supply+boat", 0, "");
    ASSERT_TRUE(WaitForPage("http://localhost/cgi-bin/search?q=supply+boat"));
    EXPECT_EQ(RunScript(view, "document.getElementById('count').textContent").toString(),
              "Documents 1 to 2 of 2 for supply boat");
    view->Navigate("http://localhost/guide.pdf", 0, "");
    ASSERT_TRUE(WaitForPage("http://localhost/guide.pdf"));
    EXPECT_TRUE(failed_.isEmpty());
}

// A reader types a word into the sample collection's search page and gets the pages that hold
// it, best first, with the word and its other forms marked in each passage.
TEST_F(StartPageTest, TypedSearchOfTheSampleCollection) {
    const fs::path sample = fs::path(TOLVENIX_BINARY_DIR) / "run-collection" / "data";
    CplxApp& app = StartAppIn(sample);
    ASSERT_TRUE(started_);
    CMainFrame* frame = app.MainFrame();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    view->Navigate("http://localhost/tolvenix.html", 0, "");
    ASSERT_TRUE(WaitForPage("http://localhost/tolvenix.html"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return frame->isVisible() && frame->windowHandle()->isExposed(); }, kTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RunScript(view, "document.activeElement.id").toString() == "q"; },
        kTimeoutMs));
    view->setFocus();
    QWidget* keys = view->focusProxy() ? view->focusProxy() : view;
    QTest::keyClicks(keys, "lamp");
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_TRUE(WaitForPage("http://localhost/cgi-bin/search?q=lamp&match=all&stemming=on"))
        << "the form did not send what was typed";
    EXPECT_EQ(RunScript(view, "document.getElementById('count').textContent").toString(),
              "Documents 1 to 4 of 4 for lamp");
    // The page that is about lamps holds the most and ranks above the contents page.
    const QString order = RunScript(view,
                                    "Array.from(document.querySelectorAll('.hit > a:first-child'))"
                                    ".map(a => a.getAttribute('href')).join(' ')")
                              .toString();
    EXPECT_LT(order.indexOf("/lights/lenses.html"), order.indexOf("/index.html"))
        << order.toStdString();
    EXPECT_EQ(RunScript(view,
                        "Array.from(new Set(Array.from(document.querySelectorAll('.hit "
                        "mark')).map(m => m.textContent.toLowerCase()))).sort().join(' ')")
                  .toString(),
              "lamp lamps");
    EXPECT_TRUE(failed_.isEmpty());
}

}  // namespace

int main(int argc, char** argv) {
    return plexorapptest::RunWindowTests(argc, argv);
}
