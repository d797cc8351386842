// The plexor program: the collection browser.
//
// Start-up order: the diagnostic log (a static object, off), the application with its
// CLocalBrowser (settings, local server), the crash handler, the Qt application, then the
// application's initialisation and the event loop. At the end the application stops the
// server and closes its windows before the Qt application goes; the log closes last.
//
// Two arguments and two variables are for the program itself and for tests:
//   plexor --crash-message TEXT   shows the crash handler's message box (caption "Tolvenix",
//                                 warning icon); the crash handler runs the program this way
//   TOLVENIX_TEST_CRASH=FILE      the program crashes (a write through a null pointer) once
//                                 its first page is loaded, and the crash message box, instead
//                                 of waiting for the user, appends its caption, icon number
//                                 and text to FILE and closes
//   TOLVENIX_BENCH_READY=1        prints "ready" on standard output once the home page is
//                                 loaded (the start-up benchmark waits for it)
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "common/dcrashhandler.h"
#include "common/ddebuglog.h"
#include "common/helpandversion.h"
#include "platform/programpath.h"
#include "plexor/app/cplxapp.h"
#include "plexor/app/cplxview.h"
#include "plexor/cplxcommandlineinfo.h"
#include "ui/displaycheck.h"

using namespace common;

namespace {

// The program's diagnostic log, made before anything else and closed at process end.
DDebugLog g_log("Tolvenix_plexor.log", nullptr, 0);

constexpr const char* kCrashMessageSwitch = "--crash-message";

constexpr const char* kUsage =
    "Usage: plexor [/L] [/Register | /Unregister | /Embedding] [FILE]\n"
    "Shows a document collection: reads plexor.ini in the collection's data folder and serves\n"
    "that folder to its page windows as http://localhost/. A copy of the program placed in a\n"
    "collection's data folder shows that collection. Installed (its folder holds no\n"
    "collection), it shows the collection FILE names, else the one opened last, else the\n"
    "installed sample collection; File > Open Collection... opens another one.\n"
    "  /L          writes a diagnostic log, Tolvenix_plexor.log in the temporary folder (any\n"
    "              argument that starts with \"/\" or \"-\" and has L or l second: -L, /log)\n"
    "  /Register, /RegServer      writes the program's AppID entry into the HKCR hive, ends\n"
    "  /Unregister, /UnregServer  removes that entry, then ends\n"
    "  /Embedding, /Automation    ends at once: there is nothing to embed or automate\n"
    "  FILE        installed: the collection to show, its data folder, a file in it, or a\n"
    "              file:// URL of either; a copy in a data folder opens an empty page window\n"
    "              for a readable FILE instead of the start page\n"
    "Switches begin with \"/\" or \"-\" and are compared without regard to case; an argument\n"
    "that begins with \"/\" and holds another \"/\" is a path.\n"
    "  plexor --help | --version\n";

int ShowCrashMessage(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString text = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvenix"), text, QMessageBox::Ok);
    const QString record = qEnvironmentVariable("TOLVENIX_TEST_CRASH");
    if (!record.isEmpty()) {
        QTimer::singleShot(0, &box, [&box, record] {
            QFile file(record);
            if (file.open(QIODevice::Append)) {
                file.write(box.windowTitle().toUtf8() + '\n');
                file.write(QByteArray::number(static_cast<int>(box.icon())) + '\n');
                file.write(box.text().toUtf8() + '\n');
            }
            box.accept();
        });
    }
    box.exec();
    return 0;
}

// A fault the crash handler must report.
void CrashForTest() {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (answerHelpOrVersion(argc, argv, "plexor", kUsage, std::cout))
        return 0;
    if (!ui::graphicalDisplayAvailable()) {
        std::fprintf(stderr, "%s\n", ui::noDisplayMessage("plexor").c_str());
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], kCrashMessageSwitch) == 0)
        return ShowCrashMessage(argc, argv);

    const bool testCrash = !qEnvironmentVariableIsEmpty("TOLVENIX_TEST_CRASH");
    const bool benchReady = !qEnvironmentVariableIsEmpty("TOLVENIX_BENCH_READY");

    CplxApp::PrepareWebEngine();
    CplxApp::Options options;
    QString homeUrl;
    bool firstPageSeen = false;
    bool homePageSeen = false;
    options.viewCreated = [&](CPlxView* view) {
        QObject::connect(view, &CPlxView::navigateComplete, view, [&](const QUrl& url) {
            if (testCrash && !firstPageSeen && url.scheme() != QLatin1String("about"))
                QTimer::singleShot(0, &CrashForTest);
            firstPageSeen = firstPageSeen || url.scheme() != QLatin1String("about");
            if (benchReady && !homePageSeen && url.toString() == homeUrl) {
                homePageSeen = true;
                std::printf("ready\n");
                std::fflush(stdout);
            }
        });
    };
    LocalBrowserEnvironment environment = CplxApp::SystemEnvironment();
    const CplxCommandLineInfo commandLine = CplxCommandLineInfo::Parse(argc, argv);
    if (commandLine.shellCommand == CplxCommandLineInfo::FileOpen)
        environment.collectionPath = commandLine.fileName;
    CplxApp app(std::move(environment), g_log, options);
    homeUrl = QString::fromStdString(CLocalBrowser::MakeLocalUrl(app.Browser().HomePage()));

    std::string program;
    platform::programFilePath(program);
    DCrashHandler crashHandler({program, kCrashMessageSwitch});

    QApplication application(argc, argv);
    if (!app.InitInstance(argc, argv))
        return app.ExitInstance();
    const int exitCode = QApplication::exec();
    return app.ExitInstance(exitCode);
}
