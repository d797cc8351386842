#include "plexor/app/cplxview.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"
#include "plexor/app/cchildframe.h"
#include "plexor/app/cplxcommandevent.h"
#include "plexor/app/cplxdoc.h"
#include "plexor/app/cplxerrorpagescheme.h"
#include "plexor/app/cplxpage.h"
#include "plexor/app/cplxprinter.h"
#include "plexor/app/cplxrequestinterceptor.h"
#include "plexor/app/cplxserverstatuses.h"
#include "plexor/app/qtentryguard.h"
#include "plexor/browserstatuscode.h"
#include "plexor/clocalbrowser.h"

using namespace common;

namespace {

// Marks the time a web engine callback runs.
class CallbackScope {
public:
    explicit CallbackScope(int& depth) : depth_(depth) { ++depth_; }
    ~CallbackScope() { --depth_; }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

private:
    int& depth_;
};

constexpr int kFirstHttpError = 400;

// Runs in the isolated world of each frame of the local server (ORIGIN): a left click on a
// "cmd://" link, when the page's own handlers let it go ahead, becomes a navigation to
// "cmd:///TOKEN/" + the rest of the link as the page wrote it.
constexpr const char* kCommandLinkScript = R"(
(function () {
    if (location.origin !== '%ORIGIN%') return;
    window.addEventListener('click', function (event) {
        if (event.defaultPrevented || event.button !== 0) return;
        for (let node = event.target; node; node = node.parentNode) {
            if (node.nodeType !== 1 || node.localName !== 'a' || !node.hasAttribute('href'))
                continue;
            const href = node.getAttribute('href').trim();
            if (!/^cmd:\/\//i.test(href)) return;
            event.preventDefault();
            location.href = 'cmd:///%TOKEN%/' + href.substring(6);
            return;
        }
    }, false);
})();
)";

// The frame reports run in the isolated world of every frame below the top one (the whole
// view's failures are seen by loadingChanged) and tell the view through a console message that
// starts with the view's secret, which pages cannot read:
//   a frame that shows the web engine's own error page: ["error", frame name, the failure's
//   name ("ERR_CONNECTION_REFUSED"), the page's text, which names the failed host];
//   a frame that shows a page of the local server (ORIGIN): ["page", frame name, its URL].
// Each script has a name of its own: the web engine gives it as the source of its messages.
constexpr const char* kFrameErrorScriptName = "plexor-frame-errors";
constexpr const char* kFramePageScriptName = "plexor-frame-pages";
constexpr const char* kFrameErrorScript = R"(
(function () {
    if (location.protocol !== 'chrome-error:' || window === window.top) return;
    const code = document.querySelector('.error-code');
    console.log('%TOKEN% ' + JSON.stringify(['error', window.name,
                                             code ? code.textContent.trim() : '',
                                             document.body ? document.body.textContent : '']));
})();
)";
constexpr const char* kFramePageScript = R"(
(function () {
    if (location.origin !== '%ORIGIN%' || window === window.top) return;
    console.log('%TOKEN% ' + JSON.stringify(['page', window.name, location.href]));
})();
)";

// Run in the view's top frame with [NAME, URL]: loads URL into the frame called NAME, looked
// for through the whole frame tree (a frame's name can be read even across origins by asking
// its parent for it); false when no frame has that name. The page takes the place of the
// frame's current entry in the history, which is the failed page it stands in for.
constexpr const char* kNavigateFrameScript = R"(
(function (args) {
    const name = args[0], url = args[1];
    function find(w) {
        let frame = null;
        try { frame = w[name]; } catch (e) {}
        if (frame && frame !== w && frame.parent === w) return frame;
        for (let i = 0; i < w.frames.length; ++i) {
            const found = find(w.frames[i]);
            if (found) return found;
        }
        return null;
    }
    const frame = find(window);
    if (!frame) return false;
    frame.location.replace(url);
    return true;
})(%ARGS%)
)";

// Frame navigations remembered for a frame's error page, which does not show its URL.
constexpr qsizetype kRememberedFrameNavigations = 32;

