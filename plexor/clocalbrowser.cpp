// CLocalBrowser: construction, settings, the local server and diagnostics.
#include "plexor/clocalbrowser.h"

#include <cstdio>
#include <utility>

#include "common/ddebuglog.h"
#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"
#include "common/paths.h"
#include "common/textencoding.h"
#include "platform/environmentvariable.h"
#include "platform/profile.h"
#include "plexor/cplxrecentcollections.h"

using namespace common;

namespace {

using Source = CPlxCollectionChoice::Source;

constexpr const char* kSettingsSection = "Options";
// Text values count up to 4,095 characters, as the system's fixed buffer holds them.
constexpr size_t kTextValueBuffer = 4096;

// The program line of the diagnostic banner.
constexpr int kVersionMajor = 7;
constexpr int kVersionMinor = 42;
constexpr const char* kBuildNumber = "7467";
constexpr const char* kBuildDate = "Jul 21 2007";

// The local server's log lines join the program's diagnostic log.
void writeServerLogLine(const char* line) {
    LogLine(line);
}

}  // namespace

// The order of steps matters. SetCollectionFolder fixes the settings file that LoadSettings reads,
// and StartPlx needs the data folder, the default documents and the request limit from the
// settings.
CLocalBrowser::CLocalBrowser(LocalBrowserEnvironment environment, CPlxProfile profile)
    : environment_(std::move(environment)),
      profile_(std::move(profile)),
      versionChecks_(environment_.engineMajorVersion) {
    CPlxCollectionChoice::Places places;
    places.programFolder = folderOfPath(environment_.programFileName);
    places.commandLinePath = environment_.collectionPath;
    const std::vector<std::string> recent = RecentCollections();
    places.lastOpened = recent.empty() ? std::string() : recent.front();
    places.installedSample = environment_.installedSampleFolder;
    const CPlxCollectionChoice choice = CPlxCollectionChoice::Choose(places);
    collectionSource_ = choice.source;
    collectionProblem_ = choice.problem;
    SetCollectionFolder(choice.dataFolder);
    // Here programFolder_ already holds the chosen collection's folder. The program's own folder
    // is not remembered, since it is found again from the program file name.
    if (collectionSource_ != Source::ProgramFolder && collectionSource_ != Source::None)
        CPlxRecentCollections::Add(profile_, programFolder_);

    // Splits the list at semicolons, so "a.html;b.html" gives two names. The last name has no
    // semicolon after it and must leave the loop by the break: npos + 1 is 0, and removing nothing
    // would repeat that name forever.
    std::string_view names = CPlxCollectionChoice::kDefaultDocuments;
    while (!names.empty()) {
        const size_t semicolon = names.find(';');
        defaultDocuments_.append(names.substr(0, semicolon));
        if (semicolon == std::string_view::npos)
            break;
        names.remove_prefix(semicolon + 1);
    }

    LoadSettings();
    LogSettings();
    StartPlx();
}

// Stops the server while the members whose buffers StartPlx handed to it still exist.
CLocalBrowser::~CLocalBrowser() {
    EndPlx();
}

// An empty folder means no collection: the settings file name becomes empty too, and StartPlx
// serves nothing. Call this only while the server is stopped, because StartPlx gives it a pointer
// into dataFolder_. The first two members keep the system code page; dataFolder_ is UTF-8.
void CLocalBrowser::SetCollectionFolder(const std::string& folder) {
    programFolder_ = folder;
    settingsFile_ = folder.empty() ? std::string()
                                   : addSeparator(folder) + CPlxCollectionChoice::kSettingsFileName;
    dataFolder_.assign(systemCodePageToUtf8(folder));
}

// Also true when no collection was found at start-up, so that one can still be opened.
bool CLocalBrowser::CanOpenCollections() const {
    return collectionSource_ != Source::ProgramFolder;
}

std::vector<std::string> CLocalBrowser::RecentCollections() const {
    return CPlxRecentCollections::Entries(profile_);
}

// Both refusals come before anything is changed, so after a false return the current collection is
// still served and problem holds the reason.
bool CLocalBrowser::OpenCollection(const std::string& path, std::string& problem) {
    DLogScope scope("CLocalBrowser::OpenCollection", path.c_str());
    if (!CanOpenCollections()) {
        problem = "This copy of plexor shows the collection it lies in, " + programFolder_ + ".";
        return false;
    }
    const std::string folder = CPlxCollectionChoice::CollectionFolderOf(path, problem);
    if (folder.empty()) {
        LogText("Not a collection:", problem.c_str());
        return false;
    }
    // The server must end before its folder is replaced, and serverStarted_ must be false again or
    // the StartPlx below would return at once.
    EndPlx();
    collectionSource_ = Source::Opened;
    collectionProblem_.clear();
    SetCollectionFolder(folder);
    // A navigation still waiting was meant for the previous collection, so it is dropped.
    pending_ = PendingNavigation();
    LoadSettings();
    LogSettings();
    StartPlx();
    CPlxRecentCollections::Add(profile_, folder);
    return true;
}

