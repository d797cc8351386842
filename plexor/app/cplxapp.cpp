#include "plexor/app/cplxapp.h"

#include <QtWebEngineCore/qtwebenginecoreversion.h>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStatusBar>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
#include "plexor/app/qtentryguard.h"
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
    UpdateCollectionCommands();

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

    // 12. The shell command. A file on the command line of an installed program was the
    //     collection to show (CLocalBrowser took it). Without a collection no page window
    //     opens, since nothing would answer it; ShowNoCollection says why below.
    const bool showsOwnFolder =
        browser_.CollectionSource() == CPlxCollectionChoice::Source::ProgramFolder;
    if (commandLine.shellCommand == CplxCommandLineInfo::FileOpen && showsOwnFolder) {
        const QString name = QString::fromLocal8Bit(commandLine.fileName);
        if (!QFileInfo(name).isReadable()) {
            QMessageBox::warning(mainFrame_, QStringLiteral("plexor"),
                                 QStringLiteral("Failed to open document.\n\n") + name);
            return Fail(kFailure);
        }
        OpenDocumentWindow(true);
    } else if (browser_.HasCollection() && !OnFileNew()) {
        return Fail(kFailure);
    }

    // 13. The saved placement, or the window as the desktop places it.
    if (!mainFrame_->restorePlacement())
        mainFrame_->show();
    mainFrame_->update();
    if (!browser_.HasCollection())
        ShowNoCollection();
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
    QObject::connect(view, &CPlxView::commandStatesChanged, mainFrame_.data(), [this] {
        GuardQtEntry("CplxApp::commandStatesChanged", [&] {
            if (mainFrame_)
                mainFrame_->updateCommandStates();
        });
    });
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
            if (!browser_.HasCollection()) {
                ShowNoCollection();
                return true;
            }
            return OnFileNew();
        case PlxCommand::OpenCollection:
            if (browser_.CanOpenCollections())
                ChooseCollection();
            return true;
        case PlxCommand::RecentFile1:
        case PlxCommand::RecentFile2:
        case PlxCommand::RecentFile3:
        case PlxCommand::RecentFile4: {
            const std::vector<std::string> recent = browser_.RecentCollections();
            const size_t index =
                static_cast<size_t>(command) - static_cast<size_t>(PlxCommand::RecentFile1);
            if (browser_.CanOpenCollections() && index < recent.size())
                OpenCollection(QString::fromLocal8Bit(recent[index]));
            return true;
        }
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

bool CplxApp::OpenCollection(const QString& path) {
    std::string problem;
    if (!browser_.OpenCollection(path.toLocal8Bit().toStdString(), problem)) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("plexor"),
                                    QString::fromLocal8Bit(problem), QMessageBox::Ok, mainFrame_);
        box->setObjectName(QStringLiteral("OpenCollectionFailed"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        UpdateCollectionCommands();
        return false;
    }
    // The server now answers at another address with another secret. (Its answers carry no
    // freshness, so none of the old server's comes back from the cache.)
    if (interceptor_) {
        const char* secret = plxRequestSecret();
        interceptor_->SetServer(QString::fromStdString(browser_.ServerAddress()),
                                QByteArray(secret ? secret : ""));
    }
    // The new page window first, so that the last view is never gone in between.
    const QList<CChildFrame*> oldFrames = mainFrame_->childFrames();
    OnFileNew();
    for (CChildFrame* frame : oldFrames)
        frame->close();
    UpdateCollectionCommands();
    return true;
}

void CplxApp::ChooseCollection() {
    auto* dialog = new QFileDialog(mainFrame_, QStringLiteral("Open Collection"));
    dialog->setObjectName(QStringLiteral("OpenCollectionDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    if (browser_.HasCollection())
        dialog->setDirectory(QString::fromLocal8Bit(browser_.ProgramFolder()));
    QObject::connect(dialog, &QFileDialog::fileSelected, mainFrame_.data(),
                     [this](const QString& folder) {
                         GuardQtEntry("CplxApp::ChooseCollection", [&] { OpenCollection(folder); });
                     });
    dialog->open();
}

void CplxApp::ShowNoCollection() {
    if (mainFrame_->findChild<QMessageBox*>(QStringLiteral("NoCollectionMessage")))
        return;
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("plexor"),
                                QString::fromLocal8Bit(browser_.CollectionProblem()),
                                QMessageBox::Ok, mainFrame_);
    box->setObjectName(QStringLiteral("NoCollectionMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    mainFrame_->statusBar()->showMessage(QStringLiteral("No collection is open"));
}

void CplxApp::UpdateCollectionCommands() {
    mainFrame_->commandAction(PlxCommand::OpenCollection)
        ->setVisible(browser_.CanOpenCollections());
    QStringList entries;
    if (browser_.CanOpenCollections()) {
        for (const std::string& entry : browser_.RecentCollections())
            entries.append(QString::fromLocal8Bit(entry));
    }
    mainFrame_->setRecentFiles(entries);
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
    profile_->installUrlSchemeHandler(
        CPlxErrorPageScheme::kScheme,
        new CPlxErrorPageScheme([this] { return browser_.ErrorPageInMemory(); }, profile_));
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
    routing.viewCommandEnabled = [](QWidget* widget, PlxCommand command) -> std::optional<bool> {
        auto* view = qobject_cast<CPlxView*>(widget);
        return view ? view->CommandEnabled(command) : std::nullopt;
    };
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
