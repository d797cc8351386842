// Navigation in a real page view: command links, the collection's error page for failed
// pages (HTTP and network failures), Back over an error page, new windows, the last window
// ending the program, and the view's commands.
#include <QDialog>
#include <QMdiArea>
#include <QMouseEvent>
#include <QRect>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTimer>

#include "plexor/app/cchildframe.h"
#include "plexor/app/cplxdoc.h"
#include "plexor/app/cplxprinter.h"
#include "plexor/app/tests/plexorapptest.h"
#include "plexor/cplxprofile.h"

namespace {

using namespace plexorapptest;

constexpr const char* kErrorTemplate =
    "<html><head><base href=\"%%BASEHREF%%\"><link rel=\"stylesheet\" href=\"style.css\">"
    "</head><body><p id=\"code\">%%CODE%%</p><p id=\"url\">%%URL%%</p></body></html>";

// The same page telling the frameset what it shows, since its frame is of another origin.
constexpr const char* kReportingErrorTemplate =
    "<html><head><base href=\"%%BASEHREF%%\"><link rel=\"stylesheet\" "
    "href=\"style.css\"></head><body><p id=\"code\">%%CODE%%</p>"
    "<p id=\"url\">%%URL%%</p><script>window.addEventListener('load', () =>"
    " parent.postMessage([window.name, document.getElementById('code').textContent,"
    " document.getElementById('url').textContent,"
    " getComputedStyle(document.body).color], '*'));</script></body></html>";

// A frameset of two frames, "contents" and "main", that keeps the messages its frames send in
// window.reports.
constexpr const char* kReportingFrameset =
    "<html><head><script>window.reports = [];"
    " window.addEventListener('message', e => window.reports.push(e.data));"
    "</script></head><frameset cols=\"50%,50%\"><frame name=\"contents\" "
    "src=\"start.html\"><frame name=\"main\" src=\"start.html\"></frameset>"
    "</html>";

class NavigationTest : public CollectionTest {
protected:
    // Clicks the element with `id` in the page the way a user would, with the mouse.
    void Click(CPlxView* view, const QString& id) {
        const QVariantList box =
            RunScript(view, QString("(() => { const r = document.getElementById('%1')"
                                    ".getBoundingClientRect();"
                                    " return [r.x + r.width / 2, r.y + r.height / 2]; })()")
                                .arg(id))
                .toList();
        ASSERT_EQ(box.size(), 2) << id.toStdString();
        const QPoint point(box[0].toInt(), box[1].toInt());
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
    }

    QString Text(CPlxView* view, const QString& id) {
        return RunScript(view, QString("document.getElementById('%1').textContent").arg(id))
            .toString();
    }

    QUrl ErrorPageUrl() const {
        return QUrl::fromLocalFile(
            QString::fromStdString((TempFolder() / "Tolvenix_ErrorPage.html").string()));
    }
};

// A command link writes its profile value and ends on the start page; here it leaves the
// page asking for a newer browser, which was shown first.
TEST_F(NavigationTest, CommandLinkRunsAndEndsOnTheStartPage) {
    WritePage("plexor.ini", "[Options]\nMinimumIEVersion=9999\nGetNewIEPage=newie.html\n");
    WritePage("newie.html",
              "<html><body><a id=\"go\" href=\"CMD://NoNewIEMessage\">go on</a></body></html>");
    WritePage("index.html", "<html><body>Home</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/newie.html"));
    EXPECT_EQ(CPlxProfile().GetInt("Options", "NoNewIEMessage", 0), 0);

    Click(ActiveView(), "go");
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    EXPECT_EQ(CPlxProfile().GetInt("Options", "NoNewIEMessage", 0), 1);
    EXPECT_TRUE(openedInShell_.empty());
}

