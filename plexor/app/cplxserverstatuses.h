// CPlxServerStatuses: the statuses the local server answered its latest requests with.
//
// The web engine tells the HTTP status of the whole view's page only, not of a page loaded in a
// frame. The local server reports each request's status before it sends the answer
// (plxSetStatusObserver), so by the time a frame's page exists its status is known here.
#pragma once

#include <string>

class CPlxServerStatuses {
public:
    // Connects the record to the server; once per process is enough.
    static void Install();
    // The status of the latest of the recent requests for `target` (path and query as sent,
    // "/a/b.html?x=1"); 0 when none of them was for it.
    static int StatusOf(const std::string& target);

private:
    static void Record(const char* target, int status);
};
