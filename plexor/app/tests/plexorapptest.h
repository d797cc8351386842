// Shared pieces of the plexor program's window tests: a collection in a temporary folder with
// the registry hives and the temporary folder redirected into it, the application started on
// it in this process, and waits on the views' signals.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/ddebuglog.h"
#include "plexor/app/cmainframe.h"
#include "plexor/app/cplxapp.h"
#include "plexor/app/cplxview.h"
#include "plexor/cplxcommandlineinfo.h"
#include "testsupport/windowtests.h"

// Qt texts in gtest messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QUrl& url, std::ostream* out) {
    *out << url.toString().toStdString();
}

namespace plexorapptest {

namespace fs = std::filesystem;

// Generous: the first page of a process also starts the web engine.
constexpr int kTimeoutMs = 30000;

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The gtest main of a window test program: the Qt application exists for every test. Without a
// display the program fails at once and says why.
inline int RunWindowTests(int argc, char** argv) {
    if (!testsupport::onlyListsTests(argc, argv) &&
        !testsupport::displayReadyForWindowTests(argv[0]))
        return testsupport::kNoDisplayExitCode;
    CplxApp::PrepareWebEngine();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// A test folder holding a collection ("root/data", "root/cgi-bin"), the registry hives
// ("registry") and the temporary folder ("temp"); the environment points at the latter two.
class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "plexor-app-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern;
        fs::create_directories(DataFolder());
        fs::create_directories(CgiFolder());
        fs::create_directories(RegistryFolder());
        fs::create_directories(TempFolder());
        ::setenv("TOLVENIX_REGISTRY_DIR", RegistryFolder().c_str(), 1);
        ::setenv("TMPDIR", TempFolder().c_str(), 1);
    }

    void TearDown() override {
        StopApp();
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        ::unsetenv("TMPDIR");
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }

    fs::path DataFolder() const { return base_ / "root" / "data"; }
    fs::path CgiFolder() const { return base_ / "root" / "cgi-bin"; }
    fs::path RegistryFolder() const { return base_ / "registry"; }
    fs::path TempFolder() const { return base_ / "temp"; }

    void WritePage(const std::string& name, const std::string& text) {
        WriteText(DataFolder() / name, text);
    }
    // A cgi-bin program (a script with its "#!" line).
    void WriteProgram(const std::string& name, const std::string& script) {
        WriteText(CgiFolder() / name, script);
        fs::permissions(CgiFolder() / name, fs::perms::owner_all, fs::perm_options::add);
    }

    // Starts the application in this process as if the program lay in the data folder.
    // Outside links are recorded in OpenedInShell(); the quit of the last view in
    // QuitRequested().
    CplxApp& StartApp(std::vector<std::string> arguments = {}) {
        return StartAppIn(DataFolder(), std::move(arguments));
    }
    // The same for a program in `programFolder`: a collection's data folder, or a folder that
    // holds none (an installed program's), whose sample collection is then the one
    // LocalBrowserEnvironment::InstalledSampleFolder names for it. The collection named by
    // the arguments is taken as the program takes it.
    CplxApp& StartAppIn(const fs::path& programFolder, std::vector<std::string> arguments = {}) {
        log_ = std::make_unique<common::DDebugLog>("Tolvenix_plexor.log");
        LocalBrowserEnvironment environment = CplxApp::SystemEnvironment();
        environment.programFileName = (programFolder / "plexor").string();
        environment.installedSampleFolder =
            LocalBrowserEnvironment::InstalledSampleFolder(programFolder.string());
        // The diagnostics the tests switch on stay out of the journal of whoever runs them.
        environment.sendDebugOutputToJournal = nullptr;
        environment.openInShell = [this](const std::string& url) {
            openedInShell_.push_back(url);
            return 0;
        };
        CplxApp::Options options;
        options.quit = [this] { ++quitRequests_; };
        options.viewCreated = [this](CPlxView* view) {
            views_.push_back(view);
            QObject::connect(view, &CPlxView::navigateComplete, view,
                             [this](const QUrl& url) { completed_.append(url); });
            QObject::connect(view, &CPlxView::navigateError, view,
                             [this](const QUrl& url, quint32 code, const QString& frame) {
                                 failed_.append(url);
                                 statusCodes_.append(code);
                                 failedFrames_.append(frame);
                             });
        };
        arguments.insert(arguments.begin(), "plexor");
        std::vector<const char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(argument.c_str());
        const CplxCommandLineInfo commandLine =
            CplxCommandLineInfo::Parse(static_cast<int>(argv.size()), argv.data());
        if (commandLine.shellCommand == CplxCommandLineInfo::FileOpen)
            environment.collectionPath = commandLine.fileName;
        app_ = std::make_unique<CplxApp>(environment, *log_, options);
        started_ = app_->InitInstance(static_cast<int>(argv.size()), argv.data());
        return *app_;
    }

    void StopApp() {
        if (!app_)
            return;
        app_->ExitInstance();
        app_.reset();
        QApplication::processEvents();
        log_.reset();
    }

    // The active page window's view.
    CPlxView* ActiveView() const {
        CMainFrame* frame = app_ ? app_->MainFrame() : nullptr;
        return frame ? qobject_cast<CPlxView*>(frame->activeView()) : nullptr;
    }

    // Waits until a navigation to `url` has completed (counting from the `after`th one).
    bool WaitForPage(const QString& url, qsizetype after = 0) {
        return QTest::qWaitFor([&] { return completed_.indexOf(QUrl(url), after) >= 0; },
                               kTimeoutMs);
    }

    // Runs `script` in the page of `view` and returns its result.
    static QVariant RunScript(CPlxView* view, const QString& script) {
        QVariant result;
        bool done = false;
        view->page()->runJavaScript(script, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kTimeoutMs)) << script.toStdString();
        return result;
    }

    fs::path base_;
    std::unique_ptr<common::DDebugLog> log_;
    std::unique_ptr<CplxApp> app_;
    bool started_ = false;
    std::vector<QPointer<CPlxView>> views_;
    QList<QUrl> completed_;
    QList<QUrl> failed_;
    QList<quint32> statusCodes_;
    QList<QString> failedFrames_;
    std::vector<std::string> openedInShell_;
    int quitRequests_ = 0;
};

}  // namespace plexorapptest
