/*
 * Passes each EngineApi call straight to the matching tvx function with the caller's own pointers,
 * adding no check, copy or lock, so what the library writes into a record or status word reaches
 * the caller unchanged.
 */
#include "scriva/libraryengine.h"

#include "engine/tvxfunctions.h"

void LibraryEngine::GetVersion(tvxVersionRecord* record) {
    tvxGetVersion(record);
}

void LibraryEngine::StartDebugLog(const char* path) {
    tvxStartDebugLog(path);
}

void LibraryEngine::WriteDebugLog(const char* text) {
    tvxWriteDebugLog(text);
}

void LibraryEngine::GetOptions(EngineOptionsRecord* record, int32_t* status) {
    tvxGetOptions(record, status);
}

void LibraryEngine::SetOptions(const EngineOptionsRecord* record, int32_t* status) {
    tvxSetOptions(record, status);
}

void LibraryEngine::Initialize(tvxInitInfo* info, int32_t* status) {
    tvxInitialize(info, status);
}

void LibraryEngine::RunBatchScript(char* scriptName, int32_t* status) {
    tvxRunBatchScript(scriptName, status);
}

void LibraryEngine::Shutdown(int32_t* status) {
    tvxShutdown(status);
}
