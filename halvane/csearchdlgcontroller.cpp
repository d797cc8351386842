/*
 * Runs a search dialog's work without any window code: it finds the index library, sends a request
 * for a chosen library item, shows and saves the reply, and hands the saved reply to a browser or
 * to the desktop program. open() must come first, since it reads the library and settles the
 * results path and desktop program that the later steps use. search() writes the reply to that
 * path and records in lastSaveError_ whether this worked. The two opening methods start from the
 * saved file, not from a reply in memory, and refuse when the last save failed.
 */
#include "halvane/csearchdlgcontroller.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/dstring.h"
#include "common/shelllaunch.h"
#include "halvane/chttpreadermfc.h"
#include "halvane/csearchrequest.h"
#include "halvane/enginetextconversion.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/privatemodule.h"
#include "platform/process.h"
#include "platform/scopedfd.h"
#include "platform/xdgfolders.h"
#include "xml/textutil.h"

using namespace common;

using xml::DIndexLibraryItem;
using xml::isBlank;

namespace fs = std::filesystem;

namespace {

// The show state the shell is asked for ("shown normally").
constexpr int kShowNormal = 1;

// "<base>/tolvenix/halvane" below an XDG base folder; empty when the folder is unknown.
std::string userFolderIn(platform::XdgBaseFolder which) {
    const std::string base = platform::xdgBaseFolder(which);
    if (base.empty())
        return base;
    // A base of "/" is dropped before joining, so the result begins with one slash and not two.
    return (base == "/" ? std::string() : base) + "/" + CSearchDlgController::kUserFolder;
}

// The folder of a file name, without the final separator.
std::string folderOf(const std::string& file) {
    return fs::path(file).parent_path().string();
}

// Makes `folder` and its missing parents, each with mode 0700, and checks that it is a folder
// itself, not a link put in its place. Returns 0 or an errno value.
int makePrivateFolder(const std::string& folder) {
    // Walks up from the folder until something exists, collecting what is missing, then creates it
    // from the top down. With /home/u/.cache present, "/home/u/.cache/tolvenix/halvane" collects
    // halvane, then tolvenix, and the reversal puts tolvenix first. Folders that already exist
    // keep their mode.
    std::error_code error;
    std::vector<fs::path> missing;
    for (fs::path path(folder); !path.empty(); path = path.parent_path()) {
        // symlink_status does not follow links, so a dangling link counts as existing and ends the
        // walk.
        if (fs::exists(fs::symlink_status(path, error)))
            break;
        missing.push_back(path);
        // The parent of "/" is "/" itself, so an empty path alone would not end this loop.
        if (path == path.parent_path())
            break;
    }
    std::reverse(missing.begin(), missing.end());
    for (const fs::path& path : missing) {
        // create_directory leaves the mode to the umask, hence the explicit 0700 right after it.
        fs::create_directory(path, error);
        if (!error)
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error)
            return error.value();
    }
    const fs::file_status status = fs::symlink_status(folder, error);
    if (error)
        return error.value();
    if (fs::is_symlink(status))
        return ELOOP;
    return fs::is_directory(status) ? 0 : ENOTDIR;
}

}  // namespace

CSearchDlgController::CSearchDlgController(std::string programFolder, ReaderFactory readerFactory)
    : programFolder_(std::move(programFolder)),
      readerFactory_(readerFactory ? std::move(readerFactory) : &CHttpReaderMFC::Create),
      library_(engineTextConversions()) {}

CSearchDlgController::~CSearchDlgController() = default;

// Lists the places in the order open() tries them. The program folder must be first, because
// openErrorText() compares against the front entry. File names are appended to programFolder_
// directly, so it has to end with a separator, as programFolderOf() returns it.
std::vector<std::string> CSearchDlgController::libraryCandidates() const {
    std::vector<std::string> candidates{programFolder_ + kLibraryFileName};
    const std::string user = userFolderIn(platform::XdgBaseFolder::kConfig);
    if (!user.empty())
        candidates.push_back(user + "/" + kLibraryFileName);
    candidates.push_back((fs::path(programFolder_ + kInstalledLibraryFolder) / kLibraryFileName)
                             .lexically_normal()
                             .string());
    return candidates;
}

