// CPlxView: one page view, a web engine view that the browser's logic drives.
//
// It reports the web engine's events to its CPlxViewController (which asks CLocalBrowser) and
// carries out what they ask through IPlxView: stop, navigate, post a command, go back and
// forward, refresh, zoom, print, set the document title. It takes no decision of its own.
//
// Events, as the web engine gives them:
//   before navigate   CPlxPage::acceptNavigationRequest (a refusal cancels the navigation)
//   navigate error    loadingChanged with a failed load, or a loaded page with an HTTP status
//                     of 400 or above; HTTP codes as they are, network errors as browser
//                     status codes (browserstatuscode.h); stopped or replaced loads are none.
//                     loadingChanged knows only the whole view. In a frame, a network failure
//                     is seen by a script in the web engine's error page there, which reports
//                     the frame's name and the failure through a console message; its URL
//                     is the latest navigation of a frame to the host the error page names
//                     (the error page itself does not give the URL). An HTTP error of the
//                     local server in a frame: a script reports each of the server's pages
//                     shown in a frame, and the server's status of it (CPlxServerStatuses)
//                     tells whether it is an error
//   new window        CPlxPage::createWindow: a further page window
//   navigate complete loadingChanged with a load that succeeded
//   title change      titleChanged
// URLs of the local server are reported as http://localhost/... (CPlxRequestInterceptor).
//
// Command links ("cmd://NAME/...") run only when a page of the collection asks for them, with
// the name in the case the page wrote it. The web engine hands a navigation over as a QUrl,
// which has already lower-cased the name (it takes it for a host). So a script in the pages'
// isolated world, in frames of the local server only, turns a click on such a link into a
// navigation to "cmd:///TOKEN/NAME/...", where the name is part of the path and keeps its
// case and TOKEN is this view's secret (pages cannot read the isolated world). The view turns
// that back into "cmd://NAME/..." from the collection's page; any other command navigation is
// reported without a source page, which the logic refuses.
//
// The navigation flag that keeps a page out of the history (IPlxView::kNavigateNoHistory)
// cannot drop an entry from the web engine's history. Instead Back and Forward step over the
// entries of such pages and of the failed pages they replaced, so that Back from an error
// page returns to the page before the failure.
//
// A navigation with a target frame loads the page into the frame of that name, found in the
// whole frame tree by a script; an error page file comes through CPlxErrorPageScheme there.
// Such a navigation only ever follows a failure in that frame (the error page, the "#xml="
// repair), so it replaces the failed entry in the history instead of adding one: Back then
// returns to what the frame showed before, as it does from a whole view's error page. When no
// frame has the name, the whole view navigates.
//
// Commands posted with PostCommand arrive as CPlxCommandEvent and run from the event loop;
// a navigation asked for inside a web engine callback is deferred the same way.
#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <optional>

#include "plexor/cplxviewcontroller.h"
#include "plexor/iplxview.h"

class CChildFrame;
class CLocalBrowser;
class CPlxPage;
class CPlxPrinter;
class CPlxRequestInterceptor;
class CPlxViewCounter;
class CplxDoc;
class QWebEngineLoadingInfo;
class QWebEngineProfile;

class CPlxView : public QWebEngineView, public IPlxView {
    Q_OBJECT
public:
    // What a view works with; the application owns all of it.
    struct Services {
        CLocalBrowser* browser = nullptr;
        CPlxViewCounter* counter = nullptr;  // may be null: the view is not counted
        QWebEngineProfile* profile = nullptr;
        const CPlxRequestInterceptor* addresses = nullptr;  // may be null: no local server
        // Opens a further page window (document, child frame, view) for the web engine's
        // new-window request and returns its view; null refuses the window.
        std::function<CPlxView*()> openNewWindow;
        CPlxPrinter* printer = nullptr;  // may be null: the view does not print
        // The page windows that show `document`, which close with it; may be unset (then
        // only the view's own window closes).
        std::function<QList<CChildFrame*>(const CplxDoc* document)> documentFrames;
    };

    // The text-size zoom factors of levels 0 (smallest) to 4 (largest).
    static constexpr double kZoomFactors[5] = {0.75, 0.9, 1.0, 1.2, 1.5};

    explicit CPlxView(const Services& services, QWidget* parent = nullptr);
    ~CPlxView() override;

    // The view's first showing: opens "about:blank".
    void OnInitialUpdate();
    // Runs a view command (navigation, text size, print, pending navigation, close of the
    // document, and the edit commands, which the page runs as its own actions); false for a
    // command that is not the view's.
    bool OnCommand(PlxCommand command);
    // Whether the page allows an edit command now (its action's state: Copy and Cut need a
    // selection, all of them a focused frame); no value for the view's other commands.
    std::optional<bool> CommandEnabled(PlxCommand command) const;