// Command links run from the collection's pages with their names in the case the page wrote
// them ("Launch" is not the "launch" command), and never from a page from elsewhere or from a
// script that navigates to them without a click.
TEST_F(NavigationTest, CommandLinksRunOnlyFromTheCollectionInTheirOwnCase) {
    const fs::path marker = base_ / "launched.txt";
    WriteProgram("setup", "#!/bin/sh\necho run >> '" + marker.string() + "'\n");
    const std::string links =
        "<a id=\"upper\" href=\"cmd://Launch/setup\">upper</a><br>"
        "<a id=\"lower\" href=\"cmd://launch/setup\">lower</a><br>"
        "<a id=\"other\" href=\"other.html\">other</a>";
    WritePage("index.html", "<html><body>" + links + "</body></html>");
    WritePage("other.html", "<html><body>Other</body></html>");
    WriteText(TempFolder() / "outside.html", "<html><body>" + links + "</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    auto launches = [&] {
        QTest::qWait(500);  // a launched program would have written by now
        return ReadText(marker);
    };

    // "Launch" is no command: the start page comes again, and nothing runs.
    Click(view, "other");
    ASSERT_TRUE(WaitForPage("http://localhost/other.html"));
    const qsizetype before = completed_.size();
    view->Navigate("http://localhost/index.html", 0, "");
    ASSERT_TRUE(WaitForPage("http://localhost/index.html", before));
    const qsizetype homeShown = completed_.size();
    Click(view, "upper");
    ASSERT_TRUE(WaitForPage("http://localhost/index.html", homeShown));
    EXPECT_EQ(launches(), "");

    Click(view, "lower");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ReadText(marker).empty(); }, kTimeoutMs));
    EXPECT_EQ(ReadText(marker), "run\n");

    // A script of the collection's page that navigates by itself gives no command.
    RunScript(view, "location.href = 'cmd://launch/setup'; 1");
    EXPECT_EQ(launches(), "run\n");

    // A page from elsewhere: its links do nothing.
    const QString outside =
        QUrl::fromLocalFile(QString::fromStdString((TempFolder() / "outside.html").string()))
            .toString();
    view->Navigate(outside.toStdString(), 0, "");
    ASSERT_TRUE(WaitForPage(outside));
    Click(view, "lower");
    EXPECT_EQ(launches(), "run\n");
    EXPECT_EQ(view->url(), QUrl(outside));
}

