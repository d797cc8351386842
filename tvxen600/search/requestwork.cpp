/*
 * Bounds the work of a search and ends it early. It derives the limits on index words, words the
 * errors for broad requests and time limits, and decides when to stop. StopDecider asks a stop
 * function for each document and leaves the Xapian match by exception when told to stop.
 */
#include "tvxen600/search/requestwork.h"

#include <algorithm>

#include "engine/jobstatushandler.h"
#include "engine/searchjob.h"
#include "tvxen600/support/jobcontrol.h"

namespace tvxengine::detail {

namespace {

// The handler's CheckForAbort may run the program's event loop: it is not asked more often.
constexpr auto kHandlerInterval = std::chrono::milliseconds(100);

// `value` with "," between groups of three digits: 100000 => "100,000".
std::string grouped(size_t value) {
    std::string digits = std::to_string(value);
    // Works from the right, so an inserted comma does not shift the places still to come: 1234567
    // gets commas at 4, then at 1.
    for (size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

}  // namespace

RequestWorkLimits requestWorkLimits(int maxIndexWords) {
    RequestWorkLimits limits;
    limits.indexWords =
        static_cast<size_t>(maxIndexWords > 0 ? maxIndexWords : kDefaultMaxIndexWords);
    // At least 1, as a limit of 5 would otherwise divide to 0.
    limits.positional = std::max<size_t>(1, limits.indexWords / 10);
    return limits;
}

RequestTooBroad::RequestTooBroad(size_t position, size_t bound, bool positional)
    : std::runtime_error("Request error at position " + std::to_string(position) +
                         ": the request is too broad: its words " +
                         (positional ? "inside phrases and w/N " : "") + "stand for more than " +
                         grouped(bound) + " index words") {}

// A timeout of 0 or less means no limit. The handler is first asked 100 ms after `started`.
StopCheck::StopCheck(const JobControl& control, JobStatusHandler* handler, int timeoutSeconds,
                     std::chrono::steady_clock::time_point started)
    : control_(control),
      handler_(handler),
      deadline_(started + std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : 0)),
      limited_(timeoutSeconds > 0),
      nextAsk_(started + kHandlerInterval) {}

bool StopCheck::operator()() {
    // Once stopped, the answer stays true and the handler is not asked again.
    if (stopped_) {
        return true;
    }
    if (control_.StopLevel() != 0) {
        stopped_ = true;
        return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (limited_ && now > deadline_) {
        stopped_ = timedOut_ = true;
        return true;
    }
    if (handler_ != nullptr && now >= nextAsk_) {
        nextAsk_ = now + kHandlerInterval;
        stopped_ = handler_->CheckForAbort() != 0;
    }
    return stopped_;
}

bool StopDecider::operator()(const Xapian::Document&) const {
    // An empty stop function accepts every document.
    if (stop_ && stop_()) {
        throw WorkStopped();
    }
    return true;
}

std::string timeLimitText(int timeoutSeconds) {
    return "The search was stopped by its time limit of " + std::to_string(timeoutSeconds) +
           (timeoutSeconds == 1 ? " second" : " seconds") + " before it found any document";
}

}  // namespace tvxengine::detail
