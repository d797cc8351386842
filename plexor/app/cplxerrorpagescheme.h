// CPlxErrorPageScheme: the collection's error pages, written to the user's temporary folder,
// shown inside a frame.
//
// A page of the collection comes from the local server over http, and the web engine does not
// let an http page load a file:// page into one of its frames. So a frame's error page is
// loaded through the scheme "plxfile" instead, which serves only the error page files of the
// temporary folder:
//   file:///tmp/x/Tolvenix_ErrorPage.html   <=>  plxfile:///tmp/x/Tolvenix_ErrorPage.html
// Any other file, and a path outside the temporary folder, is not found. The logic sees the
// file URL (ToFileUrl), so that the page counts as one of the collection's.
//
// When the browser could write no page file (there is no private temporary folder), it keeps
// the page in memory, and the scheme serves that at CLocalBrowser::kErrorPageInMemoryUrl
// ("plxfile:Tolvenix_ErrorPage.html"), which names no file and stays as it is for the logic.
//
// The scheme must be registered before the Qt application exists (Register, from
// CplxApp::PrepareWebEngine), and its handler installed on the program's web engine profile.
#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <string>

class CPlxErrorPageScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* kScheme = "plxfile";

    // The page the browser keeps in memory; empty when there is none.
    using PageInMemory = std::function<std::string()>;

    CPlxErrorPageScheme(PageInMemory pageInMemory, QObject* parent);

    static void Register();

    // The scheme's URL of a file URL; the file URL of one of the scheme's. Other URLs unchanged.
    static QUrl ToSchemeUrl(const QUrl& fileUrl);
    static QUrl ToFileUrl(const QUrl& url);
    static bool IsSchemeUrl(const QUrl& url);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    PageInMemory pageInMemory_;
};
