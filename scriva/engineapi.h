// EngineApi: the engine functions scriva calls, one virtual method per ordinal.
//
// The program uses LibraryEngine, which calls libtvxen600.so; tests put a recording engine in
// its place to see which calls are made, in which order and with which records. Arguments and
// status words are exactly those of engine/tvxfunctions.h.
#pragma once

#include <cstdint>

#include "engine/engineoptionsrecord.h"
#include "engine/tvxinitinfo.h"
#include "engine/tvxversionrecord.h"

class EngineApi {
public:
    virtual ~EngineApi() = default;

    // 221: fills the version record.
    virtual void GetVersion(tvxVersionRecord* record) = 0;
    // 203: starts the engine's own debug log in the file `path`.
    virtual void StartDebugLog(const char* path) = 0;
    // 218: adds a text to the engine's debug log.
    virtual void WriteDebugLog(const char* text) = 0;
    // 212: fills the record with the engine's current options.
    virtual void GetOptions(EngineOptionsRecord* record, int32_t* status) = 0;
    // 214: the engine works with the options of the record from now on.
    virtual void SetOptions(const EngineOptionsRecord* record, int32_t* status) = 0;
    // 208: initialises the engine; the low 16 bits of *status are 0 when it started.
    virtual void Initialize(tvxInitInfo* info, int32_t* status) = 0;
    // 213: runs the batch script named in the 256-byte buffer.
    virtual void RunBatchScript(char* scriptName, int32_t* status) = 0;
    // 210: stops the engine.
    virtual void Shutdown(int32_t* status) = 0;
};