// A missing page shows the collection's error page, filled in and styled through its base
// address; Back then returns to the page before the failure, not to the failed one.
TEST_F(NavigationTest, MissingPageShowsTheCollectionsErrorPage) {
    WritePage("plexor.ini", "[Options]\nErrorPage=errors/error.html\n");
    WritePage("errors/error.html", kErrorTemplate);
    WritePage("errors/style.css", "body { color: rgb(4, 5, 6); }");
    WritePage("index.html",
              "<html><body><a id=\"missing\" href=\"missing.html\">gone</a>"
              "</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();

    Click(view, "missing");
    ASSERT_TRUE(WaitForPage(ErrorPageUrl().toString()));
    ASSERT_EQ(failed_.size(), 1);
    EXPECT_EQ(failed_[0], QUrl("http://localhost/missing.html"));
    EXPECT_EQ(statusCodes_[0], 404u);
    EXPECT_EQ(Text(view, "code"), "404 \"Not Found\"");
    EXPECT_EQ(Text(view, "url"), "http://localhost/missing.html");
    EXPECT_EQ(RunScript(view, "getComputedStyle(document.body).color").toString(), "rgb(4, 5, 6)");

    const qsizetype before = completed_.size();
    view->OnCommand(PlxCommand::Back);
    ASSERT_TRUE(WaitForPage("http://localhost/index.html", before));
    EXPECT_EQ(view->LocalUrl(), QUrl("http://localhost/index.html"));
}

// Without a private temporary folder the error page comes from memory, filled in and styled
// through its base address, in the view and in a frame, and no page file is written; Back
// returns to the page before.
TEST_F(NavigationTest, WithoutAPrivateTemporaryFolderTheErrorPageComesFromMemory) {
    WritePage("plexor.ini", "[Options]\nErrorPage=errors/error.html\n");
    WritePage("errors/error.html", kReportingErrorTemplate);
    WritePage("errors/style.css", "body { color: rgb(4, 5, 6); }");
    WritePage("index.html",
              "<html><body><a id=\"missing\" href=\"missing.html\">gone</a>"
              "</body></html>");
    WritePage("frames.html", kReportingFrameset);
    WritePage("start.html",
              "<html><body><a id=\"broken\" href=\"gone.html\" target=\"main\">broken</a>"
              "</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    // $TMPDIR names a file from here on.
    WriteText(base_ / "a-file", "x");
    ::setenv("TMPDIR", (base_ / "a-file").c_str(), 1);

    Click(view, "missing");
    ASSERT_TRUE(WaitForPage(CLocalBrowser::kErrorPageInMemoryUrl));
    EXPECT_EQ(failed_, QList<QUrl>{QUrl("http://localhost/missing.html")});
    EXPECT_EQ(Text(view, "code"), "404 \"Not Found\"");
    EXPECT_EQ(Text(view, "url"), "http://localhost/missing.html");
    EXPECT_EQ(RunScript(view, "getComputedStyle(document.body).color").toString(), "rgb(4, 5, 6)");

    qsizetype before = completed_.size();
    view->OnCommand(PlxCommand::Back);
    ASSERT_TRUE(WaitForPage("http://localhost/index.html", before));

    before = completed_.size();
    view->Navigate("http://localhost/frames.html", 0, "");
    ASSERT_TRUE(WaitForPage("http://localhost/frames.html", before));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return RunScript(view,
                             "frames.contents.document.readyState === 'complete' &&"
                             " !!frames.contents.document.getElementById('broken')")
                .toBool();
        },
        kTimeoutMs));
    RunScript(view, "frames.contents.document.getElementById('broken').click(); 1");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RunScript(view, "window.reports.length").toInt() > 0; }, kTimeoutMs));
    EXPECT_EQ(
        RunScript(view, "window.reports[0]").toStringList(),
        QStringList({"main", "404 \"Not Found\"", "http://localhost/gone.html", "rgb(4, 5, 6)"}));

    EXPECT_TRUE(fs::is_empty(TempFolder()));
    EXPECT_FALSE(fs::exists("/Tolvenix_ErrorPage.html"));
}

// Failures below HTTP reach the error page as the browser status codes of their kind.
TEST_F(NavigationTest, NetworkFailuresGiveBrowserStatusCodes) {
    struct Case {
        std::string url;
        quint32 status;
        const char* codeText;
    };
    // A port that was free a moment ago refuses connections.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const std::string refused = "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/";
    server.close();
    const Case cases[] = {
        {refused, 0x800C0004u, "800c0004 \"Cannot connect to server\""},
        {"http://no-such-host.invalid/", 0x800C0005u, "800c0005 \"Resource not found\""},
    };
    WritePage("plexor.ini", "[Options]\nErrorPage=error.html\n");
    WritePage("error.html", kErrorTemplate);
    WritePage("index.html", "<html><body>Home</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const qsizetype before = completed_.size();
        failed_.clear();
        statusCodes_.clear();
        view->Navigate(c.url, 0, "");
        ASSERT_TRUE(WaitForPage(ErrorPageUrl().toString(), before));
        ASSERT_EQ(statusCodes_.size(), 1);
        EXPECT_EQ(statusCodes_[0], c.status);
        EXPECT_EQ(Text(view, "code"), c.codeText);
        EXPECT_EQ(Text(view, "url"), QString::fromStdString(c.url));
    }
}

