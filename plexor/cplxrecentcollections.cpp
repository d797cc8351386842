/*
 * Keeps the list in a fixed number of numbered profile values. Add reads it through Entries,
 * reorders it in memory and writes every slot back, so values that Entries passes over vanish with
 * the next Add.
 */
#include "plexor/cplxrecentcollections.h"

#include <algorithm>

#include "plexor/cplxcollectionchoice.h"
#include "plexor/cplxprofile.h"

namespace {

constexpr const char* kSection = "Recent File List";

std::string entryName(size_t index) {
    return "File" + std::to_string(index + 1);
}

}  // namespace

std::vector<std::string> CPlxRecentCollections::Entries(const CPlxProfile& profile) {
    std::vector<std::string> entries;
    for (size_t i = 0; i < kEntries; ++i) {
        std::string entry = profile.GetString(kSection, entryName(i), std::string());
        // A rejected slot is skipped and does not end the list: with "File1" empty, "File2"
        // becomes the first entry.
        if (entry.empty() || entry.front() != '/' ||
            entry.size() > CPlxCollectionChoice::kMaxPathLength ||
            entry.find('\0') != std::string::npos ||
            std::find(entries.begin(), entries.end(), entry) != entries.end())
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool CPlxRecentCollections::Add(CPlxProfile& profile, const std::string& folder) {
    std::vector<std::string> entries = Entries(profile);
    // Erasing before inserting keeps the others: adding C to A, B, C, D gives C, A, B, D, while
    // adding E gives E, A, B, C.
    entries.erase(std::remove(entries.begin(), entries.end(), folder), entries.end());
    entries.insert(entries.begin(), folder);
    entries.resize(std::min(entries.size(), kEntries));
    bool written = true;
    // Unused slots are overwritten with empty text to clear old entries. The write stands left of
    // &&, so one failure does not stop the later slots.
    for (size_t i = 0; i < kEntries; ++i)
        written = profile.WriteString(kSection, entryName(i),
                                      i < entries.size() ? entries[i] : std::string()) &&
                  written;
    return written;
}
