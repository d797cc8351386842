#include "plexor/app/cplxapp.h"

#include <QtWebEngineCore/qtwebenginecoreversion.h>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdio>
#include <utility>

#include "common/ddebuglog.h"
#include "common/debuglogfunctions.h"
#include "plexor/app/cchildframe.h"
#include "plexor/app/cmainframe.h"
#include "plexor/app/cplxdoc.h"
#include "plexor/app/cplxerrorpagescheme.h"
#include "plexor/app/cplxprinter.h"
#include "plexor/app/cplxrequestinterceptor.h"
#include "plexor/app/cplxserverstatuses.h"
#include "plexor/app/cplxview.h"
#include "plexor/cplxappidregistration.h"
#include "plexor/cplxcommandlineinfo.h"
#include "plexor/diagnosticsswitch.h"
#include "plxprot/plxprot.h"

using namespace common;

namespace {

constexpr int kFailure = 1;

}  // namespace

CplxApp::CplxApp(LocalBrowserEnvironment environment, DDebugLog& log, Options options)
    : log_(log),
      options_(std::move(options)),
      browser_(std::move(environment)),
      counter_([this] { OnLastViewGone(); }) {}

CplxApp::~CplxApp() {
    ExitInstance(exitCode_);
}

void CplxApp::PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    CPlxErrorPageScheme::Register();
    // The engine's sandbox refuses to run as root; an administrator's session runs without it.
    if (QFileInfo(QStringLiteral("/proc/self")).ownerId() == 0 &&
        !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

int CplxApp::WebEngineMajorVersion() {
    const QString version = QString::fromLatin1(qWebEngineChromiumVersion());
    return version.section(QLatin1Char('.'), 0, 0).toInt();
}

LocalBrowserEnvironment CplxApp::SystemEnvironment() {
    LocalBrowserEnvironment environment = LocalBrowserEnvironment::System();
    environment.engineMajorVersion = [] { return WebEngineMajorVersion(); };
    return environment;
}

bool CplxApp::InitInstance(int argc, const char* const* argv) {
    // 2. COM, OLE and the common controls have no counterpart: the Qt application that
    //    exists by now is the framework's initialisation.
    // 3. The web browser control: the web engine starts with the first page window's
    //    profile (OpenDocumentWindow), so that the register switches do without it.

    // 4. Diagnostics. No main window exists yet, so no message box is shown.
    if (HasDiagnosticsSwitch(argc, argv))
        browser_.EnableDiagnostics(log_, {});

    // 5. The registry profile is HKEY_CURRENT_USER\Software\Tolvenix Corp.\plexor
    //    (CPlxProfile); 6. the document template is OpenDocumentWindow.
    // 7. The main frame.
    CreateMainFrame();

    // 8. The command line.
    const CplxCommandLineInfo commandLine = CplxCommandLineInfo::Parse(argc, argv);

    // 9. No class objects exist to register. 10. Nothing can be embedded or automated, so
    //    such a start has nothing to do and ends at once instead of idling unseen.
    if (commandLine.runEmbedded || commandLine.runAutomated) {
        LogLine("Started for embedding or automation; nothing to serve");
        exitCode_ = 0;
        return false;
    }

    // 11. Registration switches.
    if (commandLine.shellCommand == CplxCommandLineInfo::AppRegister ||
        commandLine.shellCommand == CplxCommandLineInfo::AppUnregister) {
        RunRegistration(commandLine.shellCommand == CplxCommandLineInfo::AppUnregister);
        return false;
    }

    // 12. The shell command.
    if (commandLine.shellCommand == CplxCommandLineInfo::FileOpen) {
        const QString name = QString::fromLocal8Bit(commandLine.fileName);
        if (!QFileInfo(name).isReadable()) {
            QMessageBox::warning(mainFrame_, QStringLiteral("plexor"),
                                 QStringLiteral("Failed to open document.\n\n") + name);
            return Fail(kFailure);
        }
        OpenDocumentWindow(true);
    } else if (!OnFileNew()) {
        return Fail(kFailure);
    }

    // 13. The saved placement, or the window as the desktop places it.
    if (!mainFrame_->restorePlacement())
        mainFrame_->show();
    mainFrame_->update();
    return true;
}

int CplxApp::ExitInstance(int exitCode) {
    if (exited_)
        return exitCode_ != 0 ? exitCode_ : exitCode;
    exited_ = true;
    browser_.EndPlx();
    // The pages go before their profile, and every widget before the Qt application. The
    // frame is hidden first, so that its page windows are put away while it is still whole.
    if (mainFrame_)
        mainFrame_->hide();
    delete mainFrame_.data();
    delete profile_;
    profile_ = nullptr;
    printer_.reset();
    interceptor_ = nullptr;
    return exitCode_ != 0 ? exitCode_ : exitCode;
}

CMainFrame* CplxApp::MainFrame() const {
    return mainFrame_;
}

bool CplxApp::OnFileNew() {
    if (!OpenDocumentWindow(true))
        return false;
    mainFrame_->postCommand(PlxCommand::HomePage);
    return true;
}

CPlxView* CplxApp::OpenDocumentWindow(bool initialUpdate, CplxDoc* document) {
    if (!mainFrame_)
        return nullptr;
    if (!profile_)
        CreateWebEngineProfile();
    CPlxView::Services services;
    services.browser = &browser_;
    services.counter = &counter_;
    services.profile = profile_;
    services.addresses = interceptor_;
    services.openNewWindow = [this] { return OpenDocumentWindow(false); };
    services.printer = printer_.get();
    services.documentFrames = [this](const CplxDoc* shown) {
        QList<CChildFrame*> frames;
        if (mainFrame_) {
            for (CChildFrame* frame : mainFrame_->childFrames()) {
                if (frame->document() == shown)
                    frames.append(frame);
            }
        }
        return frames;
    };
    if (!document)
        document = new CplxDoc(mainFrame_);
    auto* view = new CPlxView(services);
    view->SetDocument(document);
    if (options_.viewCreated)
        options_.viewCreated(view);
    mainFrame_->addChildFrame(view, document);
    if (initialUpdate)
        view->OnInitialUpdate();
    return view;
}

bool CplxApp::OnAppCommand(PlxCommand command) {
    switch (command) {
        case PlxCommand::FileNew:
            return OnFileNew();
        case PlxCommand::FileOpen: {
            const QString name = QFileDialog::getOpenFileName(mainFrame_);
            if (!name.isEmpty())
                OpenDocumentWindow(true);
            return true;
        }
        case PlxCommand::WindowNew: {
            // A further window on the active page window's document.
            CChildFrame* active = mainFrame_->activeChildFrame();
            OpenDocumentWindow(true, active ? active->document() : nullptr);
            return true;
        }
        case PlxCommand::PrintSetup:
            printer_->Setup(mainFrame_);
            return true;
        case PlxCommand::AppExit:
            mainFrame_->close();
            return true;
        default:
            return false;
    }
}

void CplxApp::CreateWebEngineProfile() {
    // An off-the-record profile of this run: the collection's pages leave nothing on disk.
    profile_ = new QWebEngineProfile();
    QWebEngineSettings* settings = profile_->settings();
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
    // The error page is a local file whose base address is the collection on the server.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    const char* secret = plxRequestSecret();
    interceptor_ = new CPlxRequestInterceptor(QString::fromStdString(browser_.ServerAddress()),
                                              QByteArray(secret ? secret : ""), profile_);
    profile_->setUrlRequestInterceptor(interceptor_);
    CPlxServerStatuses::Install();
    profile_->installUrlSchemeHandler(CPlxErrorPageScheme::kScheme,
                                      new CPlxErrorPageScheme(profile_));
}

void CplxApp::CreateMainFrame() {
    printer_ = std::make_unique<CPlxPrinter>();
    mainFrame_ = new CMainFrame(browser_, log_);
    CMainFrame::CommandRouting routing;
    routing.view = [](QWidget* widget, PlxCommand command) {
        auto* view = qobject_cast<CPlxView*>(widget);
        return view && view->OnCommand(command);
    };
    routing.application = [this](PlxCommand command) { return OnAppCommand(command); };
    mainFrame_->setCommandRouting(std::move(routing));
}

void CplxApp::RunRegistration(bool unregister) {
    std::string error;
    const bool done = unregister ? cplxappid::Unregister(error) : cplxappid::Register(error);
    if (!done) {
        std::fprintf(stderr, "plexor: %s\n", error.c_str());
        exitCode_ = kFailure;
    }
}

void CplxApp::OnLastViewGone() {
    if (options_.quit) {
        options_.quit();
        return;
    }
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool CplxApp::Fail(int exitCode) {
    exitCode_ = exitCode;
    return false;
}
