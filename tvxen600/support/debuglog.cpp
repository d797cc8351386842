/*
 * Appends time-stamped lines to a log file that Start chooses and Stop closes. One mutex guards
 * the descriptor, the path and the last problem, so threads may share a log. A file that cannot be
 * opened for want of its folder is tried again at each Write; any other refusal lasts until the
 * next Start.
 */
#include "tvxen600/support/debuglog.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include "platform/ownfile.h"
#include "platform/tempfolder.h"
#include "tvxen600/support/timetext.h"

namespace tvxengine::detail {

namespace {

std::string systemMessage(int error) {
    return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::string DebugLog::Start(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The earlier log is closed and forgotten first, so a failed Start leaves no log running.
    file_.reset();
    path_.clear();
    waitsForFolder_ = false;
    problem_.clear();
    if (path.empty()) {
        return problem_;
    }
    path_ = path;
    // A bare name goes into the user's private temporary folder; a path with a slash is used as it
    // stands.
    if (path.find('/') == std::string::npos) {
        std::string folder;
        if (const int error = platform::userTempFolder(folder); error != 0) {
            path_.clear();
            problem_ = "The debug log " + path +
                       " is not written: there is no private temporary folder ($TMPDIR, else "
                       "/tmp/tolvenix-<uid> of this user alone): " +
                       systemMessage(error);
            return problem_;
        }
        path_ = folder + "/" + path;
    }
    Open();
    return problem_;
}

// The caller must hold the mutex. Locking it here would block for good, because Start and Write
// call this with it held.
void DebugLog::Open() {
    platform::ScopedFd file;
    int error = 0;
    std::string why;
    switch (platform::openOwnFileForAppend(path_, file, error)) {
        case platform::OwnFileStatus::kOpened:
            file_ = std::move(file);
            waitsForFolder_ = false;
            // A late success from Write also clears the problem that Start reported.
            problem_.clear();
            return;
        case platform::OwnFileStatus::kSymbolicLink:
            why = "it is a symbolic link";
            break;
        case platform::OwnFileStatus::kNotRegular:
            why = "it is not a regular file";
            break;
        case platform::OwnFileStatus::kOtherOwner:
            why = "the file belongs to another user";
            break;
        case platform::OwnFileStatus::kOtherNames:
            why = "the file has other names (hard links)";
            break;
        case platform::OwnFileStatus::kFailed:
            why = systemMessage(error);
            break;
    }
    // The message is built before the path is cleared below, since it names the path.
    problem_ = "The debug log " + path_ + " is not written: " + why;
    // A missing folder may yet be made; anything else under the name stays refused.
    waitsForFolder_ = error == ENOENT;
    if (!waitsForFolder_) {
        path_.clear();
    }
}

void DebugLog::Stop() {
    // An empty path closes the log and opens none. Start takes the lock itself, so it must not be
    // held here.
    Start(std::string());
}

bool DebugLog::Active() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // While the folder is missing this is false, although Path still gives the name.
    return file_.valid();
}

std::string DebugLog::Path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

std::string DebugLog::Problem() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return problem_;
}

void DebugLog::Write(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_.valid() && waitsForFolder_) {
        Open();
    }
    // Text written while no file is open is dropped, not kept for later.
    if (!file_.valid()) {
        return;
    }
    // One write per line: other writers of the file (O_APPEND) cannot come in between.
    platform::writeAll(file_.get(),
                       formatLocalTime(std::time(nullptr), "%Y-%m-%d %H:%M:%S ") + text + '\n');
}

}  // namespace tvxengine::detail