// Runs again for each opened collection and assigns every setting, so a key missing from the new
// file gets its default and not the previous collection's value.
void CLocalBrowser::LoadSettings() {
    const auto text = [this](const char* key, const char* defaultValue) {
        return platform::profileString(settingsFile_, kSettingsSection, key, defaultValue,
                                       kTextValueBuffer);
    };
    const auto number = [this](const char* key) {
        return platform::profileInt(settingsFile_, kSettingsSection, key, 0);
    };

    searchPage_ = text("SearchPage", "tolvenix.html");
    homePage_ = text("HomePage", "index.html");
    helpPage_ = text("HelpPage", "Tolvenix_help.html");
    showAddressBar_ = number("ShowAddressBar") != 0;
    webLinksInBrowser_ = number("WebLinksInBrowser") != 0;
    readerPage_ = text("GetAdobeReaderPage", "");

    installedReaderVersion_ = versionChecks_.GetHighestAdobeVersion();
    minimumReaderVersion_ = number("MinimumAdobeReaderVersion");
    // Equal versions are good enough: a minimum of 9 with 8 installed is too old, with 9 it is
    // not. A missing key gives a minimum of 0, which asks for nothing.
    readerTooOld_ = minimumReaderVersion_ > installedReaderVersion_;

    browserPage_ = text("GetNewIEPage", "");
    installedBrowserVersion_ = versionChecks_.InstalledBrowserVersion();
    minimumBrowserVersion_ = number("MinimumIEVersion");
    browserTooOld_ = minimumBrowserVersion_ > installedBrowserVersion_;

    errorPage_ = text("ErrorPage", "");
    // In megabytes. StartPlx shifts it left by 20 bits, so 2 becomes 2,097,152 bytes, and widens
    // it first so that a value such as 4096 does not overflow 32 bits.
    maxRequestBodyMB_ = number("MaxRequestBodyMB");
}

std::string CLocalBrowser::MakeLocalUrl(std::string_view page) {
    std::string url = "http://localhost";
    if (page.empty() || !isPathSeparator(page.front()))
        url += '/';
    url += page;
    return url;
}

// Does nothing while the log is off, as it may be during construction. That is why
// EnableDiagnostics calls it again once the log is on.
void CLocalBrowser::LogSettings() {
    if (!IsLogEnabled())
        return;
    versionChecks_.LogSystemBlock();
    LogText("Settings file:         ", settingsFile_.c_str());
    LogText("Error page:            ", errorPage_.c_str());
    LogText("Search page:           ", searchPage_.c_str());
    LogText("Help page:             ", helpPage_.c_str());
    LogText("Home page:             ", homePage_.c_str());
    LogSigned("Minimum Adobe Version: ", minimumReaderVersion_);
    LogSigned("   Installed:          ", installedReaderVersion_);
    LogSigned("Minimum IE Version:    ", minimumBrowserVersion_);
    LogSigned("   Installed:          ", installedBrowserVersion_);
    LogText("New IE Page:           ", browserPage_.c_str());
    LogText("New Adobe Page:        ", readerPage_.c_str());
    LogSigned("Max request body MB:   ", maxRequestBodyMB_);
}

void CLocalBrowser::StartPlx() {
    // Without a collection nothing is served, least of all the program's own folder.
    if (serverStarted_ || dataFolder_.isEmpty())
        return;
    DLogScope scope("StartPlx");
    // Set before the server is called, and set even when no start function is given, so a second
    // call returns early until EndPlx clears it.
    serverStarted_ = true;
    PlxStartupInfo info{};
    // Both pointers lead into members, not locals, so they stay valid after this function returns.
    info.rootFolder = dataFolder_.c_str();
    info.defaultDocuments = defaultDocuments_.buffer();
    info.scheme = "http://";
    info.host = "localhost";
    // A form's body above the limit is refused (413) unread; 0 or less keeps the server's 64 MB.
    if (environment_.plxSetMaxRequestBody)
        environment_.plxSetMaxRequestBody(
            maxRequestBodyMB_ > 0 ? static_cast<unsigned long long>(maxRequestBodyMB_) << 20 : 0);
    if (environment_.plxStart)
        environment_.plxStart(&info);
    serverAddress_ = info.host ? info.host : "";
    LogText("Server: ", info.host);
    // The cgi-bin programs find the data folder through this variable. Setting it at each start
    // keeps it in step with the opened collection.
    platform::setEnvironmentVariable("VIRTUAL_BASE", dataFolder_.toStdString());
}

// Does nothing if no server was started, so OpenCollection and the destructor can both call it
// without checking.
void CLocalBrowser::EndPlx() {
    if (!serverStarted_)
        return;
    PlxStartupInfo info{};
    info.rootFolder = nullptr;
    info.defaultDocuments = nullptr;
    info.scheme = "http://";
    info.host = "localhost";
    if (environment_.plxEnd)
        environment_.plxEnd(&info);
    serverStarted_ = false;
    // Back to an address without a port, so the address of the ended server is not used any
    // longer.
    serverAddress_ = "localhost";
}

