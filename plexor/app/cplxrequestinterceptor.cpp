/*
 * Decides for each web engine request whether it passes, is blocked, or goes to the server with
 * the secret header. SetServer splits the address into the host and port that the URL tests and
 * conversions use; a port of 0 makes IsActive false and turns the conversions into pass-throughs.
 * interceptRequest classifies the URL first, then checks who started the request, and only then
 * adds the header.
 */
#include "plexor/app/cplxrequestinterceptor.h"

#include "plexor/app/cplxerrorpagescheme.h"
#include "plxprot/plxprot.h"

CPlxRequestInterceptor::CPlxRequestInterceptor(const QString& serverAddress,
                                               const QByteArray& secret, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent) {
    SetServer(serverAddress, secret);
}

void CPlxRequestInterceptor::SetServer(const QString& serverAddress, const QByteArray& secret) {
    secret_ = secret;
    serverHost_.clear();
    port_ = 0;
    const qsizetype colon = serverAddress.lastIndexOf(':');
    if (colon > 0) {
        bool ok = false;
        const int port = serverAddress.mid(colon + 1).toInt(&ok);
        if (ok && port > 0 && port < 65536) {
            serverHost_ = serverAddress.left(colon);
            port_ = port;
        }
    }
}

bool CPlxRequestInterceptor::IsLocalhostUrl(const QUrl& url) {
    // QUrl gives port -1 when the URL names none, and keeps scheme and host in lower case, so
    // plain comparisons are enough.
    return url.scheme() == QLatin1String("http") && url.host() == QLatin1String("localhost") &&
           (url.port() == -1 || url.port() == 80);
}

bool CPlxRequestInterceptor::IsServerUrl(const QUrl& url) const {
    return IsActive() && url.scheme() == QLatin1String("http") && url.host() == serverHost_ &&
           url.port() == port_;
}

QUrl CPlxRequestInterceptor::ToServerUrl(const QUrl& url) const {
    if (!IsActive() || !IsLocalhostUrl(url))
        return url;
    QUrl server(url);
    server.setHost(serverHost_);
    server.setPort(port_);
    return server;
}

QUrl CPlxRequestInterceptor::ToLocalUrl(const QUrl& url) const {
    if (!IsServerUrl(url))
        return url;
    QUrl local(url);
    local.setHost(QStringLiteral("localhost"));
    local.setPort(-1);
    return local;
}

QString CPlxRequestInterceptor::ToLocalText(const QString& text) const {
    if (!IsActive())
        return text;
    QString local(text);
    local.replace(serverHost_ + QLatin1Char(':') + QString::number(port_),
                  QStringLiteral("localhost"));
    return local;
}

bool CPlxRequestInterceptor::IsTrustedInitiator(const QUrl& initiator) const {
    // An empty initiator is the application itself (a typed or programmatic navigation).
    // The error page of a frame comes through its own scheme.
    if (initiator.isEmpty() || initiator.scheme() == QLatin1String("file") ||
        CPlxErrorPageScheme::IsSchemeUrl(initiator))
        return true;
    return IsLocalhostUrl(initiator) || IsServerUrl(initiator);
}

void CPlxRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    const QUrl url = info.requestUrl();
    if (!IsActive()) {
        if (IsLocalhostUrl(url))
            info.block(true);
        return;
    }
    const bool local = IsLocalhostUrl(url);
    if (!local && !IsServerUrl(url))
        return;
    const bool topLevelNavigation =
        info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame;
    // An image or script requested by an outside page stops here, before the secret is attached.
    if (!topLevelNavigation && !IsTrustedInitiator(info.initiator())) {
        info.block(true);
        return;
    }
    // A URL already on the server's address needs the header too, but no redirect.
    info.setHttpHeader(PLX_SECRET_HEADER, secret_);
    if (local)
        info.redirect(ToServerUrl(url));
}
