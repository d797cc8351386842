/*
 * Connects one view to the local browser: navigation events are logged and passed on to the
 * browser, and commands become calls on the view. Before a navigation event is passed on, the view
 * is made current and a pending command is set; a navigation waiting in the browser is fetched
 * when OnCommand receives NavigatePending. The controller keeps references to the view and the
 * browser, so both must outlive it, while the counter may be null.
 */
#include "plexor/cplxviewcontroller.h"

#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"
#include "common/paths.h"
#include "platform/asciitext.h"
#include "plexor/clocalbrowser.h"
#include "plexor/cplxviewcounter.h"

using namespace common;

CPlxViewController::CPlxViewController(IPlxView& view, CLocalBrowser& browser,
                                       CPlxViewCounter* counter)
    : view_(view), browser_(browser), counter_(counter) {
    if (counter_)
        counter_->ViewCreated();
}

CPlxViewController::~CPlxViewController() {
    // The navigation handlers gave the browser a pointer to this view; it must be dropped here, or
    // it could be used after the view is gone.
    browser_.ForgetView(&view_);
    if (counter_)
        counter_->ViewDestroyed();
}

void CPlxViewController::OnInitialUpdate() {
    view_.Navigate("about:blank", 0, std::string());
}

void CPlxViewController::OnBeforeNavigate2(const std::string& url, const std::string& targetFrame,
                                           const std::string& sourcePage, bool& cancel) {
    DLogScope scope("CPlxView::OnBeforeNavigate2");
    LogTexts("CPlxView::OnBeforeNavigate2", url.c_str(), targetFrame.c_str());
    // The browser's handler takes no view argument, so the current view has to be set before the
    // call. `cancel` goes by reference, which carries the browser's decision back to the caller.
    browser_.SetCurrentView(&view_);
    browser_.SetPendingCommand(PlxCommand::NavigatePending);
    browser_.OnBeforeNavigate2(url, targetFrame, sourcePage, cancel);
}

void CPlxViewController::OnNavigateError(const std::string& url, const std::string& frame,
                                         uint32_t statusCode, bool& cancel) {
    LogTexts("CPlxView::OnNavigateError", url.c_str(), frame.c_str());
    // Needs the same preparation as OnBeforeNavigate2, because the error handler is not told the
    // view either.
    browser_.SetCurrentView(&view_);
    browser_.SetPendingCommand(PlxCommand::NavigatePending);
    browser_.OnNavigateError(url, frame, statusCode, cancel);
}

void CPlxViewController::OnTranslateUrl(const char* url) {
    DLogScope scope("CPlxView::OnTranslateURL", static_cast<int32_t>(view_.Identity()));
    // The URL may be null, so a placeholder text is logged in its place.
    if (IsLogEnabled())
        LogText("Input URL: ", url ? url : "(null pointer)");
}

void CPlxViewController::OnNavigateComplete2(const std::string& url) {
    LogText("OnNavigateComplete2", url.c_str());
    browser_.NoteNavigationComplete();
}

void CPlxViewController::OnTitleChange(const std::string& title) {
    view_.SetDocumentTitle(DocumentTitle(title));
}

bool CPlxViewController::OnCommand(PlxCommand command) {
    switch (command) {
        case PlxCommand::Back:
            LogLine("[GOBACK]");
            view_.GoBack();
            return true;
        case PlxCommand::Forward:
            LogLine("[GOFORWARD]");
            view_.GoForward();
            return true;
        case PlxCommand::HomePage:
            LogLine("[GOSTART]");
            view_.Navigate(browser_.GetHomePage(), 0, std::string());
            return true;
        case PlxCommand::Search:
            LogLine("[GOSEARCH]");
            // The search and help pages are turned into URLs first, whereas the home page above is
            // handed to the view as the browser returns it.
            view_.Navigate(CLocalBrowser::MakeLocalUrl(browser_.SearchPage()), 0, std::string());
            return true;
        case PlxCommand::Help:
            LogLine("[GOHELP]");
            view_.Navigate(CLocalBrowser::MakeLocalUrl(browser_.HelpPage()), 0, std::string());
            return true;
        case PlxCommand::Stop:
            view_.Stop();
            return true;
        case PlxCommand::Refresh:
            view_.Refresh();
            return true;
        case PlxCommand::NavigatePending: {
            CLocalBrowser::PendingNavigation pending;
            // Having nothing to fetch is no error: the view stays where it is and the command
            // still counts as handled.
            if (browser_.TakePendingNavigation(pending))
                view_.Navigate(pending.url, pending.flags, pending.targetFrame);
            return true;
        }
        case PlxCommand::TextLargest:
        case PlxCommand::TextLarger:
        case PlxCommand::TextMedium:
        case PlxCommand::TextSmaller:
        case PlxCommand::TextSmallest:
            view_.SetZoomLevel(TextSizeZoomLevel(command));
            return true;
        case PlxCommand::Print:
            view_.Print();
            return true;
        default:
            // Tells the caller that the command was not handled here.
            return false;
    }
}

std::string CPlxViewController::DocumentTitle(std::string_view title) {
    // The blank page that OnInitialUpdate opens gets a neutral title instead of its address.
    if (title == "about:blank")
        return "...";
    // The length is tested first so that the three index reads stay inside the text: "C:\a.htm"
    // passes, "C:" does not.
    const bool drivePath = title.size() >= 3 && platform::ascii::isAlpha(title[0]) &&
                           title[1] == ':' && isPathSeparator(title[2]);
    if (hasUrlScheme(title) || drivePath) {
        // Without a separator the result is npos, and npos + 1 wraps to 0, so the whole title is
        // kept. "C:\docs\a.htm" gives "a.htm".
        const size_t separator = title.find_last_of("/\\");
        const std::string_view last = title.substr(separator + 1);
        if (!last.empty())
            return std::string(last);
    }
    return std::string(title);
}
