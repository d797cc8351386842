/*
 * Ties an opening and a closing log line to an object's lifetime. The constructors copy the detail
 * and set entered_ once EnterScope() has run; the destructor looks up the current log again and
 * gives LeaveScope() the same name and detail.
 */
#include "common/dlogscope.h"

#include <cstdio>
#include <cstring>

#include "common/ddebuglog.h"

namespace common {

DLogScope::DLogScope(const char* name, const char* detail) : name_(name) {
    detail_[0] = '\0';
    DDebugLog* log = DDebugLog::Current();
    if (!log || !log->IsEnabled())
        return;
    if (detail) {
        // strncpy adds no terminator when the text fills the count, hence the explicit one.
        std::strncpy(detail_, detail, kDetailSize - 1);
        detail_[kDetailSize - 1] = '\0';
    }
    log->EnterScope(name_, detail_);
    entered_ = true;
}

DLogScope::DLogScope(const char* name, int32_t number) : name_(name) {
    detail_[0] = '\0';
    DDebugLog* log = DDebugLog::Current();
    if (!log || !log->IsEnabled())
        return;
    std::snprintf(detail_, sizeof detail_, "%d", static_cast<int>(number));
    log->EnterScope(name_, detail_);
    entered_ = true;
}

DLogScope::~DLogScope() {
    if (!entered_)
        return;
    if (DDebugLog* log = DDebugLog::Current())
        log->LeaveScope(name_, detail_);
}

}  // namespace common