// Returns what reading the library gave, or -1 when no candidate is a regular file. The results
// path and the desktop program are worked out in either case.
int CSearchDlgController::open() {
    libraryPath_.clear();
    int result = -1;
    for (const std::string& candidate : libraryCandidates()) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            // The first library found is the one: a damaged one is reported, not passed over.
            libraryPath_ = candidate;
            result = library_.read(candidate);
            break;
        }
    }
    resultsPath_ = chooseResultsPath();
    desktopProgram_ = findDesktopProgram();
    return result;
}

// Meant for after open() has failed. libraryPath_ tells the cases apart: set means a file was
// found but not read, empty means none was found and the other folders searched are listed.
std::string CSearchDlgController::openErrorText() const {
    const std::vector<std::string> candidates = libraryCandidates();
    if (libraryPath_ == candidates.front())
        return kMissingLibraryText;
    if (!libraryPath_.empty())
        return "The index library " + libraryPath_ + " cannot be read.";
    std::string text = std::string(kMissingLibraryText) + ", nor in:";
    for (size_t i = 1; i < candidates.size(); ++i)
        text += "\n" + folderOf(candidates[i]);
    return text;
}

// The program folder is used when it lies under no installed prefix and can be written to;
// otherwise the user's cache folder is. An empty result means there is nowhere to save.
// resultsInCache_ tells saveReply() whether it has to make the folder first.
std::string CSearchDlgController::chooseResultsPath() {
    resultsInCache_ = false;
    if (platform::installedPrefixOf(programFolder_).empty() &&
        platform::isWritableFolder(programFolder_)) {
        return programFolder_ + kResultsFileName;
    }
    const std::string cache = userFolderIn(platform::XdgBaseFolder::kCache);
    if (cache.empty())
        return cache;
    resultsInCache_ = true;
    return cache + "/" + kResultsFileName;
}

// A copy beside this program wins over one found by name alone. An empty result makes
// openInTolvenix() fail.
std::string CSearchDlgController::findDesktopProgram() const {
    std::string path;
    if (platform::findProgramOnPath(programFolder_ + kDesktopProgramName, path) == 0 ||
        platform::findProgramOnPath(kDesktopProgramName, path) == 0) {
        return path;
    }
    return std::string();
}

// Names keep the library's order, so an index into this list is the selection search() expects.
std::vector<std::string> CSearchDlgController::itemNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < library_.count(); ++i)
        names.push_back(throughCodePage(engineUtf16ToUtf8(library_.item(i)->name)));
    return names;
}

// Returns 0 or an error number that search() turns into text with strerror. The cache folder is
// made here, at the first save, so merely opening the dialog creates nothing.
int CSearchDlgController::saveReply(const std::string& reply) const {
    if (resultsPath_.empty())
        return ENOENT;
    if (resultsInCache_) {
        if (int error = makePrivateFolder(folderOf(resultsPath_)))
            return error;
    }
    return platform::replaceFileAtomically(resultsPath_, reply);
}

CSearchDlgController::SearchOutcome CSearchDlgController::search(int selection,
                                                                 std::string_view requestText) {
    SearchOutcome outcome;
    const DIndexLibraryItem* item = library_.item(selection);
    if (item == nullptr) {
        outcome.noSelection = true;
        return outcome;
    }
    CSearchRequest request(readerFactory_());
    // The request makes a round trip through the code page, so what is sent holds just what that
    // code page can express.
    request.setRequest(platform::codePageToUtf8(platform::utf8ToCodePage(requestText)));
    request.setItem(*item);
    request.setSearchFlags(CSearchRequest::kHalvaneSearchFlags);
    request.send();
    const std::string& reply = request.reply();
    // A blank reply counts as a failed fetch. The text then carries the reader's code, for example
    // "Server returned: -1005" when no connection was made, and 0 if there is no reader. Nothing
    // is saved, so the results file of an earlier search stays as it was.
    if (isBlank(reply)) {
        const CHttpReader* reader = request.reader();
        const int errorCode = reader != nullptr ? reader->ErrorCode() : 0;
        outcome.resultText = "Server returned: " + std::to_string(errorCode) + "\r\n";
        if (reader != nullptr && !isBlank(reader->ErrorText()))
            outcome.resultText += throughCodePage(reader->ErrorText());
        return outcome;
    }
    // The shown text passes through the code page, while the file receives the reply's bytes
    // unchanged.
    outcome.resultText = throughCodePage(reply);
    const int error = saveReply(reply);
    outcome.saved = error == 0;
    // Tested apart from the error number, since there is no path to name in the message.
    if (resultsPath_.empty()) {
        outcome.saveErrorText =
            "The results could not be saved: no home folder is known to keep them in";
    } else if (error != 0) {
        outcome.saveErrorText =
            "The results could not be saved to " + resultsPath_ + ": " + std::strerror(error);
    }
    // Empty after a successful save, which lets the opening methods work again.
    lastSaveError_ = outcome.saveErrorText;
    return outcome;
}

