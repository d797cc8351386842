// The state one engine shares with every object it made.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/optionvalues.h"
#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/documents/wordstemmer.h"
#include "tvxen600/support/debuglog.h"

namespace tvxengine {
class ServerMessageHandler;
}

namespace tvxengine::detail {

// The options with their configuration files loaded, as one job sees them. Immutable.
struct EngineSettings {
    OptionValues options;
    std::string homeDir;
    std::string privateDir;
    BreakerSettings breaker;
    WordStemmer stemmer;
    std::vector<std::string> notes;   // what was found, for Server::InitResults
    std::vector<std::string> errors;  // configuration files named but unreadable
};

// Shared by Server, Options and the jobs; lives as long as any of them.
class ServerCore {
public:
    // The settings for a job starting now.
    std::shared_ptr<const EngineSettings> Settings();
    // Replaces the options (and, when not empty, the folders of `values`).
    void SetOptions(const OptionValues& values);
    OptionValues Options() const;

    std::string HomeDir() const;
    void SetHomeDir(const std::string& folder);
    std::string PrivateDir() const;
    void SetPrivateDir(const std::string& folder);

    // Names a configuration file: a relative name is looked for in the private folder, then
    // the home folder; "" when it exists in neither.
    static std::string LocateFile(const std::string& name, const std::string& privateDir,
                                  const std::string& homeDir);

    void Register(const std::string& kind);
    void Unregister(const std::string& kind);
    std::string LiveObjects() const;

    DebugLog& Log() { return log_; }

    // Initialisation state, guarded by `mutex`.
    mutable std::mutex mutex;
    bool initialized = false;
    bool shutDown = false;
    std::string initMessage;
    std::vector<std::string> initResults;
    ServerMessageHandler* messageHandler = nullptr;
    // Why the debug log is not written, as the message handler was last told it, so that it
    // is told once.
    std::string logProblemSent;
    bool sendTestError = false;
    bool sendTestInfo = false;
    bool sendTestQuestion = false;

private:
    std::shared_ptr<const EngineSettings> Build() const;  // called with settingsMutex_ held

    mutable std::mutex settingsMutex_;
    OptionValues options_;
    std::string homeDir_;
    std::string privateDir_;
    std::shared_ptr<const EngineSettings> settings_;
    mutable std::mutex objectsMutex_;
    std::map<std::string, int> objects_;
    DebugLog log_;
};

}  // namespace tvxengine::detail
