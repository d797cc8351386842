/*
 * Finds the folders scriva works with and the configuration files inside them. The program folder
 * and the private folder are looked up on first need and kept in members, and LocateConfigFile
 * searches through both. The private folder starts as settings text in UTF-8, gets its
 * placeholders expanded, and becomes a system code page name before it is kept and tested.
 * StartFramework sets the locale for those conversions, so it has to run before HavePrivateDir.
 */
#include "scriva/tolvenixapp.h"

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>

#include "common/textencoding.h"
#include "platform/programpath.h"
#include "platform/xdgfolders.h"
#include "scriva/optiontable.h"
#include "scriva/scrivapaths.h"

using namespace common;

namespace fs = std::filesystem;

namespace {

// The text before the last "/" or "\"; empty when there is none.
std::string cutBeforeLastSeparator(std::string_view path) {
    const size_t last = path.find_last_of("\\/");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

// The folder itself when it exists or could be made with its parents; else empty.
std::string existingOrCreated(const std::string& folder) {
    if (folder.empty()) {
        return folder;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    // Asks for the folder itself, because create_directories returns false both on failure and
    // when the folder was already there.
    return fs::is_directory(folder, error) ? folder : std::string();
}

}  // namespace

TolvenixApp::TolvenixApp(EngineApi& engine, std::string programFolder)
    : engine_(engine), settings_(kRegistryKey), programFolder_(std::move(programFolder)) {
    engine_.GetVersion(&engineVersion_);
}

bool TolvenixApp::StartFramework() {
    std::setlocale(LC_ALL, "");  // an unknown locale leaves the "C" locale in place
    return !ProgramFolder().empty();
}

// A failed lookup keeps nothing, so the next call tries again; a folder given to the constructor
// is returned as it stands, without asking for the program file.
const std::string& TolvenixApp::ProgramFolder() {
    if (programFolder_.empty()) {
        std::string file;
        if (platform::programFilePath(file) == 0) {
            programFolder_ = cutBeforeLastSeparator(file);
        }
    }
    return programFolder_;
}

std::string TolvenixApp::AppDataFolder() {
    std::string folder = existingOrCreated(platform::xdgBaseFolder(platform::XdgBaseFolder::kData));
    if (folder.empty()) {
        folder = existingOrCreated(platform::xdgBaseFolder(platform::XdgBaseFolder::kConfig));
    }
    return folder;
}

bool TolvenixApp::IsUsableFolder(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    std::error_code error;
    if (!fs::is_directory(folder, error) && !fs::create_directory(folder, error)) {
        return false;
    }
    // A new file of a name nobody holds yet, made and removed again; "x" never reuses a file.
    uint32_t unique = static_cast<uint32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFFFF);
    for (int attempt = 0; attempt < 64; ++attempt, unique = unique * 1103515245u + 12345u) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08X.tmp", unique);
        const std::string name = joinFolderName(folder, std::string(kTempFilePrefix) + suffix);
        errno = 0;
        if (std::FILE* file = std::fopen(name.c_str(), "wx")) {
            std::fclose(file);
            return std::remove(name.c_str()) == 0;
        }
        // Only EEXIST, when another file already holds the name, is worth a new name; another
        // error, such as a missing write permission, would come back for the next name too and
        // ends the test at once.
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

int TolvenixApp::HavePrivateDir() {
    if (!privateDir_.empty()) {
        return 1;
    }
    std::string text = settings_.ReadText(kOptionPrivateDir, true);
    if (text.empty()) {
        return 0;
    }
    if (text.find('%') != std::string::npos) {
        static constexpr std::string_view kAppData = "%%AppData%%";
        static constexpr std::string_view kProgFolder = "%%ProgFolder%%";
        // The two placeholders go before expandEnvironmentNames, which also works on "%" signs and
        // could take the inner %AppData% for a variable. AppDataFolder may create folders, so it
        // is called only when its placeholder occurs.
        if (text.find(kAppData) != std::string::npos) {
            text = replaceAll(text, kAppData, systemCodePageToUtf8(AppDataFolder()));
        }
        if (text.find(kProgFolder) != std::string::npos) {
            // One level up: with the program in "/opt/tolvenix/bin" the placeholder becomes
            // "/opt/tolvenix".
            const std::string parent = cutBeforeLastSeparator(ProgramFolder());
            text = replaceAll(text, kProgFolder, systemCodePageToUtf8(parent));
        }
        if (text.find('%') != std::string::npos) {
            text = expandEnvironmentNames(text);
        }
    }
    // Settings written on Windows separate folders with "\".
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    privateDir_ = utf8ToSystemCodePage(text);
    return IsUsableFolder(privateDir_) ? 1 : 0;
}

bool TolvenixApp::LocateConfigFile(std::string_view name, std::string& path) {
    path.clear();
    const bool relative = isRelativeName(name);
    // A name that is not relative fills both places unchanged, and the && then keeps
    // HavePrivateDir, which may create a folder, from being called.
    const std::string candidates[] = {
        relative && HavePrivateDir() == 1 ? joinFolderName(privateDir_, name) : std::string(name),
        relative ? joinFolderName(ProgramFolder(), name) : std::string(name),
    };
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (!candidate.empty() && fs::exists(fs::absolute(candidate, error), error)) {
            path = candidate;
            return true;
        }
    }
    return false;
}