// The page's own action for an edit command.
std::optional<QWebEnginePage::WebAction> EditAction(PlxCommand command) {
    switch (command) {
        case PlxCommand::EditUndo:
            return QWebEnginePage::Undo;
        case PlxCommand::EditRedo:
            return QWebEnginePage::Redo;
        case PlxCommand::EditCut:
            return QWebEnginePage::Cut;
        case PlxCommand::EditCopy:
            return QWebEnginePage::Copy;
        case PlxCommand::EditPaste:
            return QWebEnginePage::Paste;
        case PlxCommand::EditSelectAll:
            return QWebEnginePage::SelectAll;
        default:
            return std::nullopt;
    }
}

constexpr PlxCommand kEditCommands[] = {PlxCommand::EditUndo,  PlxCommand::EditRedo,
                                        PlxCommand::EditCut,   PlxCommand::EditCopy,
                                        PlxCommand::EditPaste, PlxCommand::EditSelectAll};

QString RandomToken() {
    const quint64 random[2] = {QRandomGenerator::system()->generate64(),
                               QRandomGenerator::system()->generate64()};
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex());
}

}  // namespace

CPlxView::CPlxView(const Services& services, QWidget* parent)
    : QWebEngineView(parent), services_(services) {
    setObjectName(QStringLiteral("PlxView"));
    page_ = new CPlxPage(services_.profile, this);
    setPage(page_);
    connect(page_, &QWebEnginePage::loadingChanged, this, &CPlxView::handleLoadingChanged);
    connect(page_, &QWebEnginePage::titleChanged, this, &CPlxView::handleTitleChanged);
    // The page keeps its edit actions on or off as its focus and selection allow; the main
    // frame's Edit menu follows them.
    for (PlxCommand command : kEditCommands) {
        connect(page_->action(*EditAction(command)), &QAction::changed, this,
                &CPlxView::commandStatesChanged);
    }
    scriptToken_ = RandomToken();
    InstallCommandLinkScript();
    InstallFrameReportScripts();
    controller_ =
        std::make_unique<CPlxViewController>(*this, *services_.browser, services_.counter);
}

CPlxView::~CPlxView() {
    // The page outlives this object's own members; nothing it reports may reach them now.
    disconnect(page_, nullptr, this, nullptr);
    for (PlxCommand command : kEditCommands)
        disconnect(page_->action(*EditAction(command)), nullptr, this, nullptr);
    page_->DetachView();
    controller_.reset();
}

void CPlxView::OnInitialUpdate() {
    controller_->OnInitialUpdate();
}

bool CPlxView::OnCommand(PlxCommand command) {
    if (controller_->OnCommand(command))
        return true;
    if (const std::optional<QWebEnginePage::WebAction> action = EditAction(command)) {
        page_->triggerAction(*action);
        return true;
    }
    if (command == PlxCommand::CloseDocument) {
        CloseDocument();
        return true;
    }
    return false;
}

std::optional<bool> CPlxView::CommandEnabled(PlxCommand command) const {
    const std::optional<QWebEnginePage::WebAction> action = EditAction(command);
    if (!action)
        return std::nullopt;
    return page_->action(*action)->isEnabled();
}

void CPlxView::SetDocument(CplxDoc* document) {
    document_ = document;
}

CplxDoc* CPlxView::Document() const {
    return document_;
}

QUrl CPlxView::LocalUrl() const {
    return ToLocalUrl(url());
}

// --- IPlxView ---

void CPlxView::Stop() {
    // Stopping inside the web engine's own question about a navigation would re-enter it.
    if (inBrowserCallback_ > 0) {
        QMetaObject::invokeMethod(
            this, [this] { page_->triggerAction(QWebEnginePage::Stop); }, Qt::QueuedConnection);
        return;
    }
    page_->triggerAction(QWebEnginePage::Stop);
}

void CPlxView::Navigate(const std::string& url, uint32_t flags, const std::string& targetFrame) {
    const QUrl target = FromLogicText(url);
    if (flags & kNavigateNoHistory)
        noHistoryUrls_.insert(target);
    if (!targetFrame.empty()) {
        NavigateFrame(target, QString::fromLocal8Bit(targetFrame));
        return;
    }
    if (inBrowserCallback_ > 0) {
        QMetaObject::invokeMethod(
            this, [this, target] { load(target); }, Qt::QueuedConnection);
        return;
    }
    load(target);
}

