#include "tvxen600/support/debuglog.h"

#include <ctime>
#include <fstream>

#include "tvxen600/support/timetext.h"

namespace tvxengine::detail {

void DebugLog::Start(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = path;
}

void DebugLog::Stop() {
    Start(std::string());
}

bool DebugLog::Active() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !path_.empty();
}

std::string DebugLog::Path() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

void DebugLog::Write(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) {
        return;
    }
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out) {
        return;
    }
    out << formatLocalTime(std::time(nullptr), "%Y-%m-%d %H:%M:%S ") << text << '\n';
}

}  // namespace tvxengine::detail
