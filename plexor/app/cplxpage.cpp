#include "plexor/app/cplxpage.h"

#include "plexor/app/cplxview.h"

CPlxPage::CPlxPage(QWebEngineProfile* profile, CPlxView* view)
    : QWebEnginePage(profile, view), view_(view) {}

bool CPlxPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!view_)
        return false;
    return view_->HandleBeforeNavigate(url, type, isMainFrame);
}

QWebEnginePage* CPlxPage::createWindow(WebWindowType type) {
    if (!view_)
        return nullptr;
    return view_->HandleNewWindow(type);
}