void CPlxView::NavigateFrame(const QUrl& target, const QString& frameName) {
    // An http page may not load a file into a frame; the error page comes through its scheme.
    const QUrl frameUrl = CPlxErrorPageScheme::ToSchemeUrl(target);
    const QByteArray args =
        QJsonDocument(QJsonArray{frameName, frameUrl.toString(QUrl::FullyEncoded)})
            .toJson(QJsonDocument::Compact);
    const QString script =
        QString::fromLatin1(kNavigateFrameScript).replace(QStringLiteral("%ARGS%"), args);
    QPointer<CPlxView> self(this);
    page_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                         [self, target, frameName](const QVariant& found) {
                             if (!self || found.toBool())
                                 return;
                             // As a browser does with a target that names no frame.
                             LogText("Target frame not found, navigating the view:",
                                     frameName.toLocal8Bit().constData());
                             self->load(target);
                         });
}

void CPlxView::PostCommand(PlxCommand command) {
    QCoreApplication::postEvent(this, new CPlxCommandEvent(command));
}

void CPlxView::GoBack() {
    StepHistory(-1);
}

void CPlxView::GoForward() {
    StepHistory(+1);
}

void CPlxView::Refresh() {
    page_->triggerAction(QWebEnginePage::Reload);
}

void CPlxView::SetZoomLevel(int level) {
    if (level < 0 || level > 4)
        return;
    setZoomFactor(kZoomFactors[level]);
}

void CPlxView::Print() {
    if (services_.printer)
        services_.printer->Print(this);
}

void CPlxView::SetDocumentTitle(const std::string& title) {
    const QString text = QString::fromLocal8Bit(title);
    if (document_)
        document_->setTitle(text);
    else
        setWindowTitle(text);
    emit documentTitleSet(text);
}

intptr_t CPlxView::Identity() const {
    return reinterpret_cast<intptr_t>(this);
}

// --- Events ---

bool CPlxView::event(QEvent* event) {
    return GuardQtEntry("CPlxView::event", false, [&]() -> bool {
        if (event->type() == CPlxCommandEvent::eventType()) {
            OnCommand(static_cast<CPlxCommandEvent*>(event)->command());
            return true;
        }
        return QWebEngineView::event(event);
    });
}

bool CPlxView::handleBeforeNavigate(const QUrl& url, QWebEnginePage::NavigationType type,
                                    bool isMainFrame) {
    // The redirect of a collection request to the server is the program's own doing, not a
    // navigation of the page.
    if (type == QWebEnginePage::NavigationTypeRedirect && services_.addresses &&
        services_.addresses->IsServerUrl(url))
        return true;
    CallbackScope scope(inBrowserCallback_);
    bool cancel = false;
    std::string target = LogicText(url);
    std::string source;
    if (!TakeCommandLink(url, target, source) && url.scheme() != QLatin1String("cmd"))
        source = LogicText(page_->url());
    controller_->OnBeforeNavigate2(target, std::string(), source, cancel);
    if (!cancel && !isMainFrame) {
        frameNavigations_.append(url);
        if (frameNavigations_.size() > kRememberedFrameNavigations)
            frameNavigations_.removeFirst();
    }
    return !cancel;
}

bool CPlxView::TakeCommandLink(const QUrl& url, std::string& command,
                               std::string& sourcePage) const {
    if (commandLinkToken_.isEmpty() || url.scheme() != QLatin1String("cmd"))
        return false;
    const QString text = url.toString();
    const QString prefix = QStringLiteral("cmd:///") + commandLinkToken_ + QLatin1Char('/');
    if (!text.startsWith(prefix))
        return false;
    command = (QStringLiteral("cmd://") + text.mid(prefix.size())).toLocal8Bit().toStdString();
    sourcePage = LogicText(page_->url());
    return true;
}