// A frame whose page cannot be loaded (a network failure, or an HTTP error of the collection)
// shows the collection's error page in that frame, filled in and styled; the other frame
// keeps its page. A failing "#xml=" address is first loaded again without the fragment, in
// the same frame.
TEST_F(NavigationTest, FailedFrameShowsTheErrorPageInThatFrame) {
    // A port that was free a moment ago refuses connections.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(server.serverPort()) + "/doc.html";
    server.close();
    const QUrl refusedUrl(QString::fromStdString(refused));
    const char* cannotConnect = "800c0004 \"Cannot connect to server\"";
    struct Case {
        std::string link;
        QList<QUrl> failures;
        quint32 status;
        QString codeText;
        QUrl shownUrl;
    };
    const Case cases[] = {
        {refused, {refusedUrl}, 0x800C0004u, cannotConnect, refusedUrl},
        {refused + "#xml=part",
         {QUrl(QString::fromStdString(refused + "#xml=part")), refusedUrl},
         0x800C0004u,
         cannotConnect,
         refusedUrl},
        {"missing.html?q=1",
         {QUrl("http://localhost/missing.html?q=1")},
         404u,
         "404 \"Not Found\"",
         QUrl("http://localhost/missing.html?q=1")},
    };
    // The error page tells the frameset what it shows, since its frame is of another origin.
    WritePage("plexor.ini", "[Options]\nErrorPage=errors/error.html\n");
    WritePage("errors/error.html", kReportingErrorTemplate);
    WritePage("errors/style.css", "body { color: rgb(4, 5, 6); }");
    WritePage("index.html", kReportingFrameset);
    WritePage("start.html", "<html><body>Start</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    int pageNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string contents = "contents" + std::to_string(++pageNumber) + ".html";
        WritePage(contents, "<html><body><a id=\"broken\" href=\"" + c.link +
                                "\" target=\"main\">broken</a></body></html>");
        RunScript(view, QString::fromStdString("window.reports = []; frames.contents.location = '" +
                                               contents + "'; 1"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return RunScript(view, QString::fromStdString(
                                           "frames.contents.location.pathname === '/" + contents +
                                           "' && frames.contents.document.readyState === "
                                           "'complete'"))
                    .toBool();
            },
            kTimeoutMs));
        failed_.clear();
        statusCodes_.clear();
        failedFrames_.clear();

        RunScript(view, "frames.contents.document.getElementById('broken').click(); 1");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return RunScript(view, "window.reports.length").toInt() > 0; }, kTimeoutMs));
        const QStringList shown = RunScript(view, "window.reports[0]").toStringList();
        EXPECT_EQ(shown, QStringList({"main", c.codeText, c.shownUrl.toString(), "rgb(4, 5, 6)"}));
        EXPECT_EQ(failed_, c.failures);
        EXPECT_EQ(statusCodes_, QList<quint32>(c.failures.size(), c.status));
        EXPECT_EQ(failedFrames_, QList<QString>(c.failures.size(), "main"));
        // The other frame and the frameset stay.
        EXPECT_EQ(RunScript(view, "frames.contents.location.pathname").toString(),
                  QString::fromStdString("/" + contents));
        EXPECT_EQ(view->LocalUrl(), QUrl("http://localhost/index.html"));

        // Back leaves the error page for the page the frame showed before the failure.
        view->OnCommand(PlxCommand::Back);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return RunScript(view,
                                 "(() => { try { return frames.main.location.pathname; }"
                                 " catch (e) { return ''; } })()")
                           .toString() == "/start.html";
            },
            kTimeoutMs));
    }
}

// The scheme that brings error pages into frames gives out the error page files of the
// temporary folder and nothing else.
TEST_F(NavigationTest, ErrorPageSchemeServesOnlyTheTemporaryFoldersErrorPages) {
    struct Case {
        fs::path file;
        bool served;
    };
    const Case cases[] = {
        {TempFolder() / "Tolvenix_ErrorPage.html", true},
        {TempFolder() / "Tolvenix_ErrorPage_ 1a2b3c4.html", true},
        {TempFolder() / "notes.html", false},
        {TempFolder() / "Tolvenix_ErrorPage.txt", false},
        {DataFolder() / "Tolvenix_ErrorPage.html", false},
        {TempFolder() / "inner" / "Tolvenix_ErrorPage.html", false},
    };
    for (const Case& c : cases)
        WriteText(c.file, "<html><body>" + c.file.filename().string() + "</body></html>");
    WritePage("index.html", "<html><body>Home</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CPlxView* view = ActiveView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const QUrl fileUrl = QUrl::fromLocalFile(QString::fromStdString(c.file.string()));
        const qsizetype before = completed_.size();
        failed_.clear();
        view->Navigate("plxfile:" + c.file.string(), 0, "");
        if (c.served) {
            ASSERT_TRUE(WaitForPage(fileUrl.toString(), before));
            EXPECT_EQ(RunScript(view, "document.body.textContent").toString(),
                      QString::fromStdString(c.file.filename().string()));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !failed_.isEmpty(); }, kTimeoutMs));
            EXPECT_EQ(failed_[0], fileUrl);
        }
    }
}

