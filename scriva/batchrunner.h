// BatchRunner: the state of one script run and the engine's callbacks into it.
//
// The runner owns the tvxInitInfo record handed to the engine's initialisation; its callbacks
// print the engine's messages on the output stream:
//   error:   "Error reported through tvxInitInfo callback: <text>", flushed
//   message: "<text>", flushed
//   status:  "<text>" when the number is greater than 0, otherwise nothing
// Each callback first checks that its user-data pointer is a BatchRunner carrying kMarker, and
// writes nothing otherwise. The engine calls them on the thread that called it, during
// initialisation and the script run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "engine/tvxinitinfo.h"
#include "scriva/engineapi.h"

class TolvenixApp;

class BatchRunner {
public:
    // The value that tells a callback its user data is a live BatchRunner ("SCRV").
    static constexpr uint32_t kMarker = 0x53435256;
    // The size of the script name buffer the engine reads, terminating NUL included.
    static constexpr size_t kScriptNameSize = 256;
    // The name of the engine's debug log file, in the home folder or scriva's data folder.
    static constexpr const char* kLogFileName = "tolvenix.log";

    // Allocates and zeroes the init record and sets its size.
    BatchRunner(EngineApi& engine, std::istream& in, std::ostream& out);
    ~BatchRunner();
    BatchRunner(const BatchRunner&) = delete;
    BatchRunner& operator=(const BatchRunner&) = delete;

    // The folders as UTF-8 texts; each must be shorter than the record's 512-byte fields.
    void SetHomeDir(const std::string& folder) { homeDir_ = folder; }
    void SetPrivateDir(const std::string& folder) { privateDir_ = folder; }
    void SetUseDefaultSettings(bool useDefaults) { useDefaultSettings_ = useDefaults; }
    const std::string& HomeDir() const { return homeDir_; }
    const std::string& PrivateDir() const { return privateDir_; }
    bool UseDefaultSettings() const { return useDefaultSettings_; }

    // Sets the log file path to `path` (debuglogplace.h) and starts the engine's debug log
    // there (203).
    void StartDebugLog(const std::string& path);
    const std::string& LogFilePath() const { return logFilePath_; }

    // Prints the title and the folders, fills the init record, hands the registry's option
    // settings to the engine unless the defaults are wanted (218, 212, 214), and initialises
    // the engine (208). A failed start is printed with the engine's error code.
    void SetUpEngine(TolvenixApp& app);

    // Runs the script (213); its outcome reaches the user through the callbacks only.
    void RunScript(const std::string& scriptName);

    // Shuts the engine down (210) and frees the init record.
    void ShutDown();

    // The init record; null after ShutDown.
    const tvxInitInfo* InitInfo() const { return initInfo_.get(); }

    static void ErrorCallback(void* userData, const char* text);
    static void MessageCallback(void* userData, const char* text);
    static void StatusCallback(void* userData, int32_t number, const char* text);

private:
    // The runner behind a callback's user data, or null when it carries no marker.
    static BatchRunner* FromUserData(void* userData);

    uint32_t marker_;  // first, so that a callback can test it before anything else
    EngineApi& engine_;
    std::unique_ptr<tvxInitInfo> initInfo_;
    std::string logFilePath_;
    std::string homeDir_;
    std::string privateDir_;
    bool useDefaultSettings_ = false;
    std::istream& in_;  // kept for scripts that may ask; not read
    std::ostream& out_;
};
