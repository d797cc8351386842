// The reading settings an index was built with, kept in the index itself, so that marking hits
// in a document later breaks it into the same words at the same positions as indexing did, even
// when the options have changed since.
#pragma once

#include <string>

#include <xapian.h>

#include "tvxen600/documents/wordbreaker.h"

namespace tvxengine::detail {

struct EngineSettings;

struct IndexReadingSettings {
    BreakerSettings breaker;
    int binaryFiles = 1;  // BinaryFilesMode
    std::string xmlIgnoreTags;
};

// The reading settings of `settings` (the options a job runs with).
IndexReadingSettings readingSettingsOf(const EngineSettings& settings);

// Writes `reading` into the index's metadata; an index keeps the settings it was created with
// (an index made before settings were kept takes those of the first job that adds to it).
void storeReadingSettings(Xapian::WritableDatabase& db, const IndexReadingSettings& reading);

// The settings kept in `db`; false (and `reading` untouched) when it keeps none.
bool loadReadingSettings(const Xapian::Database& db, IndexReadingSettings& reading);

// The settings kept in the index at `indexPath`; false (and `reading` untouched) when the index
// cannot be opened or keeps none.
bool loadReadingSettings(const std::string& indexPath, IndexReadingSettings& reading);

}  // namespace tvxengine::detail
