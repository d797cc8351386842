// CPlxViewController: what a page view does with its browser events and commands.
//
// CPlxView owns one and forwards every event and command to it; the controller logs, keeps
// CLocalBrowser informed of the current view, and asks the view (IPlxView) to carry out the
// result. It also counts the view among the live views for as long as it exists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plexor/iplxview.h"
#include "plexor/plxcommand.h"

class CLocalBrowser;
class CPlxViewCounter;

class CPlxViewController {
public:
    // `counter` may be null (no counting).
    CPlxViewController(IPlxView& view, CLocalBrowser& browser, CPlxViewCounter* counter);
    // Uncounts the view (which may end the program) and makes the browser forget it.
    ~CPlxViewController();
    CPlxViewController(const CPlxViewController&) = delete;
    CPlxViewController& operator=(const CPlxViewController&) = delete;

    // The view's first showing: opens "about:blank".
    void OnInitialUpdate();
    // Before each navigation, which the page `sourcePage` asks for (empty: not known): the
    // view becomes the current one and CLocalBrowser decides.
    void OnBeforeNavigate2(const std::string& url, const std::string& targetFrame,
                           const std::string& sourcePage, bool& cancel);
    // A failed navigation (HTTP status, or a browser status code 0x800C....).
    void OnNavigateError(const std::string& url, const std::string& frame, uint32_t statusCode,
                         bool& cancel);
    // Only logs the URL (null: none given); URLs are never translated.
    void OnTranslateUrl(const char* url);
    // A completed navigation; the first one of the run logs the settings once more.
    void OnNavigateComplete2(const std::string& url);
    // A new page title; sets the document title by the title rule.
    void OnTitleChange(const std::string& title);
    // Runs a view command; false for a command that is not the view's.
    bool OnCommand(PlxCommand command);

    // The document title for a page title:
    //   "about:blank" => "..."; "http://localhost/docs/a.htm" => "a.htm";
    //   "C:\docs\a.htm" => "a.htm"; "http://localhost/" => "http://localhost/";
    //   "Annual report" => "Annual report"
    static std::string DocumentTitle(std::string_view title);

private:
    IPlxView& view_;
    CLocalBrowser& browser_;
    CPlxViewCounter* counter_;
};
