/*
 * Implements the engine's entry object, and the options object, as thin fronts over one shared
 * core. The core is held by shared pointer and handed to the jobs, options and builders made here,
 * so their state does not depend on the Server staying alive. Initialize checks the folders, has
 * the configuration files read again and records the outcome in the core under its mutex;
 * InitMessage, InitResults and StatusText read that record. Messages go to the host's handler
 * after the mutex is released.
 */
#include "engine/server.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "engine/fileconverter.h"
#include "engine/indexjob.h"
#include "engine/options.h"
#include "engine/searchjob.h"
#include "engine/servermessagehandler.h"
#include "engine/wordlistbuilder.h"
#include "tvxen600/api/servercore.h"

namespace tvxengine {

namespace fs = std::filesystem;

namespace {

constexpr int kMajorVersion = 6;
constexpr int kMinorVersion = 0;
constexpr int kBuild = 1;

// Creates `folder` when missing and proves it writable with a temporary file.
bool usableFolder(const std::string& folder, std::string& why) {
    // Errors from the creation are ignored on purpose: the directory test below decides, so a
    // folder that already exists passes as well.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        why = "cannot be created";
        return false;
    }
    // The probe is created exclusively ("x"): a file that happens to have its name is never
    // opened, so never emptied or removed.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path probe = fs::path(folder) / ("TolvenixTemp" + std::to_string(std::rand()));
        std::FILE* file = std::fopen(probe.c_str(), "wx");
        if (file == nullptr) {
            // A name collision is worth another random name. Any other failure would just repeat,
            // so the loop ends and the folder counts as not writable, as it does after sixteen
            // collisions.
            if (errno == EEXIST)
                continue;
            break;
        }
        std::fclose(file);
        // The overload with an error code keeps a failed removal from throwing; the folder still
        // passes, because creating the probe was the test.
        fs::remove(probe, ec);
        return true;
    }
    why = "cannot be written";
    return false;
}

// Tells the message handler, once, why the debug log is not written; without a handler the
// next Initialize does, and lists it in its results.
void tellLogProblem(detail::ServerCore& core, const std::string& problem) {
    // The handler is picked under the lock but called after it. A handler may call back into
    // Server, whose methods take the same non-recursive mutex, and would deadlock if it were still
    // held.
    ServerMessageHandler* handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        if (problem.empty() || core.messageHandler == nullptr) {
            // Forgetting the last text lets the same problem be told again later: told once, then
            // solved by a new log path, then back again, it reaches the handler twice.
            core.logProblemSent.clear();
        } else if (problem != core.logProblemSent) {
            core.logProblemSent = problem;
            handler = core.messageHandler;
        }
    }
    if (handler != nullptr) {
        handler->ReceiveErrorMessage(problem);
    }
}

// Starts the debug log and tells why it is not written, unless it only waits for its folder
// (the private folder, which Initialize makes): Initialize tells that if it still waits.
void startLog(detail::ServerCore& core, const std::string& path) {
    const std::string problem = core.Log().Start(path);
    // With a path still set after Start, an empty text goes to tellLogProblem. That sends nothing
    // but clears the remembered problem, so Initialize can tell it later even if its text is the
    // same.
    tellLogProblem(core, core.Log().Path().empty() ? problem : std::string());
}

}  // namespace

Server::Server() : core_(std::make_shared<detail::ServerCore>()) {
    // The kind text must match the one in the destructor, because the counts listed by
    // AllocatedObjects are kept under it.
    core_->Register("Server");
}

Server::~Server() {
    core_->Unregister("Server");
}

std::string Server::HomeDir() const {
    return core_->HomeDir();
}
void Server::SetHomeDir(const std::string& folder) {
    core_->SetHomeDir(folder);
}
std::string Server::PrivateDir() const {
    return core_->PrivateDir();
}
// Nothing is checked or created here or in SetHomeDir; Initialize does that with the folders in
// force when it runs.
void Server::SetPrivateDir(const std::string& folder) {
    core_->SetPrivateDir(folder);
}

std::string Server::DebugLogName() const {
    return core_->Log().Path();
}
void Server::SetDebugLogName(const std::string& path) {
    startLog(*core_, path);
}

