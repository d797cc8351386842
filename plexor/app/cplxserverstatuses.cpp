#include "plexor/app/cplxserverstatuses.h"

#include <deque>
#include <mutex>
#include <utility>

#include "plxprot/plxprot.h"

namespace {

// Far more than the requests of the pages being loaded at one time.
constexpr size_t kRecentRequests = 256;

struct Record {
    std::mutex mutex;
    std::deque<std::pair<std::string, int>> recent;  // oldest first
};

Record& record() {
    static Record instance;
    return instance;
}

}  // namespace

void CPlxServerStatuses::Install() {
    plxSetStatusObserver(&CPlxServerStatuses::Record);
}

void CPlxServerStatuses::Record(const char* target, int status) {
    try {
        ::Record& state = record();
        std::lock_guard<std::mutex> lock(state.mutex);
        state.recent.emplace_back(target, status);
        if (state.recent.size() > kRecentRequests)
            state.recent.pop_front();
    } catch (...) {
        // A status that cannot be kept is only not known later.
    }
}

int CPlxServerStatuses::StatusOf(const std::string& target) {
    ::Record& state = record();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto entry = state.recent.rbegin(); entry != state.recent.rend(); ++entry) {
        if (entry->first == target)
            return entry->second;
    }
    return 0;
}
