// The consistency check of an index, made through a database opened for reading only, so that
// a user who may only read an index can verify it.
#pragma once

#include <string>
#include <vector>

#include <xapian.h>

namespace tvxengine::detail {

// Reads every table of `db` (documents, their records and word lists, every word's document
// list and positions) and says what does not agree: a document without a record, a document
// whose length differs from its words, a word counted in a document more often than it has
// positions there, a word whose document count differs from the documents listing it, totals
// that differ from the documents. Empty when all agree. Reading may also throw Xapian's error
// for a damaged table, which the caller reports. Damage that the reader passes over silently
// shows as such a disagreement.
std::vector<std::string> checkIndex(const Xapian::Database& db);

}  // namespace tvxengine::detail
