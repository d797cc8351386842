/*
 * Runs one batch script through the engine and prints what the engine reports. The folders and the
 * settings choice are set first, then StartDebugLog, SetUpEngine, RunScript and ShutDown follow.
 * The log comes before the setup, which prints its path and writes to it. The engine gets the
 * runner's address in the init record and passes it back to the static callbacks, which find the
 * output stream through it. ShutDown frees that record, so SetUpEngine cannot follow it.
 */
#include "scriva/batchrunner.h"

#include <cstring>
#include <ostream>

#include "scriva/tolvenixapp.h"

namespace {

// What the engine's debug log gets before the registry settings are handed over.
constexpr const char* kRegistrySettingsBanner =
    "\r\n============== scriva ====================\r\n"
    "Setting up Tolvenix Desktop Registry settings\r\n"
    "=============================================\r\n";

template <size_t N>
void copyBounded(char (&field)[N], const std::string& text) {
    // One byte is kept for the NUL: with N = 256 a text of 255 bytes fits whole, and one of 300 is
    // cut to 255.
    const size_t length = text.size() < N ? text.size() : N - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

}  // namespace

BatchRunner::BatchRunner(EngineApi& engine, std::istream& in, std::ostream& out)
    : marker_(kMarker), engine_(engine), initInfo_(new tvxInitInfo), in_(in), out_(out) {
    std::memset(initInfo_.get(), 0, sizeof(tvxInitInfo));
    initInfo_->size = sizeof(tvxInitInfo);
}

BatchRunner::~BatchRunner() {
    marker_ = 0;
}

BatchRunner* BatchRunner::FromUserData(void* userData) {
    BatchRunner* runner = static_cast<BatchRunner*>(userData);
    return runner != nullptr && runner->marker_ == kMarker ? runner : nullptr;
}

void BatchRunner::ErrorCallback(void* userData, const char* text) {
    if (BatchRunner* runner = FromUserData(userData)) {
        // A null text is written as an empty one, because streaming a null char pointer is
        // undefined.
        runner->out_ << "Error reported through tvxInitInfo callback: " << (text ? text : "")
                     << '\n'
                     << std::flush;
    }
}

void BatchRunner::MessageCallback(void* userData, const char* text) {
    if (BatchRunner* runner = FromUserData(userData)) {
        runner->out_ << (text ? text : "") << '\n' << std::flush;
    }
}

void BatchRunner::StatusCallback(void* userData, int32_t number, const char* text) {
    if (BatchRunner* runner = FromUserData(userData)) {
        if (number > 0) {
            // Not flushed, unlike errors and messages; the line may wait for the next of those or
            // for the flush at the end of RunScript.
            runner->out_ << (text ? text : "") << '\n';
        }
    }
}

void BatchRunner::StartDebugLog(const std::string& path) {
    logFilePath_ = path;
    // The pointer comes from the member and not from the argument, so it stays valid after this
    // call until logFilePath_ changes.
    engine_.StartDebugLog(logFilePath_.c_str());
}

void BatchRunner::SetUpEngine(TolvenixApp& app) {
    out_ << "Tolvenix Batch Script Utility\n-----------------------------\n";
    copyBounded(initInfo_->homeDir, homeDir_);
    copyBounded(initInfo_->privateDir, privateDir_);
    out_ << "Home directory = " << homeDir_ << '\n';
    out_ << "Private directory = " << privateDir_ << '\n';
    out_ << "Log file: " << logFilePath_ << '\n';
    initInfo_->errorCallback = &BatchRunner::ErrorCallback;
    initInfo_->messageCallback = &BatchRunner::MessageCallback;
    initInfo_->statusCallback = &BatchRunner::StatusCallback;
    initInfo_->userData = this;
    initInfo_->reservedWord = 0;
    if (useDefaultSettings_) {
        out_ << "Using default option settings\n";
    } else {
        out_ << "Using Tolvenix Desktop registry option settings\n";
        // Written before the options are handed over, so that it heads whatever they add to the
        // log.
        engine_.WriteDebugLog(kRegistrySettingsBanner);
        app.HandOptionsToEngine(out_);
    }
    out_.flush();
    int32_t status = 0;
    engine_.Initialize(initInfo_.get(), &status);
    // Only the low 16 bits decide: 1 is a failure, while 0x10000 counts as a success.
    if (static_cast<uint16_t>(status) != 0) {
        out_ << "Tolvenix Engine did not initialize\n"
             << "Error code = " << static_cast<int32_t>(initInfo_->errorCode) << '\n';
    }
}

void BatchRunner::RunScript(const std::string& scriptName) {
    char buffer[kScriptNameSize] = {};
    copyBounded(buffer, scriptName);
    // A local copy, so a change the engine makes through the pointer does not reach
    // useDefaultSettings_.
    int32_t useDefaults = useDefaultSettings_ ? 1 : 0;
    out_.flush();
    engine_.RunBatchScript(buffer, &useDefaults);
    out_.flush();
}

void BatchRunner::ShutDown() {
    int32_t status = 0;
    engine_.Shutdown(&status);
    // Freed only after the shutdown call, as the engine was given this record's address.
    initInfo_.reset();
}