// A link that asks for a new window opens a further page window; the program ends when the
// last page window closes, not before.
TEST_F(NavigationTest, NewWindowAndTheLastWindowClosing) {
    WritePage("index.html",
              "<html><body><a id=\"new\" href=\"second.html\" target=\"_blank\">"
              "more</a></body></html>");
    WritePage("second.html", "<html><head><title>Second</title></head><body>2</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    Click(ActiveView(), "new");
    ASSERT_TRUE(WaitForPage("http://localhost/second.html"));
    ASSERT_EQ(views_.size(), 2u);
    CMainFrame* frame = app_->MainFrame();
    ASSERT_EQ(frame->childFrames().size(), 2);
    EXPECT_EQ(app_->ViewCounter().Count(), 2);

    for (int open = 2; open > 0; --open) {
        frame->childFrames().first()->close();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return app_->ViewCounter().Count() == open - 1; }, kTimeoutMs));
        EXPECT_EQ(quitRequests_, open == 1 ? 1 : 0);
    }
}

// Search, Help, the text sizes and Print, as the menus and keys run them.
TEST_F(NavigationTest, ViewCommands) {
    WritePage("plexor.ini", "[Options]\nSearchPage=find.html\nHelpPage=/help/keys.html\n");
    WritePage("index.html", "<html><body>Home</body></html>");
    WritePage("find.html", "<html><body>Find</body></html>");
    WritePage("help/keys.html", "<html><body>Keys</body></html>");
    StartApp();
    ASSERT_TRUE(WaitForPage("http://localhost/index.html"));
    CMainFrame* frame = app_->MainFrame();
    CPlxView* view = ActiveView();

    frame->runCommand(PlxCommand::Search);
    EXPECT_TRUE(WaitForPage("http://localhost/find.html"));
    // A page without a title shows the last part of its address.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return view->Document()->title() == "find.html"; }, kTimeoutMs))
        << view->Document()->title().toStdString();
    frame->runCommand(PlxCommand::Help);
    EXPECT_TRUE(WaitForPage("http://localhost/help/keys.html"));

    const std::pair<PlxCommand, double> sizes[] = {
        {PlxCommand::TextLargest, 1.5},   {PlxCommand::TextLarger, 1.2},
        {PlxCommand::TextMedium, 1.0},    {PlxCommand::TextSmaller, 0.9},
        {PlxCommand::TextSmallest, 0.75},
    };
    for (const auto& [command, factor] : sizes) {
        frame->runCommand(command);
        EXPECT_DOUBLE_EQ(view->zoomFactor(), factor) << static_cast<int>(command);
    }

    // Print asks with the print dialog (accepted here as the user would) and prints the page.
    const fs::path output = TempFolder() / "page.pdf";
    app_->Printer()->Printer().setOutputFileName(QString::fromStdString(output.string()));
    QSignalSpy printed(app_->Printer(), &CPlxPrinter::printFinished);
    QTimer acceptDialog;
    QObject::connect(&acceptDialog, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    acceptDialog.start(50);
    frame->runCommand(PlxCommand::Print);
    acceptDialog.stop();
    ASSERT_TRUE(printed.count() > 0 || printed.wait(kTimeoutMs));
    EXPECT_TRUE(printed.at(0).at(0).toBool());
    EXPECT_EQ(ReadText(output).substr(0, 5), "%PDF-");
}

}  // namespace

int main(int argc, char** argv) {
    return plexorapptest::RunWindowTests(argc, argv);
}
