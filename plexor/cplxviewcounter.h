// CPlxViewCounter: counts the live page views and ends the program with the last one.
//
// Every view counts itself when it is made and when it is destroyed. When the count falls to
// 0, the callback runs once for that fall (the Qt program posts its quit event there), so the
// program ends when its last page window closes even though the main frame is still open.
#pragma once

#include <functional>

class CPlxViewCounter {
public:
    explicit CPlxViewCounter(std::function<void()> onLastViewGone);
    CPlxViewCounter(const CPlxViewCounter&) = delete;
    CPlxViewCounter& operator=(const CPlxViewCounter&) = delete;

    // A view was made.
    void ViewCreated();
    // A view was destroyed; at 0 the callback runs. A call without a live view is ignored.
    void ViewDestroyed();

    int Count() const { return count_; }

private:
    std::function<void()> onLastViewGone_;
    int count_ = 0;
};
