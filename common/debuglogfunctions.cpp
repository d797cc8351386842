/*
 * Guards calls to the current log: each writing function asks EnabledLog() for the log and, when
 * it gets one, passes its arguments on unchanged to the matching method. Nothing is kept between
 * calls, so a log switched on or off takes effect from the next call.
 */
#include "common/debuglogfunctions.h"

#include "common/ddebuglog.h"

namespace common {

namespace {

// The current log when it is on; the one test every call pays while logging is off.
DDebugLog* EnabledLog() {
    // Fetched once, so the log tested for being on is the one the caller writes to.
    DDebugLog* log = DDebugLog::Current();
    return log && log->IsEnabled() ? log : nullptr;
}

}  // namespace

bool IsLogEnabled() {
    return EnabledLog() != nullptr;
}

void LogLine(const char* text) {
    if (DDebugLog* log = EnabledLog())
        log->WriteLine(text);
}

void LogText(const char* label, const char* text) {
    if (DDebugLog* log = EnabledLog())
        log->WriteText(label, text);
}

void LogTexts(const char* first, const char* second, const char* third) {
    if (DDebugLog* log = EnabledLog())
        log->WriteTexts(first, second, third);
}

void LogSigned(const char* label, int32_t number) {
    if (DDebugLog* log = EnabledLog())
        log->WriteSigned(label, number);
}

void LogUnsigned(const char* label, uint64_t number) {
    if (DDebugLog* log = EnabledLog())
        log->WriteUnsigned(label, number);
}

void LogWide(const char16_t* label, const char16_t* text) {
    if (DDebugLog* log = EnabledLog())
        log->WriteWide(label, text);
}

void LogDirectory(const char* folder, const char* pattern) {
    if (DDebugLog* log = EnabledLog())
        log->ListDirectory(folder, pattern);
}

void LogEnterScope(const char* name, const char* detail) {
    if (DDebugLog* log = EnabledLog())
        log->EnterScope(name, detail);
}

// Unlike DLogScope, this does not remember whether the opening line was written; callers must pair
// it with LogEnterScope() themselves.
void LogLeaveScope(const char* name, const char* detail) {
    if (DDebugLog* log = EnabledLog())
        log->LeaveScope(name, detail);
}

}  // namespace common
