// CPlxRequestInterceptor: sends the web engine's requests for http://localhost to the local
// collection server.
//
// Installed on the program's web engine profile. The server listens on 127.0.0.1 at a port
// chosen at start-up and answers only requests that carry the per-run secret header, so every
// request for the collection is redirected to the server's address and given that header:
//   http://localhost/a/b.html?x=1   => http://127.0.0.1:PORT/a/b.html?x=1
//   http://localhost:80/            => http://127.0.0.1:PORT/
//   http://localhost:8080/, https://localhost/, http://LOCALHOST.example/  => left alone
// After such a redirect the web engine reports the server's address for the page, so the view
// turns it back (ToLocalUrl) before the logic or the user sees a URL.
//
// Without a server (no collection is open, or it could not start) requests for
// http://localhost are blocked: nothing else on this machine may answer in the collection's
// place.
//
// Only the collection, the application itself, local files and the error pages of frames
// (CPlxErrorPageScheme) may reach the server: a request
// for it started by an outside page is blocked, except a top-level navigation (the user
// following a link into the collection).
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class CPlxRequestInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    // `serverAddress` is "127.0.0.1:PORT" as the server reported it; `secret` the value of the
    // secret header. An address without a port means no server runs.
    CPlxRequestInterceptor(const QString& serverAddress, const QByteArray& secret,
                           QObject* parent = nullptr);

    // The server moved (another collection was opened): its new address and secret.
    void SetServer(const QString& serverAddress, const QByteArray& secret);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

    // True for http://localhost[:80]/...
    static bool IsLocalhostUrl(const QUrl& url);
    // True for a URL on the server's own address.
    bool IsServerUrl(const QUrl& url) const;
    // The server's URL for a localhost URL; any other URL unchanged.
    QUrl ToServerUrl(const QUrl& url) const;
    // The localhost URL for a URL on the server's address; any other URL unchanged.
    QUrl ToLocalUrl(const QUrl& url) const;
    // A text in which the server's address is put back as "localhost" (page titles, which the
    // web engine makes from the URL when a page has none):
    //   "127.0.0.1:40123/a.html" => "localhost/a.html"
    QString ToLocalText(const QString& text) const;

    bool IsActive() const { return port_ > 0; }

private:
    // True when a request for the server from `initiator` may carry the secret.
    bool IsTrustedInitiator(const QUrl& initiator) const;

    QString serverHost_;
    int port_ = 0;
    QByteArray secret_;
};
