// CPlxPage: the web engine page of one CPlxView.
//
// It hands the two decisions the web engine asks of a page to its view: whether a navigation
// may go ahead (the view asks CLocalBrowser, which may run a command link or send an outside
// link to the user's browser instead) and where a new window opens (a further page window).
// Console messages go to the view too: the view's scripts report through them.
#pragma once

#include <QWebEnginePage>

class CPlxView;
class QWebEngineProfile;

class CPlxPage : public QWebEnginePage {
    Q_OBJECT
public:
    // `view` owns the page; `profile` sends collection requests to the local server.
    CPlxPage(QWebEngineProfile* profile, CPlxView* view);

    // Cuts the page off its view while the view is being destroyed.
    void DetachView() { view_ = nullptr; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;

private:
    CPlxView* view_;
};
