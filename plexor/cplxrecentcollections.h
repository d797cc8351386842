// CPlxRecentCollections: the collections opened, most recent first, kept as the recent-file
// list of the registry profile: section "Recent File List", text values "File1" to "File4"
// (HKEY_CURRENT_USER\Software\Tolvenix Corp.\plexor\Recent File List\File1, ...), each the
// data folder of a collection. The first entry is the collection opened last.
#pragma once

#include <string>
#include <vector>

class CPlxProfile;

class CPlxRecentCollections {
public:
    static constexpr size_t kEntries = 4;

    // The entries, most recent first. The profile is outside input: only absolute paths of at
    // most CPlxCollectionChoice::kMaxPathLength bytes count, each once; empty and other values
    // are passed over.
    static std::vector<std::string> Entries(const CPlxProfile& profile);
    // Puts `folder` first, dropping an equal entry further down and the oldest beyond four.
    // False when the profile cannot be written.
    static bool Add(CPlxProfile& profile, const std::string& folder);
};