void CPlxView::InsertScript(const QString& name, QWebEngineScript::InjectionPoint injectionPoint,
                            const char* source) {
    QString code = QString::fromLatin1(source).replace(QStringLiteral("%TOKEN%"), scriptToken_);
    if (services_.addresses) {
        const QUrl server =
            services_.addresses->ToServerUrl(QUrl(QStringLiteral("http://localhost/")));
        code.replace(QStringLiteral("%ORIGIN%"), server.adjusted(QUrl::RemovePath).toString());
    }
    QWebEngineScript script;
    script.setName(name);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(injectionPoint);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(code);
    page_->scripts().insert(script);
}

void CPlxView::InstallCommandLinkScript() {
    if (!services_.addresses || !services_.addresses->IsActive())
        return;
    commandLinkToken_ = scriptToken_;
    InsertScript(QStringLiteral("plexor-command-links"), QWebEngineScript::DocumentCreation,
                 kCommandLinkScript);
}

void CPlxView::InstallFrameReportScripts() {
    // The failure's name is in the error page's document once it has been parsed.
    InsertScript(QLatin1String(kFrameErrorScriptName), QWebEngineScript::DocumentReady,
                 kFrameErrorScript);
    if (services_.addresses && services_.addresses->IsActive())
        InsertScript(QLatin1String(kFramePageScriptName), QWebEngineScript::DocumentCreation,
                     kFramePageScript);
}

void CPlxView::handleConsoleMessage(const QString& message, const QString& sourceId) {
    // Only the view's own scripts know the secret; the web engine names them as the source.
    const QString prefix = scriptToken_ + QLatin1Char(' ');
    const QString userScript = QStringLiteral("userscript:");
    if ((sourceId != userScript + QLatin1String(kFrameErrorScriptName) &&
         sourceId != userScript + QLatin1String(kFramePageScriptName)) ||
        !message.startsWith(prefix))
        return;
    const QJsonArray report = QJsonDocument::fromJson(message.mid(prefix.size()).toUtf8()).array();
    const QString kind = report.size() > 0 ? report[0].toString() : QString();
    if (kind == QLatin1String("error") && report.size() == 4)
        HandleFrameErrorPage(report[1].toString(), report[2].toString(), report[3].toString());
    else if (kind == QLatin1String("page") && report.size() == 3)
        HandleFramePage(report[1].toString(), QUrl(report[2].toString()));
}

void CPlxView::HandleFrameErrorPage(const QString& frameName, const QString& failure,
                                    const QString& pageText) {
    const int networkError = NetworkErrorForName(failure.toStdString());
    if (IsAbortedNavigation(networkError))
        return;
    const QUrl url = TakeFailedFrameUrl(pageText);
    if (url.isEmpty()) {
        LogText("Failed frame load of unknown URL in frame", frameName.toLocal8Bit().constData());
        return;
    }
    ReportNavigateError(url, BrowserStatusForNetworkError(networkError), frameName);
}

void CPlxView::HandleFramePage(const QString& frameName, const QUrl& url) {
    frameNavigations_.removeAll(url);
    QString target = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    const int status = CPlxServerStatuses::StatusOf(target.toStdString());
    if (status >= kFirstHttpError)
        ReportNavigateError(url, static_cast<uint32_t>(status), frameName);
}

QUrl CPlxView::TakeFailedFrameUrl(const QString& errorPageText) {
    // The latest frame navigation to the host the error page names; else the latest one.
    qsizetype index = frameNavigations_.size() - 1;
    for (qsizetype i = index; i >= 0; --i) {
        const QString host = frameNavigations_[i].host();
        if (!host.isEmpty() && errorPageText.contains(host)) {
            index = i;
            break;
        }
    }
    return index >= 0 ? frameNavigations_.takeAt(index) : QUrl();
}

QWebEnginePage* CPlxView::handleNewWindow(QWebEnginePage::WebWindowType type) {
    Q_UNUSED(type);
    DLogScope scope("OnNewWindow2");
    if (!services_.openNewWindow)
        return nullptr;
    CPlxView* view = services_.openNewWindow();
    return view ? view->page() : nullptr;
}

