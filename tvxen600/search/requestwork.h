// Bounds on the work one search request may cause, and the check that ends long work early.
// A request of a thousand words, each a wildcard that stands for tens of thousands of index
// words, would otherwise hold millions of index words and take gigabytes and minutes.
#pragma once

#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include <xapian.h>

namespace tvxengine {
class JobStatusHandler;
}

namespace tvxengine::detail {

class JobControl;

// How many index words the words of one request may stand for. Every word counts with all the
// index words it stands for (its wildcard, pattern, fuzzy, phonic, stemmed and synonym forms
// that the index holds, or itself alone), once for each time it occurs in the request. Words
// inside a phrase of several words or on either side of a w/N count against `positional` as
// well: their positions are read too, which costs several times as much.
struct RequestWorkLimits {
    size_t indexWords = 100000;
    size_t positional = 10000;
    // Asked now and then during long work; true ends it with WorkStopped. May be empty.
    std::function<bool()> stop;
};

// The limits that a job's setting `maxIndexWords` gives: the setting itself (the default when
// it is 0 or less) and a tenth of it for the words whose positions are read.
RequestWorkLimits requestWorkLimits(int maxIndexWords);

// The request stands for more index words than its limits allow; what() is the job's error:
//   "Request error at position 41: the request is too broad: its words stand for more than
//    100,000 index words"
class RequestTooBroad : public std::runtime_error {
public:
    // `position` is that of the word (from 1) at which the count went past `bound`.
    RequestTooBroad(size_t position, size_t bound, bool positional);
};

// The work was ended by RequestWorkLimits::stop.
class WorkStopped : public std::exception {
public:
    const char* what() const noexcept override { return "The search was stopped"; }
};

// Whether the work of one search is to end: a stop asked of its job, a stop its status handler
// asks for, or its time limit passed. Asked for every index word looked at and every document
// matched, so it asks the handler (which may run the program's event loop) at most every
// 100 ms; the stop requests and the clock it reads at each call.
class StopCheck {
public:
    // `handler` may be null, `timeoutSeconds` 0 or less for no limit; the time counts from
    // `started`.
    StopCheck(const JobControl& control, JobStatusHandler* handler, int timeoutSeconds,
              std::chrono::steady_clock::time_point started);

    // True once the work is to end; true from then on.
    bool operator()();
    // True when it was the time limit that ended the work.
    bool TimedOut() const { return timedOut_; }

private:
    const JobControl& control_;
    JobStatusHandler* handler_;
    std::chrono::steady_clock::time_point deadline_;
    bool limited_;
    std::chrono::steady_clock::time_point nextAsk_;
    bool stopped_ = false;
    bool timedOut_ = false;
};

// Lets RequestWorkLimits::stop end Xapian's matching, which takes long for a request of many
// index words: asked about each document the match considers, it takes every one, or throws
// WorkStopped.
class StopDecider : public Xapian::MatchDecider {
public:
    explicit StopDecider(std::function<bool()> stop) : stop_(std::move(stop)) {}
    bool operator()(const Xapian::Document& document) const override;

private:
    std::function<bool()> stop_;
};

// The error of a search that its time limit ended before it found any document.
std::string timeLimitText(int timeoutSeconds);

}  // namespace tvxengine::detail
