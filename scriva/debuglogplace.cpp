/*
 * Picks a place for the engine's log and tests that the file can be opened there before its name
 * is handed back. debugLogPath asks isOwnFolderToWrite about the home folder and turns to the data
 * folder only when that says no; once a folder is chosen, a file that will not open ends the
 * attempt. Every empty result comes with a reason in `why`, which is left untouched on success.
 */
#include "scriva/debuglogplace.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/ownfile.h"
#include "platform/privatemodule.h"
#include "scriva/batchrunner.h"
#include "scriva/tolvenixapp.h"

namespace fs = std::filesystem;

bool isOwnFolderToWrite(const std::string& folder) {
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (error || !fs::is_directory(status) || !platform::isWritableFolder(folder)) {
        return false;
    }
    // One of these bits is enough to refuse: 0775 leaves the group bit and fails, 0755 leaves none
    // and passes.
    const fs::perms others = fs::perms::group_write | fs::perms::others_write;
    return (status.permissions() & others) == fs::perms::none &&
           platform::installedPrefixOf(folder).empty();
}

std::string debugLogPath(const std::string& homeFolder, std::string& why) {
    std::string folder = homeFolder;
    if (!isOwnFolderToWrite(folder)) {
        const std::string data = TolvenixApp::AppDataFolder();
        if (data.empty()) {
            why = "the home folder " + homeFolder +
                  " cannot hold it, and there is no data folder ($XDG_DATA_HOME, else "
                  "~/.local/share) to hold it instead";
            return std::string();
        }
        folder = data + "/" + kDebugLogDataFolder;
        std::error_code error;
        std::error_code ignored;
        // The result is true only when the folder was newly made, so the mode of an existing one
        // is left alone.
        if (fs::create_directories(folder, error)) {
            fs::permissions(folder, fs::perms::owner_all, ignored);
        }
        if (!fs::is_directory(folder, ignored)) {
            why = "the folder " + folder + " cannot be made" +
                  (error ? ": " + error.message() : std::string(": a file holds its name"));
            return std::string();
        }
    }
    const std::string path = folder + "/" + BatchRunner::kLogFileName;
    platform::ScopedFd file;
    int error = 0;
    if (platform::openOwnFileForAppend(path, file, error) != platform::OwnFileStatus::kOpened) {
        why = "the file " + path +
              " cannot be written: " + std::error_code(error, std::generic_category()).message();
        return std::string();
    }
    return path;
}
