/*
 * Answers the web engine's requests for a custom scheme with HTML taken from a callback or from
 * disk. requestStarted first compares the address with the in-memory one and, on a match, asks the
 * callback; any other address is treated as a file path, which must pass IsErrorPagePath before it
 * is read. Both branches end with the job replied to or failed as not found. ToSchemeUrl and
 * ToFileUrl translate addresses between this scheme and file URLs.
 */
#include "plexor/app/cplxerrorpagescheme.h"

#include <QBuffer>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <string>
#include <utility>

#include "common/dstring.h"
#include "common/wholefile.h"
#include "platform/tempfolder.h"
#include "plexor/clocalbrowser.h"

namespace {

constexpr const char* kPagePrefix = "Tolvenix_ErrorPage";
constexpr const char* kPageSuffix = ".html";
// Far above any error page a template gives.
constexpr int64_t kLargestPage = 16 * 1024 * 1024;

// True for an error page file name directly inside the user's temporary folder.
bool IsErrorPagePath(const QString& path) {
    std::string folder;
    // Without a known temporary folder there is nothing to compare with, so no path is accepted.
    if (platform::userTempFolder(folder) != 0)
        return false;
    const QFileInfo file(path);
    return file.fileName().startsWith(QLatin1String(kPagePrefix)) &&
           file.fileName().endsWith(QLatin1String(kPageSuffix)) &&
           file.absolutePath() == QString::fromLocal8Bit(folder) &&
           !path.contains(QLatin1String("/../"));
}

// True for the address of the page the browser keeps in memory.
bool IsPageInMemoryUrl(const QUrl& url) {
    // Query and fragment are dropped first, so the address still matches with, say, #top added.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) ==
           QUrl(QString::fromLatin1(CLocalBrowser::kErrorPageInMemoryUrl));
}

}  // namespace

CPlxErrorPageScheme::CPlxErrorPageScheme(PageInMemory pageInMemory, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), pageInMemory_(std::move(pageInMemory)) {}

void CPlxErrorPageScheme::Register() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

bool CPlxErrorPageScheme::IsSchemeUrl(const QUrl& url) {
    return url.scheme() == QLatin1String(kScheme);
}

QUrl CPlxErrorPageScheme::ToSchemeUrl(const QUrl& fileUrl) {
    if (!fileUrl.isLocalFile())
        return fileUrl;
    QUrl url;
    url.setScheme(QLatin1String(kScheme));
    url.setPath(fileUrl.toLocalFile());
    return url;
}

QUrl CPlxErrorPageScheme::ToFileUrl(const QUrl& url) {
    return IsSchemeUrl(url) && !IsPageInMemoryUrl(url) ? QUrl::fromLocalFile(url.path()) : url;
}

void CPlxErrorPageScheme::requestStarted(QWebEngineUrlRequestJob* job) {
    if (IsPageInMemoryUrl(job->requestUrl())) {
        // Calling an unset std::function would throw, so a missing callback counts as an empty
        // page and fails below.
        const std::string page = pageInMemory_ ? pageInMemory_() : std::string();
        if (job->requestMethod() != "GET" || page.empty()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The engine reads the buffer after this method returns, so the job owns it as parent;
        // setData copies the bytes, since page is a local.
        auto* body = new QBuffer(job);
        body->setData(page.data(), static_cast<qsizetype>(page.size()));
        body->open(QIODevice::ReadOnly);
        job->reply("text/html", body);
        return;
    }
    const QString path = job->requestUrl().path(QUrl::FullyDecoded);
    common::DString page;
    // The method and path tests come first, so readWholeFile runs only for an accepted path.
    if (job->requestMethod() != "GET" || !IsErrorPagePath(path) ||
        common::readWholeFile(page, path.toLocal8Bit().toStdString(), kLargestPage) != 0) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(page.view().data(), static_cast<qsizetype>(page.view().size()));
    body->open(QIODevice::ReadOnly);
    job->reply("text/html", body);
}
