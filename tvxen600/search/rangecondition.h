// Conditions on a document's modification date and size: "date > 2024-01-01", "size < 100k".
#pragma once

#include <climits>
#include <string>

namespace tvxengine::detail {

// The document values that range conditions compare, each stored by the indexer as a
// Xapian::sortable_serialise'd number in its own value slot.
enum ValueSlot : unsigned {
    kValueModified = 0,  // seconds since 1970 (UTC)
    kValueSize = 1,      // bytes
};

// The documents whose value in `slot` lies from `low` to `high`, both included.
struct RangeCondition {
    ValueSlot slot = kValueModified;
    long long low = LLONG_MIN;
    long long high = LLONG_MAX;

    bool Holds(long long value) const { return value >= low && value <= high; }
};

// True when `name` ("date" or "size", in any case) names a range condition.
bool isRangeName(const std::string& name);

// True for <, <=, >, >= and =.
bool isRangeComparison(const std::string& comparison);

// Reads the condition `name` `comparison` `value`; false with the reason in `error` when the
// comparison or value cannot be read. Comparisons: <, <=, >, >=, =. Dates are YYYY-MM-DD in
// local time and mean the whole day; sizes are whole or decimal numbers of bytes, with k, m or g
// (1024, 1024², 1024³; a "b" may follow: "kb") after them:
//   date > 2024-01-01   => modified from 2024-01-02 00:00:00 on
//   date = 2024-01-01   => modified from 2024-01-01 00:00:00 to 23:59:59
//   date <= 2024-01-01  => modified up to 2024-01-01 23:59:59
//   size < 100k         => up to 102,399 bytes;  size >= 1.5m => from 1,572,864 bytes
bool readRangeCondition(const std::string& name, const std::string& comparison,
                        const std::string& value, RangeCondition& condition, std::string& error);

}  // namespace tvxengine::detail
