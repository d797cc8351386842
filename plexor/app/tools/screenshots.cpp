// plexor_screenshots FOLDER: pictures of plexor's main frame for a person to look at, written to
// FOLDER: the frame with a page and the Options pane ("frames_mainframe.png"), then once per
// theme ("frames_theme_<command>.png"). Runs on a throw-away profile and registry in a temporary
// folder. Needs a display; `make screenshots` gives it one and writes build/screenshots/.
#include <stdlib.h>

#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <QTextEdit>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/ddebuglog.h"
#include "plexor/app/cmainframe.h"
#include "plexor/app/cplxdoc.h"
#include "plexor/clocalbrowser.h"
#include "plexor/plxcommand.h"
#include "testsupport/tempfolder.h"
#include "testsupport/windowtests.h"

using namespace common;

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER   (writes PNG pictures of the main frame there)\n",
                     argv[0]);
        return 2;
    }
    // Asked before the QApplication exists, because Qt ends the process itself when it cannot
    // connect to a display; this way the caller gets a distinct exit code.
    if (!testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    // Made absolute at the start, so the paths that save prints are absolute even when FOLDER was
    // given as a relative one.
    const fs::path output = fs::absolute(argv[1]);
    std::error_code error;
    // This overload reports through error instead of throwing. A folder that cannot be made shows
    // up later as failed saves and exit code 1.
    fs::create_directories(output, error);

    // Declared before the application, browser, log and frame, so it is destroyed after all of
    // them.
    testsupport::TempFolder base("plexor-screenshots");
    fs::create_directories(base / "root" / "data");
    fs::create_directories(base / "registry");
    fs::create_directories(base / "temp");
    ::setenv("TOLVENIX_REGISTRY_DIR", (base / "registry").c_str(), 1);
    ::setenv("TMPDIR", (base / "temp").c_str(), 1);

    QApplication application(argc, argv);
    LocalBrowserEnvironment environment;
    // Only the folder part counts: CLocalBrowser takes it as the program folder. No file named
    // plexor is created there.
    environment.programFileName = (base / "root" / "data" / "plexor").string();
    CLocalBrowser browser(environment);
    DDebugLog log("Tolvenix_plexor.log");
    CMainFrame frame(browser, log);
    frame.resize(800, 560);
    frame.show();
    frame.activateWindow();
    if (!QTest::qWaitForWindowExposed(&frame)) {
        std::fprintf(stderr, "%s: the main frame never showed\n", argv[0]);
        return 1;
    }
    // A text widget takes the place of a web view, so the page in the picture needs no server and
    // no page load.
    auto* page = new QTextEdit;
    page->setHtml("<h2>Sample collection</h2><p>A page of the collection.</p>");
    auto* doc = new CplxDoc;
    doc->setTitle("index.html");
    frame.addChildFrame(page, doc);
    // The pane is found by its object name. If there is none, the pictures are taken without it
    // and this does not count as a failure.
    if (auto* options = frame.findChild<QDockWidget*>("Options"))
        options->show();
    // A fixed pointer position keeps hover effects alike from run to run, and the wait lets the
    // event loop handle pending layout and painting before the first grab.
    QTest::mouseMove(&frame, QPoint(400, 300));
    QTest::qWait(50);

    int failures = 0;
    // The frame is rendered by Qt itself, not copied from the screen, so windows lying over it do
    // not show. A failed write is counted and the remaining pictures are still made.
    const auto save = [&](const QString& name) {
        const QString file = QString::fromStdString(output.string()) + "/" + name;
        if (frame.grab().save(file)) {
            std::printf("%s\n", file.toLocal8Bit().constData());
        } else {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.toLocal8Bit().constData());
            ++failures;
        }
    };
    save("frames_mainframe.png");
    for (PlxCommand theme : {PlxCommand::ThemeFlat2, PlxCommand::ThemeFlat1,
                             PlxCommand::ThemeNative, PlxCommand::ThemeTan}) {
        // Goes through the frame's own action, as a user's choice would. The theme's enum number
        // ends up in the file name.
        frame.commandAction(theme)->trigger();
        QTest::qWait(20);
        save(QStringLiteral("frames_theme_%1.png").arg(static_cast<int>(theme)));
    }
    return failures == 0 ? 0 : 1;
}
