#include "halvane/csearchdlgcontroller.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/dprocessrunner.h"
#include "common/shelllaunch.h"
#include "halvane/chttpreadermfc.h"
#include "halvane/csearchrequest.h"
#include "halvane/enginetextconversion.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "xml/textutil.h"

using namespace common;

using xml::DIndexLibraryItem;
using xml::isBlank;

namespace {

// The show state the shell is asked for ("shown normally").
constexpr int kShowNormal = 1;

// `text` as one word of a POSIX command line: in single quotes, a quote inside as '\''.
std::string quotedWord(std::string_view text) {
    std::string word = "'";
    for (char c : text) {
        if (c == '\'')
            word += "'\\''";
        else
            word += c;
    }
    return word + "'";
}

}  // namespace

CSearchDlgController::CSearchDlgController(std::string programFolder, ReaderFactory readerFactory)
    : programFolder_(std::move(programFolder)),
      readerFactory_(readerFactory ? std::move(readerFactory) : &CHttpReaderMFC::Create),
      library_(engineTextConversions()) {}

int CSearchDlgController::open() {
    const int result = library_.read(programFolder_ + kLibraryFileName);
    resultsPath_ = programFolder_ + kResultsFileName;
    return result;
}

std::vector<std::string> CSearchDlgController::itemNames() const {
    std::vector<std::string> names;
    for (int i = 0; i < library_.count(); ++i)
        names.push_back(throughCodePage(engineUtf16ToUtf8(library_.item(i)->name)));
    return names;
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
    request.setRequest(platform::codePageToUtf8(platform::utf8ToCodePage(requestText)));
    request.setItem(*item);
    request.setSearchFlags(CSearchRequest::kHalvaneSearchFlags);
    request.send();
    const std::string& reply = request.reply();
    if (isBlank(reply)) {
        const CHttpReader* reader = request.reader();
        const int errorCode = reader != nullptr ? reader->ErrorCode() : 0;
        outcome.resultText = "Server returned: " + std::to_string(errorCode) + "\r\n";
        if (reader != nullptr && !isBlank(reader->ErrorText()))
            outcome.resultText += throughCodePage(reader->ErrorText());
        return outcome;
    }
    outcome.resultText = throughCodePage(reply);
    const int error = platform::writeWholeFile(resultsPath_, reply);
    outcome.saved = error == 0;
    if (error != 0) {
        outcome.saveErrorText =
            "The results could not be saved to " + resultsPath_ + ": " + std::strerror(error);
    }
    lastSaveError_ = outcome.saveErrorText;
    return outcome;
}

int CSearchDlgController::openInBrowser(std::string& errorText) const {
    errorText.clear();
    if (!lastSaveError_.empty()) {
        errorText = lastSaveError_;
        return -1;
    }
    std::error_code error;
    // The desktop's opener is started detached and reports nothing back, so a missing file is
    // refused here, as a shell that opens files itself would refuse it.
    if (!std::filesystem::exists(resultsPath_, error)) {
        errorText = std::strerror(error ? error.value() : ENOENT);
        return -1;
    }
    if (ShellLaunch2(resultsPath_.c_str(), kShowNormal) != 0) {
        errorText = std::strerror(errno);
        return -1;
    }
    return 0;
}

int CSearchDlgController::openInTolvenix() const {
    DProcessRunner runner(programFolder_ + kDesktopProgramName, "/o " + quotedWord(resultsPath_));
    runner.setWorkingFolder(programFolder_);
    return runner.run(false);
}

std::string CSearchDlgController::programFolderOf(std::string_view programFile) {
    const size_t separator = programFile.find_last_of("/\\");
    if (separator == std::string_view::npos)
        return "/";
    return std::string(programFile.substr(0, separator + 1));
}

std::string CSearchDlgController::throughCodePage(std::string_view utf8) {
    return platform::codePageToUtf8(platform::utf8ToCodePage(utf8));
}