void Server::SetDebugLogging(const std::string& path, int flags) {
    // Flags of 0 make Start get an empty path, whatever `path` holds. Other values are merely
    // noted in the log; their bits select nothing here.
    startLog(*core_, flags == 0 ? std::string() : path);
    if (flags != 0) {
        core_->Log().Write("Debug logging started, flags " + std::to_string(flags));
    }
}

// Can be called again; each run replaces the results of the one before. The home folder must
// already exist, while the private folder is created if missing. A missing home folder ends the
// checks before the private folder is touched, and an empty folder name skips its check.
int Server::Initialize() {
    const std::string home = core_->HomeDir();
    const std::string priv = core_->PrivateDir();
    std::vector<std::string> results;
    // The minor version is padded to two digits, so 6, 0 and 1 read "6.00 (Build 1)".
    results.push_back("Tolvenix Engine " + std::to_string(kMajorVersion) + "." +
                      (kMinorVersion < 10 ? "0" : "") + std::to_string(kMinorVersion) + " (Build " +
                      std::to_string(kBuild) + ")");
    results.push_back("Home folder: " + home);
    results.push_back("Private folder: " + priv);
    int error = kInitOk;
    std::string message;
    std::error_code ec;
    std::string why;
    if (!home.empty() && !fs::is_directory(home, ec)) {
        error = kInitHomeDirMissing;
        message = "Home folder does not exist: " + home;
    } else if (!priv.empty() && !usableFolder(priv, why)) {
        error = kInitPrivateDirUnusable;
        message = "Private folder " + why + ": " + priv;
    } else {
        // Setting the options to their present values changes none of them but drops the cached
        // settings, so the Settings call below has to build them anew.
        core_->SetOptions(core_->Options());  // reloads the configuration files
        const auto settings = core_->Settings();
        results.insert(results.end(), settings->notes.begin(), settings->notes.end());
        // Configuration files that could not be read are listed in the results but leave `error`
        // at kInitOk: the engine still counts as initialized.
        results.insert(results.end(), settings->errors.begin(), settings->errors.end());
        message = "Tolvenix Engine initialized";
    }
    // The first line written opens a log that waited for the private folder made above.
    core_->Log().Write("Initialize: " +
                       (error == kInitOk ? message : "Initialization failed: " + message));
    // Must come after the Write above, since that write may be what opens the log or finds that it
    // cannot be opened.
    const std::string logProblem = core_->Log().Problem();
    if (!logProblem.empty()) {
        results.push_back(logProblem);
    }
    // The results get the bare reason; the prefix is added afterwards for InitMessage and the
    // handler. The log line above adds its own prefix, so moving this block before it would double
    // the words.
    if (error != kInitOk) {
        results.push_back(message);
        message = "Initialization failed: " + message;
    }
    ServerMessageHandler* handler = nullptr;
    bool testError = false;
    bool testInfo = false;
    bool testQuestion = false;
    {
        // Flag, message and results are stored in one locked step, so no reader finds them half
        // replaced. The handler and the test switches are copied out for use once the lock is
        // gone.
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->initialized = error == kInitOk;
        core_->shutDown = false;
        core_->initMessage = message;
        core_->initResults = results;
        handler = core_->messageHandler;
        testError = core_->sendTestError;
        testInfo = core_->sendTestInfo;
        testQuestion = core_->sendTestQuestion;
    }
    // Takes the same mutex, so it has to stay outside the block above. An empty text is passed
    // too, because it clears the remembered problem.
    tellLogProblem(*core_, logProblem);
    if (handler != nullptr) {
        if (error != kInitOk) {
            handler->ReceiveErrorMessage(message);
        }
        // The test messages do not depend on the outcome; they are sent after a failed
        // initialization as well.
        if (testError) {
            handler->ReceiveErrorMessage("This is a test error message from the Tolvenix Engine");
        }
        if (testInfo) {
            handler->ReceiveInfoMessage("This is a test info message from the Tolvenix Engine");
        }
        if (testQuestion) {
            const bool yes =
                handler->ReceiveQuestion("This is a test question from the Tolvenix Engine");
            core_->Log().Write(std::string("Test question answered ") + (yes ? "yes" : "no"));
        }
    }
    return error;
}

bool Server::Initialized() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->initialized;
}

std::string Server::InitMessage() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->initMessage;
}