int CSearchDlgController::openInBrowser(std::string& errorText) const {
    errorText.clear();
    // After a failed save the file may still hold an older search's results, which must not be
    // shown as the current ones.
    if (!lastSaveError_.empty()) {
        errorText = lastSaveError_;
        return -1;
    }
    std::error_code error;
    // The desktop's opener is started detached and reports nothing back, so a missing file is
    // refused here, as a shell that opens files itself would refuse it.
    if (resultsPath_.empty() || !fs::exists(resultsPath_, error)) {
        // exists() sets the error only when it could not find out; a file that is plainly absent
        // leaves it clear, so ENOENT supplies the text.
        errorText = std::strerror(error ? error.value() : ENOENT);
        return -1;
    }
    if (ShellLaunch2(resultsPath_.c_str(), kShowNormal) != 0) {
        errorText = std::strerror(errno);
        return -1;
    }
    return 0;
}

// Builds a folder beside the results file with the reply as a single index.html. `folder` is
// filled in only on success and is empty after any failure.
int CSearchDlgController::writeResultsCollection(std::string& folder) const {
    folder.clear();
    std::string reply;
    if (resultsPath_.empty() || !lastSaveError_.empty() ||
        platform::readWholeFile(resultsPath_, reply) != 0)
        return -1;
    const std::string collection = folderOf(resultsPath_) + "/" + kResultsCollectionName;
    // An existing folder is accepted, so a repeated call just replaces the page in it.
    if (makePrivateFolder(collection) != 0)
        return -1;
    common::DString page(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Halvane results</title>"
        "</head>\n<body><div style=\"font-family: monospace; white-space: pre-wrap\">");
    // Escaping makes markup in the reply appear as text; the pre-wrap style above keeps its line
    // breaks.
    page.appendHtmlEscaped(reply);
    page.append("</div></body></html>\n");
    if (platform::replaceFileAtomically(collection + "/index.html", page.view()) != 0)
        return -1;
    folder = collection;
    return 0;
}

int CSearchDlgController::openInTolvenix() {
    if (desktopProgram_.empty())
        return -1;
    std::string collection;
    if (writeResultsCollection(collection) != 0)
        return -1;
    // Programs started before that have ended are reaped now.
    std::erase_if(started_, [](const std::unique_ptr<platform::Process>& process) {
        int exitCode = 0;
        return process->tryWait(exitCode);
    });
    platform::ProcessOptions options;
    options.program = desktopProgram_;
    options.arguments = {"/o", collection};
    options.workingFolder = programFolder_;
    // Its own process group: a signal meant for halvane's (Ctrl+C in its terminal) leaves the
    // desktop program running.
    options.ownProcessGroup = true;
    options.defaultSignals = true;
    auto process = std::make_unique<platform::Process>();
    if (process->start(options) != platform::ProcessStatus::kOk)
        return -1;
    // The object is kept so that a later call can reap the process once it has ended.
    started_.push_back(std::move(process));
    return 0;
}

// Keeps the final separator, which the path joins in this class depend on: "/opt/x/halvane" gives
// "/opt/x/". A name without any separator gives "/".
std::string CSearchDlgController::programFolderOf(std::string_view programFile) {
    const size_t separator = programFile.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return "/";
    return std::string(programFile.substr(0, separator + 1));
}

// Takes and returns UTF-8; the detour limits the text to what the code page can hold.
std::string CSearchDlgController::throughCodePage(std::string_view utf8) {
    return platform::codePageToUtf8(platform::utf8ToCodePage(utf8));
}
