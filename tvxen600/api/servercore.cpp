/*
 * Holds the engine's options and folders and turns them into a read-only settings snapshot with
 * the configuration files loaded. The snapshot is built at the first request and cached. Changing
 * the options or a folder drops it, so the next request reads the files again, while jobs that
 * hold the old snapshot keep it unchanged. One mutex guards options, folders and snapshot, another
 * the counts of live objects.
 */
#include "tvxen600/api/servercore.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tvxen600/documents/documentreader.h"
#include "tvxen600/support/utf8.h"

namespace tvxengine::detail {

namespace fs = std::filesystem;

namespace {

// False means that the file could not be opened, and leaves `out` alone; an empty file gives empty
// text and true. Binary mode passes the bytes on unchanged, as decodeText needs them to judge the
// encoding.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return true;
}

}  // namespace

std::string ServerCore::LocateFile(const std::string& name, const std::string& privateDir,
                                   const std::string& homeDir) {
    if (name.empty()) {
        return std::string();
    }
    std::error_code ec;
    // An absolute name is taken as it stands or not at all; the two folders are not tried for it.
    if (name[0] == '/') {
        return fs::exists(name, ec) ? name : std::string();
    }
    for (const std::string& folder : {privateDir, homeDir}) {
        // An unset folder is skipped, or the name would be looked up in the process's current
        // directory.
        if (!folder.empty()) {
            const std::string candidate = (fs::path(folder) / name).string();
            if (fs::exists(candidate, ec)) {
                return candidate;
            }
        }
    }
    return std::string();
}

std::shared_ptr<const EngineSettings> ServerCore::Build() const {
    auto s = std::make_shared<EngineSettings>();
    s->options = options_;
    s->homeDir = homeDir_;
    s->privateDir = privateDir_;
    s->breaker.hyphens = options_.hyphens;
    s->breaker.indexNumbers = options_.indexNumbers != 0;
    s->breaker.maxWordLength = options_.maxWordLength;
    const auto load = [&](const std::string& label, const std::string& name, std::string& text) {
        // A file that was never named is no error, so nothing is noted.
        if (name.empty()) {
            return false;
        }
        const std::string path = LocateFile(name, privateDir_, homeDir_);
        if (path.empty() || !readFile(path, text)) {
            s->errors.push_back(label + " not found: " + name);
            return false;
        }
        s->notes.push_back(label + ": " + path);
        return true;
    };
    std::string text;
    if (load("Noise word list", options_.noiseWordList, text)) {
        // Noise words go through the same breaker (without noise words) as the text.
        BreakerSettings plain = s->breaker;
        for (const Token& token : WordBreaker(plain).Break(decodeText(text))) {
            s->breaker.noiseWords.insert(token.term);
        }
    }
    if (load("Alphabet", options_.alphabet, text)) {
        // Every character of the file that is not blank counts as a letter.
        const std::string decoded = decodeText(text);
        size_t pos = 0;
        while (pos < decoded.size()) {
            const char32_t cp = decodeUtf8(decoded, pos);
            // The comparison also drops line breaks and other control characters, and the search
            // keeps a letter once however often the file has it.
            if (cp > ' ' && s->breaker.extraLetters.find(cp) == std::u32string::npos) {
                s->breaker.extraLetters += cp;
            }
        }
    }
    if (!options_.stemmingRulesFile.empty()) {
        const std::string path = LocateFile(options_.stemmingRulesFile, privateDir_, homeDir_);
        std::string error;
        // A file that was not located is still passed on under its given name, so that the error
        // text comes from LoadRules.
        if (s->stemmer.LoadRules(path.empty() ? options_.stemmingRulesFile : path, error)) {
            s->notes.push_back("Stemming rules: " + path);
        } else {
            s->errors.push_back(error);
        }
    }
    return s;
}

std::shared_ptr<const EngineSettings> ServerCore::Settings() {
    // Held during the whole build, so two jobs starting together load the files once, and a setter
    // waits until the snapshot is done.
    std::lock_guard<std::mutex> lock(settingsMutex_);
    if (!settings_) {
        settings_ = Build();
    }
    return settings_;
}

void ServerCore::SetOptions(const OptionValues& values) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    const std::string home = values.homeDir.empty() ? homeDir_ : values.homeDir;
    const std::string priv = values.privateDir.empty() ? privateDir_ : values.privateDir;
    options_ = values;
    homeDir_ = home;
    privateDir_ = priv;
    // Writes the folders in force back into the options. If the home folder is "/a" and `values`
    // leaves it empty, Options() still reports "/a"; clearing a folder takes SetHomeDir or
    // SetPrivateDir.
    options_.homeDir = home;
    options_.privateDir = priv;
    settings_.reset();
}

OptionValues ServerCore::Options() const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return options_;
}

std::string ServerCore::HomeDir() const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return homeDir_;
}

void ServerCore::SetHomeDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    homeDir_ = folder;
    options_.homeDir = folder;
    settings_.reset();
}

std::string ServerCore::PrivateDir() const {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    return privateDir_;
}

void ServerCore::SetPrivateDir(const std::string& folder) {
    std::lock_guard<std::mutex> lock(settingsMutex_);
    privateDir_ = folder;
    options_.privateDir = folder;
    settings_.reset();
}

void ServerCore::Register(const std::string& kind) {
    std::lock_guard<std::mutex> lock(objectsMutex_);
    ++objects_[kind];
}

void ServerCore::Unregister(const std::string& kind) {
    std::lock_guard<std::mutex> lock(objectsMutex_);
    // Erasing at zero keeps finished kinds out of LiveObjects. It also means that an Unregister
    // without a Register leaves no negative count behind.
    if (--objects_[kind] <= 0) {
        objects_.erase(kind);
    }
}

std::string ServerCore::LiveObjects() const {
    std::lock_guard<std::mutex> lock(objectsMutex_);
    std::string text;
    // The map yields the kinds in sorted order, one per line, as in "Options 2" followed by
    // "Server 1".
    for (const auto& [kind, count] : objects_) {
        text += kind + " " + std::to_string(count) + "\n";
    }
    return text;
}

}  // namespace tvxengine::detail
