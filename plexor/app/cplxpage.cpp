/*
 * Forwards the web engine's navigation, new-window and console callbacks to the view, each through
 * GuardQtEntry. Once DetachView has cleared the pointer, navigations are refused, no window is
 * opened and console messages are dropped.
 */
#include "plexor/app/cplxpage.h"

#include "plexor/app/cplxview.h"
#include "plexor/app/qtentryguard.h"

CPlxPage::CPlxPage(QWebEngineProfile* profile, CPlxView* view)
    : QWebEnginePage(profile, view), view_(view) {}

bool CPlxPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    return GuardQtEntry("CPlxPage::acceptNavigationRequest", false, [&]() -> bool {
        if (!view_)
            return false;
        return view_->handleBeforeNavigate(url, type, isMainFrame);
    });
}

QWebEnginePage* CPlxPage::createWindow(WebWindowType type) {
    // The cast gives the fallback the lambda's return type; a bare nullptr would be deduced as
    // std::nullptr_t.
    return GuardQtEntry("CPlxPage::createWindow", static_cast<QWebEnginePage*>(nullptr),
                        [&]() -> QWebEnginePage* {
                            if (!view_)
                                return nullptr;
                            return view_->handleNewWindow(type);
                        });
}

void CPlxPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                        int lineNumber, const QString& sourceId) {
    Q_UNUSED(level);
    Q_UNUSED(lineNumber);
    GuardQtEntry("CPlxPage::javaScriptConsoleMessage", [&] {
        if (view_)
            view_->handleConsoleMessage(message, sourceId);
    });
}