    // The document whose title this view sets; may be null.
    void SetDocument(CplxDoc* document);
    CplxDoc* Document() const;

    // The URL of the page as the logic sees it (http://localhost/... for the collection).
    QUrl LocalUrl() const;

    // IPlxView
    void Stop() override;
    void Navigate(const std::string& url, uint32_t flags, const std::string& targetFrame) override;
    void PostCommand(PlxCommand command) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void SetZoomLevel(int level) override;
    void Print() override;
    void SetDocumentTitle(const std::string& title) override;
    intptr_t Identity() const override;

signals:
    // A navigation completed; `url` as the logic saw it.
    void navigateComplete(const QUrl& url);
    // A navigation failed with `statusCode` (HTTP status or browser status code), in the frame
    // `frameName` (empty for the whole view).
    void navigateError(const QUrl& url, quint32 statusCode, const QString& frameName);
    // The document title was set by the title rule.
    void documentTitleSet(const QString& title);
    // An edit command was switched on or off (CommandEnabled).
    void commandStatesChanged();

protected:
    bool event(QEvent* event) override;

private slots:
    void handleLoadingChanged(const QWebEngineLoadingInfo& info);
    void handleTitleChanged(const QString& title);

private:
    friend class CPlxPage;
    class CPlxPrinter;

    // The command link of a navigation to `url` in the page's case, and the page it comes
    // from: set only for a link the view's own script passed on (see above).
    bool TakeCommandLink(const QUrl& url, std::string& command, std::string& sourcePage) const;
    // Adds a script of the isolated world, run in every frame, to the page; "%TOKEN%" in
    // `source` becomes the view's secret, "%ORIGIN%" the local server's origin.
    void InsertScript(const QString& name, QWebEngineScript::InjectionPoint injectionPoint,
                      const char* source);
    // Installs the command-link script on the page.
    void InstallCommandLinkScript();
    // Installs the scripts that report the failures of frames (see above).
    void InstallFrameReportScripts();
    // A frame named `frameName` shows the web engine's error page for `failure`
    // ("ERR_CONNECTION_REFUSED"), with `pageText`.
    void HandleFrameErrorPage(const QString& frameName, const QString& failure,
                              const QString& pageText);
    // A frame named `frameName` shows the local server's page `url`; a page the server answered
    // with an HTTP error status is a failure of that frame.
    void HandleFramePage(const QString& frameName, const QUrl& url);
    // Loads `target` into the frame named `frameName`, or the whole view when none has it.
    void NavigateFrame(const QUrl& target, const QString& frameName);
    // The frame navigation that the error page with `errorPageText` stands for, taken out of
    // the remembered ones; empty when none is remembered.
    QUrl TakeFailedFrameUrl(const QString& errorPageText);

    // CPlxPage's questions.
    bool handleBeforeNavigate(const QUrl& url, QWebEnginePage::NavigationType type,
                              bool isMainFrame);
    QWebEnginePage* handleNewWindow(QWebEnginePage::WebWindowType type);
    void handleConsoleMessage(const QString& message, const QString& sourceId);

    void ReportNavigateError(const QUrl& url, uint32_t statusCode,
                             const QString& frameName = QString());
    // The URL as the logic and the user see it, and as text for the logic.
    QUrl ToLocalUrl(const QUrl& url) const;
    std::string LogicText(const QUrl& url) const;
    // A URL or local file path from the logic.
    static QUrl FromLogicText(const std::string& text);
    // True for a history entry that Back and Forward step over.
    bool IsSkippedEntry(const QUrl& url, const QUrl& originalUrl) const;
    // Moves `step` (-1 or +1) through the history, stepping over skipped entries.
    void StepHistory(int step);
    // Closes every page window of this view's document.
    void CloseDocument();

    Services services_;
    CPlxPage* page_ = nullptr;
    QPointer<CplxDoc> document_;
    // URLs opened with kNavigateNoHistory, and failed URLs that the logic replaced; Back and
    // Forward step over their entries. A failed URL that loads later is taken out again.
    QSet<QUrl> noHistoryUrls_;
    QSet<QUrl> replacedUrls_;
    // The secret of this view's scripts; the one that marks the navigations of the
    // command-link script (empty when that script is not installed).
    QString scriptToken_;
    QString commandLinkToken_;
    // The latest frame navigations that went ahead, oldest first.
    QList<QUrl> frameNavigations_;
    // Set while a web engine callback runs; navigations asked for then are deferred.
    int inBrowserCallback_ = 0;
    // Last member: constructed after everything it may reach, destroyed first (which
    // uncounts the view).
    std::unique_ptr<CPlxViewController> controller_;
};
