// The engine's own log file.
#pragma once

#include <mutex>
#include <string>

#include "platform/scopedfd.h"

namespace tvxengine::detail {

// Appends timestamped lines to a file; does nothing while not started. Thread-safe.
//
// The file is opened for appending (platform/ownfile.h): a symbolic link under its name is not
// followed, and a file that is not a regular file of the user's own with one name is not
// written, so that a log in a shared folder cannot be turned into another file or added to
// another user's. A name without a folder ("debuglog.txt") lies in the user's private temporary
// folder (platform/tempfolder.h); when there is none, the log is not written. A log whose
// folder does not exist yet (the private folder, made by Initialize) is opened by the first
// line written once it does.
class DebugLog {
public:
    // Starts logging to `path`; an empty path stops it. Returns Problem().
    std::string Start(const std::string& path);
    void Stop();
    // True while the log file is open.
    bool Active() const;
    // The file written, with its folder, also while it waits for its folder; empty while
    // logging is off.
    std::string Path() const;
    // Why the log is not written ("The debug log /tmp/x/debuglog.txt is not written: it is a
    // symbolic link"), or "" when it is, or none is named.
    std::string Problem() const;
    // Adds "YYYY-MM-DD HH:MM:SS text" as one line; embedded line ends are kept.
    void Write(const std::string& text);

private:
    void Open();  // with mutex_ held

    mutable std::mutex mutex_;
    std::string path_;
    bool waitsForFolder_ = false;
    std::string problem_;
    platform::ScopedFd file_;
};

}  // namespace tvxengine::detail
