// The C functions of libtvxen600.so, exported by name. Each keeps the ordinal by which the
// engine's programs bound it; tvxFunctionOrdinals lists them for checks.
//
// Status words are 4 bytes owned by the caller. No function throws or keeps a pointer to a
// record after it returns; records stay owned by the caller.
#pragma once

#include <cstdint>

#include "engine/engineoptionsrecord.h"
#include "engine/tvxinitinfo.h"
#include "engine/tvxversionrecord.h"

extern "C" {

// Ordinal 226. UTF-16 (`sourceUnits` units, surrogate pairs combined) to UTF-8 in `dest`,
// always NUL-terminated within `destSize` bytes; an unpaired surrogate becomes U+FFFD. Needs at
// most 5 bytes per unit plus 12. `flags` must be 0. Returns the bytes written, NUL not counted.
int32_t tvxUtf16ToUtf8(char* dest, int32_t destSize, const uint16_t* source, int32_t sourceUnits,
                       int32_t flags);

// Ordinal 227. UTF-8 (`sourceBytes` bytes, or -1 for NUL-terminated) to UTF-16 in `dest`,
// NUL-terminated within `destUnits` units; an invalid byte becomes U+FFFD. Needs at most one
// unit per byte. `flags` must be 0. Returns the units written, terminator not counted.
int32_t tvxUtf8ToUtf16(uint16_t* dest, int32_t destUnits, const char* source, int32_t sourceBytes,
                       int32_t flags);

// Ordinal 203. Starts the engine's debug log in the file `path` (appending).
void tvxStartDebugLog(const char* path);

// Ordinal 218. Adds `text` to the debug log; nothing when the log is not started.
void tvxWriteDebugLog(const char* text);

// Ordinal 212. Fills `record` with the engine's current options; *status = 0, or -1 when the
// record's size field is not sizeof(EngineOptionsRecord) (the record is then left alone).
void tvxGetOptions(EngineOptionsRecord* record, int32_t* status);

// Ordinal 214. The engine works with the options of `record` from now on; *status as for 212.
void tvxSetOptions(const EngineOptionsRecord* record, int32_t* status);

// Ordinal 208. Initialises the engine with the folders and callbacks of `info`. The low 16 bits
// of *status are 0 when the engine started; otherwise info->errorCode holds the reason
// (tvxengine::InitError) and the error callback has been told why.
void tvxInitialize(tvxInitInfo* info, int32_t* status);

// Ordinal 213. Runs the batch script whose file name is in `scriptName` (a 256-byte buffer).
// Messages go to the init record's message callback, errors with their line numbers to its
// error callback. On return *status holds the number of errors (0 when the script ran cleanly).
void tvxRunBatchScript(char* scriptName, int32_t* status);

// Ordinal 210. Stops the engine; records handed to it earlier may be freed afterwards.
void tvxShutdown(int32_t* status);

// Ordinal 221. Fills `record` with the engine's version.
void tvxGetVersion(tvxVersionRecord* record);

}  // extern "C"

// One row per exported function: the ordinal it is known by and its exported name.
struct tvxFunctionOrdinal {
    int ordinal;
    const char* name;
};

inline constexpr tvxFunctionOrdinal tvxFunctionOrdinals[] = {
    {226, "tvxUtf16ToUtf8"},   {227, "tvxUtf8ToUtf16"},    {203, "tvxStartDebugLog"},
    {218, "tvxWriteDebugLog"}, {212, "tvxGetOptions"},     {214, "tvxSetOptions"},
    {208, "tvxInitialize"},    {213, "tvxRunBatchScript"}, {210, "tvxShutdown"},
    {221, "tvxGetVersion"},
};
