// Prepares the documents of an index job on a second thread while the job's thread stores them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <xapian.h>

#include "tvxen600/index/docrecord.h"

namespace tvxengine::detail {

// One file made ready for the index.
struct PreparedFile {
    bool read = false;  // false: the file could not be read, and `why` says why
    std::string why;
    // false: read but not to be indexed (binary content left out, or a PDF that cannot be read,
    // and then `why` says why); true with `why` when reading had to leave part of it out
    bool parsed = false;
    int type = 0;  // DocType
    DocRecord record;
    Xapian::Document document;
    std::exception_ptr failure;  // what preparing threw; DocumentFeeder::Next throws it again
};

// Runs `prepare` for the items 0 .. count-1, in order, on its own thread, at most `ahead`
// items before the thread that takes the results with Next. Reading, parsing and word breaking
// of the next files so overlap with storing the current one, and the job's callbacks stay on
// the job's thread. `prepare` must not touch what the taking thread changes meanwhile.
class DocumentFeeder {
public:
    DocumentFeeder(size_t count, std::function<PreparedFile(size_t)> prepare, size_t ahead);
    // Stops the thread after the item it is preparing; the rest of the list is left.
    ~DocumentFeeder();
    DocumentFeeder(const DocumentFeeder&) = delete;
    DocumentFeeder& operator=(const DocumentFeeder&) = delete;

    // The result of the next item; waits until it is ready. Throws what `prepare` threw.
    // Not to be called more than `count` times.
    PreparedFile Next();

private:
    void Work();

    const size_t count_;
    const size_t ahead_;
    std::function<PreparedFile(size_t)> prepare_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PreparedFile> ready_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts once the rest is set up
};

}  // namespace tvxengine::detail
