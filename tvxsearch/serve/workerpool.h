// The worker threads of tvxsearch's server: they answer whole requests that the event loop hands
// them and hand the replies back; they never touch a client's connection, so a slow client
// holds none of them.
//
// Bounded: at most `maxWaiting` requests wait for a worker (submit refuses more), and while the
// replies handed back but not yet sent hold more than `outputBudget` bytes together, no worker
// starts another request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tvxsearch/serve/httpserve.h"

namespace tvxsearch::serve {

class WorkerPool {
public:
    struct Job {
        uint64_t connection = 0;  // the event loop's name for the connection
        ServeRequest request;
        std::shared_ptr<std::atomic<bool>> gone;  // set by the loop when the client goes
    };
    struct Done {
        uint64_t connection = 0;
        ServeReply reply;
    };

    // `ready` is called (on a worker thread) whenever a reply can be taken with takeDone.
    WorkerPool(size_t threads, size_t maxWaiting, size_t outputBudget, HttpHandler handler,
               std::function<void()> ready);
    ~WorkerPool();  // stop()
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues a request; false when `maxWaiting` requests wait already.
    bool submit(Job job);
    // The replies made since the last call.
    std::vector<Done> takeDone();
    // `bytes` of the replies taken have been sent or dropped.
    void releaseOutput(size_t bytes);
    // Ends the threads once their current request is answered; waiting requests are dropped.
    void stop();

private:
    void work();

    const size_t maxWaiting_;
    const size_t outputBudget_;
    const HttpHandler handler_;
    const std::function<void()> ready_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<Job> waiting_;
    std::vector<Done> done_;
    size_t output_ = 0;  // bytes of replies made and not yet released
    std::vector<std::thread> threads_;
};

}  // namespace tvxsearch::serve
