/*
 * Passes prepared files from a worker thread to the caller through a bounded queue: Work appends
 * to ready_ in item order and Next takes from the front. mutex_ guards ready_ and stopping_, while
 * changed_ signals a new item, a freed place and the stop.
 */
#include "tvxen600/index/documentfeeder.h"

#include <utility>

namespace tvxengine::detail {

// An `ahead` of 0 becomes 1; otherwise Work would wait for room forever and Next with it.
DocumentFeeder::DocumentFeeder(size_t count, std::function<PreparedFile(size_t)> prepare,
                               size_t ahead)
    : count_(count),
      ahead_(ahead > 0 ? ahead : 1),
      prepare_(std::move(prepare)),
      thread_([this] { Work(); }) {}

DocumentFeeder::~DocumentFeeder() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DocumentFeeder::Work() {
    for (size_t i = 0; i < count_; ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ready_.size() < ahead_; });
            if (stopping_) {
                return;
            }
        }
        // Prepared without the lock, so Next can take finished items meanwhile.
        PreparedFile file;
        try {
            file = prepare_(i);
        } catch (...) {
            file = PreparedFile();
            file.failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.push_back(std::move(file));
        }
        changed_.notify_all();
    }
}

PreparedFile DocumentFeeder::Next() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty(); });
    PreparedFile file = std::move(ready_.front());
    ready_.pop_front();
    lock.unlock();
    changed_.notify_all();
    if (file.failure) {
        std::rethrow_exception(file.failure);
    }
    return file;
}

}  // namespace tvxengine::detail
