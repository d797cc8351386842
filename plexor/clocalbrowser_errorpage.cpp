// CLocalBrowser: error pages for failed navigations.
#include <ctime>
#include <utility>

#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"
#include "common/paths.h"
#include "common/temporaryfiles.h"
#include "common/textencoding.h"
#include "common/wholefile.h"
#include "platform/asciitext.h"
#include "plexor/clocalbrowser.h"
#include "plexor/errorpagetext.h"

using namespace common;

namespace {

constexpr const char* kPageBaseName = "Tolvenix_ErrorPage";
constexpr const char* kPageExtension = "html";
// Fresh unique names tried when the fixed page file cannot be written.
constexpr uint32_t kUniqueNameAttempts = 8;

// The file name of a unique page file, "Tolvenix_ErrorPage_ 1a2<clock>.html": the unique
// temporary name of the base name with the extension ".html". Each attempt counts the clock
// on by one, so retries never repeat a name.
std::string uniquePageName(uint32_t attempt) {
    std::string path = uniqueTemporaryPath(kPageBaseName, static_cast<uint32_t>(std::time(nullptr)),
                                           static_cast<uint32_t>(std::clock()) + attempt);
    if (path.empty())
        return path;
    setExtension(path, kPageExtension);
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

void CLocalBrowser::OnNavigateError(const std::string& url, const std::string& frame,
                                    uint32_t statusCode, bool& cancel) {
    DLogScope scope("OnNavigateError", url.c_str());
    LogUnsigned("Error code", statusCode);

    // A document opened with an "#xml=" fragment that the server cannot resolve is loaded
    // again without it. The new navigation is left pending like every other one, so it starts
    // from the view's event loop rather than inside this event.
    const size_t fragment = url.find("#xml=");
    if (fragment != std::string::npos && fragment > 0) {
        LogLine("Fixing XML path");
        const std::string repaired = url.substr(0, fragment);
        cancel = true;
        LogText("Redirecting to: ", repaired.c_str());
        PostPendingNavigation(repaired, frame, 0);
        return;
    }

    DString page;
    if (!BuildErrorPage(url, statusCode, page))
        return;
    std::string pageAddress = WriteErrorPageFile(page);
    if (pageAddress.empty()) {
        LogLine("Error page kept in memory");
        errorPageInMemory_ = page.toStdString();
        pageAddress = kErrorPageInMemoryUrl;
    } else {
        errorPageInMemory_.clear();
    }
    if (currentView_) {
        cancel = true;
        PostPendingNavigation(pageAddress, frame, IPlxView::kNavigateNoHistory);
    }
}

bool CLocalBrowser::BuildErrorPage(const std::string& url, uint32_t statusCode, DString& page) {
    // An error page that fails itself leaves the browser's own page, so failures cannot loop.
    if (platform::ascii::isAll(errorPage_, platform::ascii::isCSpace) ||
        url.find(kPageBaseName) != std::string::npos)
        return false;

    const std::string baseHref = systemCodePageToUtf8(MakeLocalUrl(errorPage_));
    const std::string templatePath =
        setAllSeparators(joinPath(dataFolder_.view(), errorPage_), '/');
    DString pageTemplate;
    if (readWholeFile(pageTemplate, templatePath) != 0 ||
        platform::ascii::isAll(pageTemplate.view(), platform::ascii::isCSpace))
        return false;

    const std::string codeText = ErrorCodeText(statusCode);
    const char* message = ErrorCodeMessage(statusCode);
    LogLine(message ? message : "");

    DString escapedUrl;
    escapedUrl.appendHtmlEscaped(systemCodePageToUtf8(url));

    page = std::move(pageTemplate);
    page.replaceTokenNoCase("%%URL%%", escapedUrl.view());
    page.replaceTokenNoCase("%%CODE%%", codeText);
    page.replaceTokenNoCase("%%BASEHREF%%", baseHref);
    return true;
}

std::string CLocalBrowser::WriteErrorPageFile(const DString& page) {
    std::string path;
    const std::string fixedName = std::string(kPageBaseName) + "." + kPageExtension;
    const int error = writeTemporaryFile(fixedName, page.view(), false, path);
    if (error == 0)
        return path;
    if (path.empty()) {
        LogText("No error page file:", noTemporaryFolderText(error).c_str());
        return std::string();
    }
    LogText("Unable to write", path.c_str());
    // A unique name is always a new file; one that exists already is never reused.
    for (uint32_t attempt = 0; attempt < kUniqueNameAttempts; ++attempt) {
        const std::string name = uniquePageName(attempt);
        if (!name.empty() && writeTemporaryFile(name, page.view(), true, path) == 0)
            return path;
    }
    return std::string();
}
