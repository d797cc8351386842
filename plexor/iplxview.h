// IPlxView: what the browser's logic may ask of one page view.
//
// CPlxView (a web engine view) implements it; tests use a recording fake. The logic never
// navigates from inside a browser event handler: it stores a pending navigation in
// CLocalBrowser and posts PlxCommand::NavigatePending, which the view handles from its event
// loop by calling back into the logic (CPlxViewController::OnCommand).
#pragma once

#include <cstdint>
#include <string>

#include "plexor/plxcommand.h"

class IPlxView {
public:
    // Navigation flag that keeps the new page out of the view's history list.
    static constexpr uint32_t kNavigateNoHistory = 2;

    virtual ~IPlxView() = default;

    // Stops loading the current page.
    virtual void Stop() = 0;
    // Starts a navigation at once: `url` (a URL or a local file path), navigation `flags`
    // (0 or kNavigateNoHistory), in the frame named `targetFrame` (empty: the whole view).
    virtual void Navigate(const std::string& url, uint32_t flags,
                          const std::string& targetFrame) = 0;
    // Queues `command` to this view's window; it is handled later from the event loop.
    virtual void PostCommand(PlxCommand command) = 0;

    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    // Text size without asking the user: 0 (smallest) to 4 (largest).
    virtual void SetZoomLevel(int level) = 0;
    // Prints the page the framework's way (print dialog).
    virtual void Print() = 0;
    // Sets the document title that the frames show.
    virtual void SetDocumentTitle(const std::string& title) = 0;

    // A number that tells views apart in the diagnostic log.
    virtual intptr_t Identity() const = 0;
};
