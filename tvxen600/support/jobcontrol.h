// Running a job once, on the caller's thread or its own, with stop requests.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tvxengine::detail {

// The life of one job: Execute or Start runs `body` once; stop requests are kept as the most
// severe level asked for (0 none, -1 keep work, -2 undo); errors are collected.
class JobControl {
public:
    ~JobControl();  // asks a running job to stop keeping its work, then waits for it

    // Runs `body` on this thread; false when the job already ran.
    bool RunHere(const std::function<void()>& body);
    // Runs `body` on a new thread; false when the job already ran. When no thread can be
    // made, the job ends at once with that error instead.
    bool Start(std::function<void()> body);
    // True once the job has ended (or was never started), waiting up to `milliseconds`.
    bool WaitDone(int milliseconds);

    void RequestStop(int level);
    int StopLevel() const { return stop_.load(); }

    void AddError(const std::string& text);
    std::vector<std::string> Errors() const;
    bool HasErrors() const;

private:
    bool Claim();
    void Guarded(const std::function<void()>& body);
    void Finish();

    std::atomic<int> stop_{0};
    mutable std::mutex mutex_;
    std::condition_variable done_;
    bool started_ = false;
    bool finished_ = false;
    std::thread thread_;
    std::vector<std::string> errors_;
};

}  // namespace tvxengine::detail
