// The engine's root object: folders, initialisation, messages, and the factory of every job.
#pragma once

#include <memory>
#include <string>

#include "engine/stringlist.h"

namespace tvxengine {

namespace detail {
class ServerCore;
}

class IndexJob;
class SearchJob;
class Options;
class ServerMessageHandler;
class WordListBuilder;
class FileConverter;

// Why Initialize failed (Server::Initialize, tvxInitInfo::errorCode).
enum InitError {
    kInitOk = 0,
    kInitHomeDirMissing = 1,      // the home folder does not exist
    kInitPrivateDirUnusable = 2,  // the private folder cannot be created or written
};

// One engine. Jobs and options objects keep the engine's shared state alive, so they may
// outlive the Server object. Jobs work whether or not Initialize was called. Configuration
// files the options name (noise words, stemming rules, alphabet) are looked for in the private
// folder, then the home folder; one that is missing is reported in InitResults, not an error.
class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // The folder of the engine's configuration files.
    std::string HomeDir() const;
    void SetHomeDir(const std::string& folder);
    // The user's own folder for configuration files and lists; created by Initialize.
    std::string PrivateDir() const;
    void SetPrivateDir(const std::string& folder);

    // The engine's own log file; empty when logging is off.
    std::string DebugLogName() const;
    // Starts logging to `path` (appending); a name without a folder lies in the user's private
    // temporary folder, and a log whose folder is missing waits for it (the private folder,
    // which Initialize makes). A log that cannot be written safely (a symbolic link or another
    // user's file under the name, no private temporary folder) is not written: the reason goes
    // to the message handler at once, or at the next Initialize, and into InitResults.
    void SetDebugLogName(const std::string& path);
    // SetDebugLogName(path) when `flags` is not 0; stops logging when 0.
    void SetDebugLogging(const std::string& path, int flags);

    // Checks the folders, creates the private folder when missing, loads the configuration
    // files and sends the test messages asked for. Returns an InitError (0 when started).
    int Initialize();
    bool Initialized() const;
    // One line on the outcome of the last Initialize or Shutdown.
    std::string InitMessage() const;
    // What Initialize found, one text per check.
    StringList InitResults() const;
    // "Initialized", "Not initialized" or "Shut down".
    std::string StatusText() const;
    // The live objects made by this engine, one per line ("IndexJob 3").
    std::string AllocatedObjects() const;
    // Stops the engine; Initialize may be called again.
    void Shutdown();

    int MajorVersion() const;
    int MinorVersion() const;
    int Build() const;

    // Receives error, info and question messages; not owned, may be null.
    ServerMessageHandler* MessageHandler() const;
    void SetMessageHandler(ServerMessageHandler* handler);
    // Each makes Initialize send one test message to the message handler.
    bool SendTestError() const;
    void SetSendTestError(bool send);
    bool SendTestInfo() const;
    void SetSendTestInfo(bool send);
    bool SendTestQuestion() const;
    void SetSendTestQuestion(bool send);

    // Fresh objects; each job is used once.
    std::unique_ptr<IndexJob> NewIndexJob();
    std::unique_ptr<SearchJob> NewSearchJob();
    std::unique_ptr<Options> NewOptions();
    std::unique_ptr<WordListBuilder> NewWordListBuilder();
    // Reads documents whose index keeps no reading settings with this engine's options.
    std::unique_ptr<FileConverter> NewFileConverter();

    // The address under which a document can be reached: with `base` (a folder) holding
    // `path`, the path relative to `base` with "/" separators; otherwise a "file://" URL with
    // reserved bytes percent-encoded. `flags` and `options` are accepted for compatibility.
    std::string VirtualPathOf(const std::string& path, int flags, int options,
                              const std::string& base) const;

    // The shared state jobs keep; for the engine's own functions.
    const std::shared_ptr<detail::ServerCore>& Core() const { return core_; }

private:
    std::shared_ptr<detail::ServerCore> core_;
};

}  // namespace tvxengine
