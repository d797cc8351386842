// CLocalBrowser: navigation decisions, command links and the start page.
#include <cstring>

#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"
#include "common/paths.h"
#include "common/textencoding.h"
#include "platform/asciitext.h"
#include "plexor/clocalbrowser.h"

using namespace common;

namespace {

constexpr const char* kOptions = "Options";
constexpr const char* kNoReaderMessage = "NoAdobeReaderMessage";
constexpr const char* kNoBrowserMessage = "NoNewIEMessage";

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// True when a "/" or "\" separated component of `name` is "..".
bool hasParentComponent(std::string_view name) {
    // Walks the components one by one: "a/../b" yields "a", then "..", and returns true, while
    // "a..b" is a single component and passes. The "<=" admits the empty last component of "a/";
    // the step past the end then stops the loop before substr could get a start beyond the text.
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isPathSeparator(name[end]))
            ++end;
        if (name.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool CLocalBrowser::IsInsideUrl(std::string_view url) {
    size_t letters = 0;
    while (letters < url.size() && platform::ascii::isAlpha(url[letters]))
        ++letters;
    if (url.substr(letters, 3) != "://")
        return true;
    return startsWith(url, "http://localhost") || startsWith(url, "file://") ||
           startsWith(url, "res://") || url.find("about:blank") != std::string_view::npos ||
           url.find("javascript:") != std::string_view::npos;
}

bool CLocalBrowser::IsCollectionPage(std::string_view url) {
    constexpr std::string_view kServer = "http://localhost";
    if (!platform::ascii::startsWithIgnoringCase(url, kServer))
        return false;
    const std::string_view rest = url.substr(kServer.size());
    return rest.empty() || rest[0] == '/' || rest[0] == ':' || rest[0] == '?' || rest[0] == '#';
}

// `cancel` is only ever set to true here; for a URL that may load, the caller's value stays as it
// was.
void CLocalBrowser::OnBeforeNavigate2(const std::string& url, const std::string& targetFrame,
                                      const std::string& sourcePage, bool& cancel) {
    LogTexts("OnBeforeNavigate2", url.c_str(), targetFrame.c_str());

    // Commands must be tested before IsInsideUrl: "cmd" is also letters followed by "://", so a
    // plain command link would otherwise be taken for an outside link and handed to the shell.
    if (platform::ascii::startsWithIgnoringCase(url, "cmd://")) {
        if (currentView_)
            currentView_->Stop();
        cancel = true;
        // A page from elsewhere must not start programs or change settings.
        if (!IsCollectionPage(sourcePage)) {
            LogText("Command link ignored, the page is not the collection's:", sourcePage.c_str());
            return;
        }
        ExecuteCommand(url);
        return;
    }
    if (IsInsideUrl(url)) {
        LogLine("PLX -- returning");
        return;
    }
    if (webLinksInBrowser_) {
        cancel = true;
        if (currentView_)
            currentView_->Stop();
        LogText("Launching external link", url.c_str());
        if (environment_.openInShell)
            environment_.openInShell(url);
        // Closing is posted, not done here, because the view is still inside its own browser
        // event.
        if (currentView_)
            currentView_->PostCommand(PlxCommand::CloseDocument);
        return;
    }
    LogText("Internal open of external link", url.c_str());
}

void CLocalBrowser::ExecuteCommand(const std::string& url) {
    DLogScope scope("CLocalBrowser::ExecuteCommand", url.c_str());
    const DString command(systemCodePageToUtf8(url));

    // The message names and "launch/" are tested independently, so one link can store a setting
    // and start a program. The stored 1 silences the prompt in later runs through GetHomePage;
    // clearing the flag silences it in this one.
    if (command.findNoCase(kNoReaderMessage) >= 0) {
        profile_.WriteInt(kOptions, kNoReaderMessage, 1);
        readerTooOld_ = false;
    }
    if (command.findNoCase(kNoBrowserMessage) >= 0) {
        profile_.WriteInt(kOptions, kNoBrowserMessage, 1);
        browserTooOld_ = false;
    }
    if (command.find("launch/") >= 0) {
        LaunchProgram(command);
        return;
    }
    // Reached when nothing is launched. GetHomePage uses up its one-time notices, so it is called
    // only when a view can show the result.
    if (currentView_)
        PostPendingNavigation(GetHomePage(), std::string(), 0);
}

void CLocalBrowser::LaunchProgram(const DString& command) {
    constexpr std::string_view kLaunch = "launch/";
    DString name(command.view().substr(command.find(kLaunch) + kLaunch.size()));
    name.trim();
    // Only programs inside the "cgi-bin" folder may run.
    if (hasParentComponent(name.view())) {
        LogText("Not started, the name leaves cgi-bin:", name.c_str());
        return;
    }
    // "cgi-bin" lies beside the data folder: for /media/cd/coll/data the name "view" becomes
    // /media/cd/coll/cgi-bin/view. The path is put together in UTF-8 and converted only at the
    // end.
    const std::string rootFolder = stripLastComponent(dataFolder_.view());
    const std::string path = utf8ToSystemCodePage(
        setAllSeparators(joinPath(joinPath(rootFolder, "cgi-bin"), name.view()), '/'));
    LogText("Launching", path.c_str());
    if (environment_.launchProgram) {
        if (const int error = environment_.launchProgram(path, programFolder_))
            LogSigned("Launch failed, error", error);
    }
}

// Each flag is cleared before its page is returned, which is what limits a notice to once per run.
// With both versions too old and both pages set, the first call returns the browser page, the
// second the reader page and the third the home page.
std::string CLocalBrowser::GetHomePage() {
    DLogScope scope("GetHomePage");
    if (browserTooOld_ || readerTooOld_) {
        if (profile_.GetInt(kOptions, kNoReaderMessage, 0) != 0) {
            readerTooOld_ = false;
            LogLine("Suppressing new Adobe Reader prompt");
        }
        if (profile_.GetInt(kOptions, kNoBrowserMessage, 0) != 0) {
            browserTooOld_ = false;
            LogLine("Suppressing new IE prompt");
        }
        // A blank page name means there is no notice to show; without this test MakeLocalUrl would
        // turn an empty one into the bare server address.
        if (platform::ascii::isAll(readerPage_, platform::ascii::isCSpace))
            readerTooOld_ = false;
        if (platform::ascii::isAll(browserPage_, platform::ascii::isCSpace))
            browserTooOld_ = false;
        if (browserTooOld_) {
            browserTooOld_ = false;
            LogText("Returning", browserPage_.c_str());
            return MakeLocalUrl(browserPage_);
        }
        if (readerTooOld_) {
            readerTooOld_ = false;
            LogText("Returning", readerPage_.c_str());
            return MakeLocalUrl(readerPage_);
        }
    }
    LogText("returning", homePage_.c_str());
    return MakeLocalUrl(homePage_);
}
