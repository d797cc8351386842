// CplxApp: the plexor application: start-up, page windows and shutdown.
//
// Made in two steps, as the program starts:
//   1. Construction, before the Qt application exists: CLocalBrowser reads "plexor.ini",
//      determines the installed versions and starts the local server, so the server runs
//      before any window does.
//   2. InitInstance, once the Qt application exists: the /L switch, the main frame, the
//      command line, the register and unregister switches, the "new" command (a page window
//      on "about:blank", then the Home command posted to the main frame), the saved
//      placement. The first page window makes the web engine profile that sends
//      http://localhost to the server with its secret.
// An installed program shows the collection CLocalBrowser chose (the command line's, the one
// opened last, the installed sample); File > Open Collection... and the recent-file entries open
// another one in its place. With no collection, the main frame opens without a page window and
// says why (a message box named "NoCollectionMessage").
// The program ends when its last page view is destroyed (CPlxViewCounter posts the quit);
// ExitInstance stops the server and destroys the windows and the web engine profile before
// the Qt application goes.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "plexor/clocalbrowser.h"
#include "plexor/cplxviewcounter.h"
#include "plexor/plxcommand.h"

class CMainFrame;
class CPlxPrinter;
class CPlxRequestInterceptor;
class CPlxView;
class CplxDoc;
namespace common {
class DDebugLog;
}
class QWebEngineProfile;

class CplxApp {
public:
    struct Options {
        // Ends the program when the last view is gone; empty: quits the Qt application from
        // its event loop.
        std::function<void()> quit;
        // Called for every page view made, before it shows anything.
        std::function<void(CPlxView* view)> viewCreated;
    };

    // Step 1: the browser's settings and the local server. `log` is the program's
    // diagnostic log and must outlive the application.
    CplxApp(LocalBrowserEnvironment environment, common::DDebugLog& log, Options options = {});
    ~CplxApp();
    CplxApp(const CplxApp&) = delete;
    CplxApp& operator=(const CplxApp&) = delete;

    // Settings the web engine needs before the Qt application is made: shared OpenGL
    // contexts, and no sandbox when running as root (the engine's sandbox refuses root).
    static void PrepareWebEngine();
    // The embedded web engine's major version, the browser version the collection checks:
    // "102.0.5005.177" => 102.
    static int WebEngineMajorVersion();
    // The real program's environment, with the web engine's version.
    static LocalBrowserEnvironment SystemEnvironment();

    // Steps 2 to 13 of start-up. True when the event loop should run; otherwise the program
    // ends with ExitCode().
    bool InitInstance(int argc, const char* const* argv);
    // The end of the run: stops the local server and destroys the windows and the web engine
    // profile. Returns `exitCode`, or the failure code of start-up when it failed.
    int ExitInstance(int exitCode = 0);
    int ExitCode() const { return exitCode_; }

    // The "new" command: a page window that shows "about:blank", then the Home command.
    bool OnFileNew();
    // A page window for `document` (a new one when null). `initialUpdate` false leaves the
    // view empty, for a window the web engine fills itself.
    CPlxView* OpenDocumentWindow(bool initialUpdate, CplxDoc* document = nullptr);
    // Application commands routed from the main frame; false for others.
    bool OnAppCommand(PlxCommand command);
    // Shows the collection `path` names in place of the current one: the server moves there, a
    // new page window opens on its start page and the old page windows close; the recent-file
    // entries follow. False, with a message box ("OpenCollectionFailed") saying why, when
    // `path` names no collection.
    bool OpenCollection(const QString& path);

    CLocalBrowser& Browser() { return browser_; }
    CMainFrame* MainFrame() const;
    QWebEngineProfile* Profile() const { return profile_; }
    const CPlxRequestInterceptor* Addresses() const { return interceptor_; }
    const CPlxViewCounter& ViewCounter() const { return counter_; }
    CPlxPrinter* Printer() const { return printer_.get(); }

private:
    // The web engine profile with the local server's redirect and secret; made for the first
    // page window.
    void CreateWebEngineProfile();
    // Step 7: the main frame and its command routing.
    void CreateMainFrame();
    // Step 11: the register and unregister switches; the program then ends.
    void RunRegistration(bool unregister);
    void OnLastViewGone();
    bool Fail(int exitCode);
    // File > Open Collection...: a folder dialog ("OpenCollectionDialog") whose choice is opened.
    void ChooseCollection();
    // Tells the user that there is no collection to show, and why.
    void ShowNoCollection();
    // The recent-file entries and Open Collection... as the browser has them.
    void UpdateCollectionCommands();

    common::DDebugLog& log_;
    Options options_;
    CLocalBrowser browser_;
    CPlxViewCounter counter_;
    std::unique_ptr<CPlxPrinter> printer_;           // made with the main frame
    QWebEngineProfile* profile_ = nullptr;           // owned; deleted after the windows
    CPlxRequestInterceptor* interceptor_ = nullptr;  // owned by profile_'s lifetime
    QPointer<CMainFrame> mainFrame_;                 // owned; deleted at ExitInstance
    int exitCode_ = 0;
    bool exited_ = false;
};
