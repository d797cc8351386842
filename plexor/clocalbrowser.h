// CLocalBrowser: every decision of the collection browser, without any window.
//
// One object lives in the application for the whole run. Its constructor reads "plexor.ini"
// beside the program, determines the installed browser and reader versions and starts the
// local collection server; its destructor stops the server. The page views report their
// browser events to it (through CPlxViewController) and carry out what it asks: stop, post
// the pending-navigation command, close. It never navigates from inside a browser event: a
// decision that needs a new page fills the pending navigation and posts
// PlxCommand::NavigatePending to the current view, which opens the page from its event loop.
//
// Folders, for a program at /media/cd/coll/data/plexor:
//   program folder  /media/cd/coll/data     (system code page)
//   data folder     /media/cd/coll/data     (UTF-8; the root of http://localhost)
//   root folder     /media/cd/coll          (holds "cgi-bin")
//   settings file   /media/cd/coll/data/plexor.ini
// An installed program (/usr/bin/plexor, whose folder holds no collection) shows the collection
// CPlxCollectionChoice picks, exactly as a copy of the program placed in that collection's data
// folder would: the "program folder" above is then that data folder. When there is none, no
// server runs (the program's own folder is never served) and CollectionProblem() says why.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dstring.h"
#include "common/dstringlist.h"
#include "plexor/cplxcollectionchoice.h"
#include "plexor/cplxprofile.h"
#include "plexor/cplxversionchecks.h"
#include "plexor/iplxview.h"
#include "plexor/localbrowserenvironment.h"
#include "plexor/plxcommand.h"

namespace common {
class DDebugLog;
}

class CLocalBrowser {
public:
    // A navigation left for the view to start from its event loop.
    struct PendingNavigation {
        std::string url;  // empty: nothing pending
        std::string targetFrame;
        uint32_t flags = 0;
        PlxCommand command = PlxCommand::NavigatePending;
    };

    // Computes the folders, reads the settings, logs them and starts the local server.
    explicit CLocalBrowser(LocalBrowserEnvironment environment = LocalBrowserEnvironment::System(),
                           CPlxProfile profile = CPlxProfile());
    // Stops the local server when it still runs.
    ~CLocalBrowser();
    CLocalBrowser(const CLocalBrowser&) = delete;
    CLocalBrowser& operator=(const CLocalBrowser&) = delete;

    // --- Settings ---

    // Reads "plexor.ini" (section "Options") and the installed versions; every key has a
    // default, so a missing file is no error.
    void LoadSettings();
    // Writes the system block and the settings lines to the diagnostic log (when it is on).
    void LogSettings();
    // "http://localhost", a "/" unless `page` begins with "/" or "\", and `page` unchanged:
    //   "index.html" and "/index.html" => "http://localhost/index.html"; "" => "http://localhost/"
    static std::string MakeLocalUrl(std::string_view page);

    // --- The collection ---

    // Where the collection shown comes from; CPlxCollectionChoice::Source::None when there is
    // none (then no server runs).
    CPlxCollectionChoice::Source CollectionSource() const { return collectionSource_; }
    bool HasCollection() const { return !dataFolder_.isEmpty(); }
    // Why there is no collection, for the user; empty when there is one.
    const std::string& CollectionProblem() const { return collectionProblem_; }
    // False for a copy of the program in a collection's data folder, which shows that
    // collection only; true for an installed program.
    bool CanOpenCollections() const;
    // The collections opened, most recent first (the recent-file list).
    std::vector<std::string> RecentCollections() const;
    // Shows the collection `path` names (CPlxCollectionChoice::CollectionFolderOf) in place of
    // the current one: stops the server, reads the collection's settings, starts the server on
    // its data folder and puts it first in the recent-file list. The pending navigation is
    // dropped; the views are the caller's to replace. False, changing nothing, with `problem`
    // saying why, when `path` names no collection or the program shows the collection it lies
    // in.
    bool OpenCollection(const std::string& path, std::string& problem);

    // --- Start-up and shutdown ---

    // Starts the local server on the data folder (once) and sets VIRTUAL_BASE to the data
    // folder for every program started later; does nothing without a collection.
    void StartPlx();
    // Stops the local server; harmless when it does not run.
    void EndPlx();
    // Switches both diagnostic logs on: the server's request log, and `log` with its banner,
    // the settings block and the listings of the collection's folders. `showMessage`, when
    // given (a main window exists), is asked to show the text naming the log file.
    void EnableDiagnostics(common::DDebugLog& log,
                           const std::function<void(const std::string& text)>& showMessage);
    // The main frame's diagnostics command (Ctrl+F8): switches diagnostics on when the log is
    // not on yet and returns true, and the frame then posts PlxCommand::ThemeTan to itself so
    // that the change shows; returns false, doing nothing, when the log is on already.
    bool OnDiagnosticsCommand(common::DDebugLog& log,
                              const std::function<void(const std::string& text)>& showMessage);

    // --- Navigation ---

    // Decides a navigation of the current view that the page `sourcePage` asks for: runs
    // "cmd://" links when that page is one of the collection's (IsCollectionPage; any other
    // source, or none, gets them cancelled and ignored), lets pages of the collection load,
    // and sends outside links to the user's browser or lets them load.
    void OnBeforeNavigate2(const std::string& url, const std::string& targetFrame,
                           const std::string& sourcePage, bool& cancel);
    // Carries out a "cmd://" link.
    void ExecuteCommand(const std::string& url);
    // The start page: once per run the page asking for a newer browser, then the one asking
    // for a newer reader, when the installed versions are too old; else the home page.
    std::string GetHomePage();
    // True for a URL that stays inside the collection: no "letters://" scheme, or
    // "http://localhost", "file://", "res://" at the start, or "about:blank" or "javascript:"
    // anywhere.
    static bool IsInsideUrl(std::string_view url);
    // True for a page the local server serves, the only pages whose command links run:
    //   "http://localhost", "http://localhost/a.htm", "http://localhost:80/?q" => true
    //   "http://localhostile.example/", "https://localhost/", "file:///a.htm", "" => false
    static bool IsCollectionPage(std::string_view url);