void CPlxView::handleLoadingChanged(const QWebEngineLoadingInfo& info) {
    GuardQtEntry("CPlxView::handleLoadingChanged", [&] {
        const bool httpStatus = info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain;
        switch (info.status()) {
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                if (httpStatus && info.errorCode() >= kFirstHttpError) {
                    ReportNavigateError(info.url(), static_cast<uint32_t>(info.errorCode()));
                    return;
                }
                replacedUrls_.remove(info.url());
                {
                    CallbackScope scope(inBrowserCallback_);
                    controller_->OnNavigateComplete2(LogicText(info.url()));
                }
                emit navigateComplete(ToLocalUrl(info.url()));
                return;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                if (httpStatus) {
                    ReportNavigateError(info.url(), static_cast<uint32_t>(info.errorCode()));
                } else if (!IsAbortedNavigation(info.errorCode())) {
                    ReportNavigateError(info.url(), BrowserStatusForNetworkError(info.errorCode()));
                }
                return;
            default:
                return;
        }
    });
}

void CPlxView::ReportNavigateError(const QUrl& url, uint32_t statusCode, const QString& frameName) {
    bool cancel = false;
    {
        CallbackScope scope(inBrowserCallback_);
        controller_->OnNavigateError(LogicText(url), frameName.toLocal8Bit().toStdString(),
                                     statusCode, cancel);
    }
    // The logic replaces the failed page; its entry is stepped over like the replacement's.
    if (cancel && frameName.isEmpty())
        replacedUrls_.insert(url);
    emit navigateError(ToLocalUrl(url), statusCode, frameName);
}

void CPlxView::handleTitleChanged(const QString& title) {
    GuardQtEntry("CPlxView::handleTitleChanged", [&] {
        // A page without a title of its own gets its address from the web engine, shortened
        // ("127.0.0.1:40123/a/page.html"); the title rule expects the whole URL for it.
        const QUrl page = url();
        const QString shortened = page.toString(QUrl::RemoveScheme).mid(2);
        QString reported = title;
        if (!page.isEmpty() && page.scheme() != QLatin1String("file") &&
            (title == shortened || title + QLatin1Char('/') == shortened ||
             title == page.toString()))
            reported = ToLocalUrl(page).toString();
        else if (services_.addresses)
            reported = services_.addresses->ToLocalText(title);
        controller_->OnTitleChange(reported.toLocal8Bit().toStdString());
    });
}

// --- Helpers ---

QUrl CPlxView::ToLocalUrl(const QUrl& url) const {
    if (CPlxErrorPageScheme::IsSchemeUrl(url))
        return CPlxErrorPageScheme::ToFileUrl(url);
    return services_.addresses ? services_.addresses->ToLocalUrl(url) : url;
}

std::string CPlxView::LogicText(const QUrl& url) const {
    return ToLocalUrl(url).toString().toLocal8Bit().toStdString();
}

QUrl CPlxView::FromLogicText(const std::string& text) {
    const QString url = QString::fromLocal8Bit(text);
    // The error page arrives as a file path, not as a file URL.
    if (url.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(url);
    return QUrl(url);
}

bool CPlxView::IsSkippedEntry(const QUrl& url, const QUrl& originalUrl) const {
    for (const QUrl& entry : {url, originalUrl}) {
        if (noHistoryUrls_.contains(entry) || replacedUrls_.contains(entry))
            return true;
    }
    return false;
}

void CPlxView::StepHistory(int step) {
    QWebEngineHistory* history = page_->history();
    const QList<QWebEngineHistoryItem> items = history->items();
    qsizetype index = history->currentItemIndex() + step;
    while (index >= 0 && index < items.size() &&
           IsSkippedEntry(items[index].url(), items[index].originalUrl()))
        index += step;
    if (index >= 0 && index < items.size())
        history->goToItem(items[index]);
}

void CPlxView::CloseDocument() {
    QList<CChildFrame*> frames;
    if (document_ && services_.documentFrames)
        frames = services_.documentFrames(document_);
    if (frames.isEmpty()) {
        if (auto* frame = qobject_cast<CChildFrame*>(parentWidget()))
            frames.append(frame);
    }
    for (CChildFrame* frame : frames)
        frame->close();
}
