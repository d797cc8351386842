/*
 * Builds names in the user's temporary folder and writes files there. The folder comes from
 * userFolder, which asks the platform layer and turns a blank answer into ENOENT; only an
 * exclusive write leaves both folder and file to the platform layer. The path builders report
 * failure as an empty text, while temporaryFolder and writeTemporaryFile return the errno value,
 * which the two text functions can put into words.
 */
#include "common/temporaryfiles.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "common/paths.h"
#include "common/textencoding.h"
#include "platform/asciitext.h"
#include "platform/fileio.h"
#include "platform/scopedfd.h"
#include "platform/tempfolder.h"
#include "platform/tempfolderfile.h"

namespace common {

namespace {

bool isBlank(std::string_view text) {
    return platform::ascii::isAll(text, platform::ascii::isFormSpace);
}

// The user's temporary folder: 0, or the errno value when there is none. A blank $TMPDIR
// counts as none.
int userFolder(std::string& folder) {
    if (const int error = platform::userTempFolder(folder); error != 0) {
        folder.clear();
        return error;
    }
    // temporaryPath calls back() on the folder, so success must not be returned with an empty
    // text.
    if (isBlank(folder)) {
        folder.clear();
        return ENOENT;
    }
    return 0;
}

std::string systemMessage(int error) {
    return systemCodePageToUtf8(platform::systemErrorText(error));
}

}  // namespace

std::string temporaryPath(std::string_view name) {
    if (name.empty())
        name = "TempFile.tmp";
    std::string path;
    if (userFolder(path) != 0)
        return std::string();
    if (!isPathSeparator(name.front()) && !isPathSeparator(path.back())) {
        const size_t last = path.find_last_of("/\\");
        path += last == std::string::npos ? kPathSeparator : path[last];
    }
    path += name;
    return path;
}

std::string uniqueTemporaryPath(std::string_view baseName, uint32_t seconds, uint32_t clockCount) {
    const std::string base(baseName);
    char suffix[32];
    // The width 4 pads with spaces, not zeros: seconds of 0x1a give "_  1a". The longest suffix
    // takes 1 + 4 + 8 + 4 characters and the NUL, 18 bytes of the 32.
    std::snprintf(suffix, sizeof suffix, "_%4x%x.TMP", seconds & 0xFFFFu, clockCount);
    return temporaryPath(base + suffix);
}

std::string uniqueTemporaryPath(std::string_view baseName) {
    return uniqueTemporaryPath(baseName, static_cast<uint32_t>(std::time(nullptr)),
                               static_cast<uint32_t>(std::clock()));
}

int temporaryFolder(DString& folder, std::string_view name) {
    std::string path;
    const int error = userFolder(path);
    if (error == 0 && !isBlank(name))
        path = joinPath(path, name);
    // After an error path is still empty, so this also clears what the caller had in folder.
    folder.assign(path);
    return error;
}

std::string noTemporaryFolderText(int error) {
    return "there is no private temporary folder ($TMPDIR, else /tmp/tolvenix-<uid> of this user "
           "alone): " +
           systemMessage(error);
}

std::string ownFileProblemText(platform::OwnFileStatus status, int error) {
    switch (status) {
        case platform::OwnFileStatus::kOpened:
            return std::string();
        case platform::OwnFileStatus::kSymbolicLink:
            return "it is a symbolic link";
        case platform::OwnFileStatus::kNotRegular:
            return "it is not a regular file";
        case platform::OwnFileStatus::kOtherOwner:
            return "the file belongs to another user";
        case platform::OwnFileStatus::kOtherNames:
            return "the file has other names (hard links)";
        // This is the one status whose reason lies in the error number; the others have fixed
        // words.
        case platform::OwnFileStatus::kFailed:
            break;
    }
    return systemMessage(error);
}

int writeTemporaryFile(std::string_view name, std::string_view data, bool exclusive,
                       std::string& path) {
    // Cleared first so that a return without a folder does not leave an earlier path with the
    // caller.
    path.clear();
    if (exclusive)
        return platform::writeTempFolderFile(std::string(name), data, true, path);
    std::string folder;
    if (const int error = userFolder(folder); error != 0)
        return error;
    path = joinPath(folder, name);
    platform::ScopedFd file;
    int error = 0;
    if (platform::openOwnFileForAppend(path, file, error) != platform::OwnFileStatus::kOpened)
        return error;
    // Every write of the descriptor goes to the end, which after this is the start.
    if ((error = platform::setFileLength(file.get(), 0)) != 0 ||
        (error = platform::writeAll(file.get(), data)) != 0)
        return error;
    // A write error that the system reports only on closing still reaches the caller.
    return file.close();
}

}  // namespace common
