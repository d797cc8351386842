// LibraryEngine: EngineApi on the C functions of libtvxen600.so, which the program is linked
// against, so a missing library stops the program before it starts.
#pragma once

#include "scriva/engineapi.h"

class LibraryEngine : public EngineApi {
public:
    void GetVersion(tvxVersionRecord* record) override;
    void StartDebugLog(const char* path) override;
    void WriteDebugLog(const char* text) override;
    void GetOptions(EngineOptionsRecord* record, int32_t* status) override;
    void SetOptions(const EngineOptionsRecord* record, int32_t* status) override;
    void Initialize(tvxInitInfo* info, int32_t* status) override;
    void RunBatchScript(char* scriptName, int32_t* status) override;
    void Shutdown(int32_t* status) override;
};
