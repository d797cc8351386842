/*
 * Runs the handler on a fixed set of threads: submit queues a job, a worker takes the oldest, and
 * its reply stays in done_ until takeDone collects it. One mutex guards the queues, the byte count
 * and the stop flag, while the handler and the ready callback run outside it. Taking replies does
 * not lower the count; the caller must report their bytes to releaseOutput, or the workers stall
 * at the budget.
 */
#include "tvxsearch/serve/workerpool.h"

#include <algorithm>

namespace tvxsearch::serve {

WorkerPool::WorkerPool(size_t threads, size_t maxWaiting, size_t outputBudget, HttpHandler handler,
                       std::function<void()> ready)
    : maxWaiting_(maxWaiting),
      outputBudget_(outputBudget),
      handler_(std::move(handler)),
      ready_(std::move(ready)) {
    for (size_t i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    stop();
}

bool WorkerPool::submit(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || waiting_.size() >= maxWaiting_) {
            return false;
        }
        waiting_.push_back(std::move(job));
    }
    wake_.notify_one();
    return true;
}

std::vector<WorkerPool::Done> WorkerPool::takeDone() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Done> done;
    done.swap(done_);
    return done;
}

void WorkerPool::releaseOutput(size_t bytes) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The count is unsigned; without the bound, releasing too much would wrap it round to a
        // huge value and block the workers.
        output_ -= std::min(bytes, output_);
    }
    wake_.notify_all();
}

void WorkerPool::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
    // Emptying the list lets the destructor call stop again after an explicit stop.
    threads_.clear();
}

void WorkerPool::work() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] {
                return stopping_ || (!waiting_.empty() && output_ < outputBudget_);
            });
            if (stopping_) {
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        if (job.gone->load()) {
            continue;  // the client went while the request waited
        }
        Done done;
        done.connection = job.connection;
        const std::shared_ptr<std::atomic<bool>> gone = job.gone;
        job.request.clientGone = [gone] { return gone->load(); };
        try {
            handler_(job.request, done.reply);
        } catch (...) {
            done.reply = ServeReply();
            done.reply.body = "The request could not be answered\n";
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            output_ += done.reply.body.size();
            done_.push_back(std::move(done));
        }
        // Called with the mutex released, so the callback may itself call takeDone.
        ready_();
    }
}

}  // namespace tvxsearch::serve
