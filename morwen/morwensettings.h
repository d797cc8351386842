// What morwen's index and search dialogs keep in the sample programs' shared settings
// (application "TolvenixEngineDemo6", section "Settings"). Absent values read as empty and an
// absent "CreateIndex" as unchecked.
#pragma once

#include <string>

namespace morwen {

// The index dialog's saved fields.
struct IndexSettings {
    std::string indexPath;       // "IndexPath"
    std::string dirToIndex;      // "ToAddDir"
    std::string includeFilters;  // "ToAddIncludeFilters"
    std::string excludeFilters;  // "ToAddExcludeFilters"
    bool createIndex = false;    // "CreateIndex", "1" or "0"

    static IndexSettings Load();
    // Writes the fields, and the index path also as "IndexesToSearch" for the search dialog.
    void Save() const;
};

// The search dialog's saved fields.
struct SearchSettings {
    std::string indexesToSearch;  // "IndexesToSearch"
    std::string request;          // "Request"

    static SearchSettings Load();
    void Save() const;
};

}  // namespace morwen
