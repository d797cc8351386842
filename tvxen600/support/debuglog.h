// The engine's own log file.
#pragma once

#include <mutex>
#include <string>

namespace tvxengine::detail {

// Appends timestamped lines to a file; does nothing while not started. Thread-safe.
class DebugLog {
public:
    // Starts logging to `path` (appending); an empty path stops it.
    void Start(const std::string& path);
    void Stop();
    bool Active() const;
    std::string Path() const;
    // Adds "YYYY-MM-DD HH:MM:SS text" as one line; embedded line ends are kept.
    void Write(const std::string& text);

private:
    mutable std::mutex mutex_;
    std::string path_;
};

}  // namespace tvxengine::detail
