#include "tvxen600/support/jobcontrol.h"

#include <chrono>
#include <exception>

namespace tvxengine::detail {

JobControl::~JobControl() {
    if (thread_.joinable()) {
        RequestStop(-1);
        thread_.join();
    }
}

bool JobControl::Claim() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_) {
        errors_.push_back("A job can be executed only once");
        return false;
    }
    started_ = true;
    return true;
}

void JobControl::Finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    done_.notify_all();
}

void JobControl::Guarded(const std::function<void()>& body) {
    // Nothing a job meets may leave it: not on the caller's thread, not on its own.
    try {
        body();
    } catch (const std::exception& e) {
        AddError(std::string("The job stopped: ") + e.what());
    } catch (...) {
        AddError("The job stopped on an unknown error");
    }
}

bool JobControl::RunHere(const std::function<void()>& body) {
    if (!Claim()) {
        return false;
    }
    Guarded(body);
    Finish();
    return true;
}

bool JobControl::Start(std::function<void()> body) {
    if (!Claim()) {
        return false;
    }
    // A thread that cannot be made (the process or user is out of threads: std::system_error)
    // ends the job at once with the reason among its errors, so that nobody waits for it.
    try {
        thread_ = std::thread([this, body = std::move(body)]() {
            Guarded(body);
            Finish();
        });
    } catch (const std::exception& e) {
        AddError(std::string("The job's thread could not be started: ") + e.what());
        Finish();
    }
    return true;
}

bool JobControl::WaitDone(int milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!started_) {
        return true;
    }
    done_.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                   [this] { return finished_; });
    return finished_;
}

void JobControl::RequestStop(int level) {
    int current = stop_.load();
    while (level < current && !stop_.compare_exchange_weak(current, level)) {
    }
}

void JobControl::AddError(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    errors_.push_back(text);
}

std::vector<std::string> JobControl::Errors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

bool JobControl::HasErrors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return !errors_.empty();
}

}  // namespace tvxengine::detail
