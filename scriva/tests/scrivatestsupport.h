// Shared pieces of scriva's tests: a temporary folder that also holds the registry hives, and
// an engine that records every call made to it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/environmentvariable.h"
#include "platform/registry.h"
#include "scriva/engineapi.h"
#include "scriva/tolvenixapp.h"
#include "testsupport/tempfolder.h"

namespace scrivatest {

namespace fs = std::filesystem;
using platform::RegistryRoot;
using platform::RegistryValue;

// A folder removed with everything in it at the end of the test; the registry hives live in
// its "registry" folder (TOLVENIX_REGISTRY_DIR), so each test starts with empty hives.
class ScrivaTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(folder_ / "registry");
        fs::create_directory(folder_ / "program");
        platform::setEnvironmentVariable("TOLVENIX_REGISTRY_DIR", Path("registry"));
        platform::setCodePage("UTF-8");
    }
    void TearDown() override {
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        platform::setCodePage("");
    }

    // The full name of `name` in the test folder.
    std::string Path(const std::string& name = "") const {
        return name.empty() ? folder_.string() : (folder_ / name).string();
    }

    // Writes a file (and its folders) in the test folder and returns its full name.
    std::string Write(const std::string& name, const std::string& bytes) const {
        return folder_.write(name, bytes).string();
    }

    // Sets a value under "software\Tolvenix Corp.\Tolvenix\<section>" in a hive.
    static void SetValue(RegistryRoot root, const std::string& section, const std::string& name,
                         const RegistryValue& value) {
        platform::RegistryKey key;
        const std::string path = std::string(TolvenixApp::kRegistryKey) + "\\" + section;
        ASSERT_EQ(key.create(root, path), platform::RegistryStatus::kOk) << key.errorMessage();
        ASSERT_EQ(key.writeValue(name, value), platform::RegistryStatus::kOk) << key.errorMessage();
    }
    static void SetText(RegistryRoot root, const std::string& name, const std::string& text) {
        SetValue(root, "Settings", name, RegistryValue::fromString(text));
    }
    static void SetNumber(RegistryRoot root, const std::string& name, uint32_t number) {
        SetValue(root, "Settings", name, RegistryValue::fromDword(number));
    }

    testsupport::TempFolder folder_{"scriva-test"};
};

// An engine that records its calls by ordinal and keeps copies of the records handed to it.
// Initialize and RunBatchScript call `duringInitialize` and `duringScript` while the init
// record's callbacks are live, as the real engine may.
class RecordingEngine : public EngineApi {
public:
    std::vector<int> calls;
    std::string logPath;
    std::vector<std::string> logTexts;
    bool gotOptions = false;
    EngineOptionsRecord fetched{};  // what GetOptions was handed
    EngineOptionsRecord handedOver{};
    tvxInitInfo initInfo{};
    int32_t initStatusIn = -1;
    int32_t initStatus = 0;  // the status Initialize reports
    uint32_t initErrorCode = 0;
    std::string scriptBuffer;
    size_t scriptBufferNulAt = 0;
    int32_t scriptStatusIn = -1;
    std::function<void(EngineOptionsRecord&)> fillOptions;
    std::function<void(const tvxInitInfo&)> duringInitialize;
    std::function<void(const tvxInitInfo&)> duringScript;

    void GetVersion(tvxVersionRecord* record) override {
        calls.push_back(221);
        std::memset(record, 0, sizeof *record);
        record->major = 6;
        record->minor = 1;
        record->build = 42;
    }
    void StartDebugLog(const char* path) override {
        calls.push_back(203);
        logPath = path;
    }
    void WriteDebugLog(const char* text) override {
        calls.push_back(218);
        logTexts.push_back(text);
    }
    void GetOptions(EngineOptionsRecord* record, int32_t* status) override {
        calls.push_back(212);
        std::memcpy(&fetched, record, sizeof fetched);
        if (fillOptions) {
            fillOptions(*record);
        }
        *status = 0;
    }
    void SetOptions(const EngineOptionsRecord* record, int32_t* status) override {
        calls.push_back(214);
        std::memcpy(&handedOver, record, sizeof handedOver);
        *status = 0;
    }
    void Initialize(tvxInitInfo* info, int32_t* status) override {
        calls.push_back(208);
        initStatusIn = *status;
        info->errorCode = initErrorCode;
        std::memcpy(&initInfo, info, sizeof initInfo);
        if (duringInitialize) {
            duringInitialize(*info);
        }
        *status = initStatus;
    }
    void RunBatchScript(char* scriptName, int32_t* status) override {
        calls.push_back(213);
        scriptBuffer.assign(scriptName, BatchRunnerScriptSize());
        scriptBufferNulAt = scriptBuffer.find('\0');
        scriptStatusIn = *status;
        if (duringScript) {
            duringScript(initInfo);
        }
    }
    void Shutdown(int32_t* status) override {
        calls.push_back(210);
        *status = 0;
    }

private:
    static size_t BatchRunnerScriptSize() { return 256; }
};

}  // namespace scrivatest