    // --- Error pages ---

    // The address of an error page held in memory, served by the view's "plxfile" scheme.
    static constexpr const char* kErrorPageInMemoryUrl = "plxfile:Tolvenix_ErrorPage.html";

    // Handles a failed navigation: reloads a URL without its "#xml=" fragment, or writes the
    // collection's error page for it and leaves it pending for the current view. The page is
    // written to the user's temporary folder as a file of the user's own; when no file can be
    // written there (no private temporary folder, names others hold), it is kept in memory
    // instead and kErrorPageInMemoryUrl is left pending.
    void OnNavigateError(const std::string& url, const std::string& frame, uint32_t statusCode,
                         bool& cancel);
    // The error page last kept in memory; empty when the last page went to a file.
    const std::string& ErrorPageInMemory() const { return errorPageInMemory_; }

    // --- The view that raised the event being handled ---

    void SetCurrentView(IPlxView* view) { currentView_ = view; }
    IPlxView* CurrentView() const { return currentView_; }
    // Forgets `view` when it is the current one (called when a view is destroyed).
    void ForgetView(const IPlxView* view);
    void SetPendingCommand(PlxCommand command) { pending_.command = command; }
    const PendingNavigation& Pending() const { return pending_; }
    // Hands out the pending navigation and empties its URL; false when nothing is pending.
    bool TakePendingNavigation(PendingNavigation& navigation);
    // A navigation completed; the first one of the run writes the settings block again.
    void NoteNavigationComplete();

    // --- Settings as read ---

    bool ShowAddressBar() const { return showAddressBar_; }
    bool WebLinksInBrowser() const { return webLinksInBrowser_; }
    bool ReaderTooOld() const { return readerTooOld_; }
    int32_t InstalledReaderVersion() const { return installedReaderVersion_; }
    const std::string& ReaderPage() const { return readerPage_; }
    int32_t MinimumBrowserVersion() const { return minimumBrowserVersion_; }
    int32_t MinimumReaderVersion() const { return minimumReaderVersion_; }
    bool BrowserTooOld() const { return browserTooOld_; }
    int32_t InstalledBrowserVersion() const { return installedBrowserVersion_; }
    const std::string& BrowserPage() const { return browserPage_; }
    const std::string& ErrorPage() const { return errorPage_; }
    const std::string& SearchPage() const { return searchPage_; }
    const std::string& HomePage() const { return homePage_; }
    const std::string& HelpPage() const { return helpPage_; }
    const common::DStringList& DefaultDocuments() const { return defaultDocuments_; }
    const std::string& ProgramFolder() const { return programFolder_; }
    const common::DString& DataFolder() const { return dataFolder_; }
    const std::string& SettingsFile() const { return settingsFile_; }
    bool ServerStarted() const { return serverStarted_; }
    // The address plxStart reported ("127.0.0.1:PORT"); "localhost" while no server runs.
    const std::string& ServerAddress() const { return serverAddress_; }

    const CPlxVersionChecks& VersionChecks() const { return versionChecks_; }
    CPlxProfile& Profile() { return profile_; }

private:
    // Takes `folder` (system code page; empty: none) as the collection's data folder.
    void SetCollectionFolder(const std::string& folder);
    // Starts a "launch/" program of the root folder's "cgi-bin".
    void LaunchProgram(const common::DString& command);
    // Builds the error page; false when there is none to show.
    bool BuildErrorPage(const std::string& url, uint32_t statusCode, common::DString& page);
    // Writes the error page file; returns its full path, or "" when none could be written.
    std::string WriteErrorPageFile(const common::DString& page);
    // Leaves `url` pending and posts the pending command to the current view.
    void PostPendingNavigation(const std::string& url, const std::string& frame, uint32_t flags);

    LocalBrowserEnvironment environment_;
    CPlxProfile profile_;
    CPlxVersionChecks versionChecks_;

    CPlxCollectionChoice::Source collectionSource_ = CPlxCollectionChoice::Source::None;
    std::string collectionProblem_;

    bool showAddressBar_ = false;
    bool webLinksInBrowser_ = false;
    bool readerTooOld_ = false;
    int32_t installedReaderVersion_ = 0;
    std::string readerPage_;
    int32_t minimumBrowserVersion_ = 0;
    int32_t minimumReaderVersion_ = 0;
    bool browserTooOld_ = false;
    int32_t installedBrowserVersion_ = 0;
    std::string browserPage_;
    std::string errorPage_;
    std::string errorPageInMemory_;
    // "MaxRequestBodyMB": the server's limit on a request body; 0 keeps its default.
    int32_t maxRequestBodyMB_ = 0;
    PendingNavigation pending_;
    std::string searchPage_;
    std::string homePage_;
    std::string helpPage_;
    common::DStringList defaultDocuments_;
    IPlxView* currentView_ = nullptr;  // not owned
    std::string programFolder_;
    common::DString dataFolder_;
    std::string settingsFile_;
    bool serverStarted_ = false;
    std::string serverAddress_ = "localhost";
    bool navigationCompleted_ = false;
};
