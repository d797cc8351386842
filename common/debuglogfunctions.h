// Free functions that write to the program's current diagnostic log (DDebugLog::Current()).
//
// Each does nothing, at the cost of one test, when there is no current log or it is off, so
// they may be called anywhere. The composing forms join their parts with single spaces; a null
// part is left out but its space stays.
#pragma once

#include <cstdint>

namespace common {

// True when a current log exists and is enabled.
bool IsLogEnabled();

// One line (split at line feeds; "$trunc" empties the log).
void LogLine(const char* text);
// "label text".
void LogText(const char* label, const char* text);
// "first second third".
void LogTexts(const char* first, const char* second, const char* third);
// "label 1,234 (0x4d2)"; a negative number as "-5 (0x-5)".
void LogSigned(const char* label, int32_t number);
// "label 2,148,270,085 (0x800c 0005)".
void LogUnsigned(const char* label, uint64_t number);
// UTF-16 label and text, written as UTF-8.
void LogWide(const char16_t* label, const char16_t* text);
// The listing of DDebugLog::ListDirectory.
void LogDirectory(const char* folder, const char* pattern);
// "<name detail>" and one more tab of indentation; see DLogScope for the usual form.
void LogEnterScope(const char* name, const char* detail);
// One tab less and "</name detail>".
void LogLeaveScope(const char* name, const char* detail);

}  // namespace common
