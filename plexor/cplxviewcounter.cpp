/*
 * Keeps a running total of live views and calls a callback on the step from 1 to 0.
 */
#include "plexor/cplxviewcounter.h"

#include <utility>

CPlxViewCounter::CPlxViewCounter(std::function<void()> onLastViewGone)
    : onLastViewGone_(std::move(onLastViewGone)) {}

void CPlxViewCounter::ViewCreated() {
    ++count_;
}

void CPlxViewCounter::ViewDestroyed() {
    if (count_ <= 0)
        return;
    // The count drops before the callback runs, so Count() already gives 0 inside it.
    if (--count_ == 0 && onLastViewGone_)
        onLastViewGone_();
}