StringList Server::InitResults() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return StringList(core_->initResults);
}

std::string Server::StatusText() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    // After a failed Initialize both flags are false, so the text is "Not initialized", the same
    // as before the first call.
    return core_->initialized ? "Initialized" : core_->shutDown ? "Shut down" : "Not initialized";
}

std::string Server::AllocatedObjects() const {
    return core_->LiveObjects();
}

// Changes the recorded state and nothing else: the core, its settings and the earlier InitResults
// remain, and a later Initialize clears the mark again.
void Server::Shutdown() {
    {
        std::lock_guard<std::mutex> lock(core_->mutex);
        core_->initialized = false;
        core_->shutDown = true;
        core_->initMessage = "Tolvenix Engine shut down";
    }
    core_->Log().Write("Shutdown");
}

int Server::MajorVersion() const {
    return kMajorVersion;
}
int Server::MinorVersion() const {
    return kMinorVersion;
}
int Server::Build() const {
    return kBuild;
}

ServerMessageHandler* Server::MessageHandler() const {
    std::lock_guard<std::mutex> lock(core_->mutex);
    return core_->messageHandler;
}

// The pointer is kept as it is, without ownership, so the handler must stay alive until it is
// replaced or set to null. With null, Initialize and the log functions here send nothing.
void Server::SetMessageHandler(ServerMessageHandler* handler) {
    std::lock_guard<std::mutex> lock(core_->mutex);
    core_->messageHandler = handler;
}

bool Server::SendTestError() const {
    return core_->sendTestError;
}
void Server::SetSendTestError(bool send) {
    core_->sendTestError = send;
}
bool Server::SendTestInfo() const {
    return core_->sendTestInfo;
}
void Server::SetSendTestInfo(bool send) {
    core_->sendTestInfo = send;
}
bool Server::SendTestQuestion() const {
    return core_->sendTestQuestion;
}
void Server::SetSendTestQuestion(bool send) {
    core_->sendTestQuestion = send;
}

std::unique_ptr<IndexJob> Server::NewIndexJob() {
    return std::make_unique<IndexJob>(core_);
}
std::unique_ptr<SearchJob> Server::NewSearchJob() {
    return std::make_unique<SearchJob>(core_);
}
std::unique_ptr<Options> Server::NewOptions() {
    return std::make_unique<Options>(core_);
}
std::unique_ptr<WordListBuilder> Server::NewWordListBuilder() {
    return std::make_unique<WordListBuilder>(core_);
}

std::unique_ptr<FileConverter> Server::NewFileConverter() {
    return std::make_unique<FileConverter>(core_);
}

std::string Server::VirtualPathOf(const std::string& path, int flags, int options,
                                  const std::string& base) const {
    (void)flags;
    (void)options;
    if (!base.empty()) {
        const fs::path relative = fs::path(path).lexically_relative(base);
        // The relative path is empty when none can be formed, for instance between an absolute and
        // a relative path; a leading ".." means that the file lies outside `base`.
        if (!relative.empty() && relative.native().rfind("..", 0) != 0) {
            return relative.generic_string();
        }
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char c : fs::absolute(path).lexically_normal().string()) {
        // Unsigned, because a negative char would make the shift below index outside the hex
        // table.
        const auto b = static_cast<unsigned char>(c);
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') ||
                           (b >= '0' && b <= '9') || b == '/' || b == '-' || b == '_' || b == '.' ||
                           b == '~';
        if (plain) {
            url += c;
        } else {
            // Works byte by byte: a space becomes "%20", and a character of two UTF-8 bytes such
            // as C3 A9 becomes "%C3%A9".
            url += '%';
            url += kHex[b >> 4];
            url += kHex[b & 15];
        }
    }
    return url;
}

Options::Options(std::shared_ptr<detail::ServerCore> core) : core_(std::move(core)) {
    core_->Register("Options");
    // A private copy of the options: changes made to it reach the core, and so later jobs, when
    // Save is called.
    v_ = core_->Options();
}

Options::~Options() {
    core_->Unregister("Options");
}

int Options::Save() {
    // Replaces the whole set, so of two Options objects the last one saved wins, including for
    // values it never changed.
    core_->SetOptions(v_);
    core_->Log().Write("Options saved");
    return 0;
}

}  // namespace tvxengine