// The server's logging is switched on at every call, but the banner, settings and folder lists are
// written only if the log was still off. An empty showMessage keeps it silent, for use without
// message boxes.
void CLocalBrowser::EnableDiagnostics(
    DDebugLog& log, const std::function<void(const std::string& text)>& showMessage) {
    if (environment_.plxSetDebugLogging)
        environment_.plxSetDebugLogging(1);
    if (environment_.plxSetLogWriter)
        environment_.plxSetLogWriter(&writeServerLogLine);

    if (!log.IsEnabled()) {
        // Every line from here on also goes to the debugger channel: standard error while
        // TOLVENIX_DEBUG_OUTPUT is set, else the systemd journal.
        if (environment_.sendDebugOutputToJournal)
            environment_.sendDebugOutputToJournal("plexor");
        log.SetCopyToDebugger(true);
        // Opened explicitly, since a log that copies its lines to the debugger channel only
        // marks itself enabled in Enable(). A file that cannot be written (no private temporary
        // folder, a name others hold) is said on the debugger channel, where the lines still go.
        if (log.Open(nullptr, log.Appends()) != 0)
            log.Enable();

        char programLine[128];
        // "%2.2d" pads the minor version to two digits: 42 gives "7.42", and 5 would give "7.05".
        std::snprintf(programLine, sizeof programLine, "PLEXOR %d.%2.2d Build %s %s", kVersionMajor,
                      kVersionMinor, kBuildNumber, kBuildDate);
        log.WriteBanner(programLine);
        // Has to follow Open or Enable, since LogSettings writes nothing while the log is off.
        LogSettings();

        // The collection's folders: the data folder, which for a copy of the program in it is
        // the program file's folder, its parent and the folder above that.
        if (HasCollection()) {
            // With a data folder "/c/root/data", the lists cover "/c/root/data", "/c/root/cgi-bin"
            // and "/c".
            const std::string dataFolder = dataFolder_.toStdString();
            const std::string rootFolder = stripLastComponent(dataFolder);
            const std::string topFolder = stripLastComponent(rootFolder);
            log.WriteLine("--- /ROOT/DATA FOLDER ---");
            log.ListDirectory(dataFolder.c_str(), "*.*");
            log.WriteLine("--- /ROOT/CGI-BIN FOLDER --- ");
            log.ListDirectory(joinPath(rootFolder, "cgi-bin").c_str(), "*.*");
            log.WriteLine("--- / FOLDER --");
            log.ListDirectory(topFolder.c_str(), "*.*");
        } else {
            log.WriteText("No collection: ", collectionProblem_.c_str());
        }
    }

    // The log can be enabled without an open file, its lines then going to the debugger channel
    // alone. The user is told the reason in place of a file name.
    if (!log.IsOpen()) {
        if (showMessage)
            showMessage(log.Problem());
        return;
    }
    if (showMessage)
        showMessage("A diagnostic log will be created in: \n\n" + log.FileName().toStdString());
    log.WriteText("Log name: ", log.FileName().c_str());
}

// The result tells whether this call switched the log on; a log already running is left as it is,
// with no message.
bool CLocalBrowser::OnDiagnosticsCommand(
    DDebugLog& log, const std::function<void(const std::string& text)>& showMessage) {
    if (log.IsEnabled())
        return false;
    EnableDiagnostics(log, showMessage);
    return true;
}

// Must be called before a view is destroyed, or PostPendingNavigation would use a dangling
// pointer. The comparison keeps the current view when a different one goes away.
void CLocalBrowser::ForgetView(const IPlxView* view) {
    if (currentView_ == view)
        currentView_ = nullptr;
}

// Hands each navigation out once. Clearing the address alone is enough, since an empty one means
// nothing is waiting; on false, navigation is left untouched.
bool CLocalBrowser::TakePendingNavigation(PendingNavigation& navigation) {
    if (pending_.url.empty())
        return false;
    navigation = pending_;
    pending_.url.clear();
    return true;
}

// Logs the settings after the first completed navigation only. OpenCollection does not reset the
// flag.
void CLocalBrowser::NoteNavigationComplete() {
    if (navigationCompleted_)
        return;
    navigationCompleted_ = true;
    LogSettings();
}

// There is a single slot, so a second call before TakePendingNavigation replaces the first. The
// slot is filled before the command is posted, so the view finds it complete. With no current view
// it simply waits there.
void CLocalBrowser::PostPendingNavigation(const std::string& url, const std::string& frame,
                                          uint32_t flags) {
    pending_.url = url;
    pending_.targetFrame = frame;
    pending_.flags = flags;
    if (currentView_)
        currentView_->PostCommand(pending_.command);
}
