// The document velmora makes from one row of a table: its name, its text and its fields.
//
// A table T whose first column C holds v gives the name "T#C=v" ("T#C=" when v is null). The
// text holds one line per column, "name = value\r\n", the value as read (tabs kept). The fields
// hold "name\tvalue\t" per column, where the value has its tabs turned into spaces and an
// empty or null value becomes a single space, so that no field is empty.
//
// Bounds: a value is cut to its first kMaxValueBytes bytes when it is read here (name, text
// and fields all see the cut value); the text and the fields each keep whole lines or fields
// up to kMaxDocumentBytes and drop the columns after that.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

inline constexpr std::size_t kMaxValueBytes = 1024 * 1024;
inline constexpr std::size_t kMaxDocumentBytes = 16 * 1024 * 1024;

// One column of a row; no value for a null or one that could not be read.
struct ColumnValue {
    std::string name;
    std::optional<std::string> value;
};

struct RowDocument {
    std::string name;
    std::string text;
    std::string fields;
};

// `value` cut to kMaxValueBytes, never inside a UTF-8 character.
std::string BoundedValue(std::string value);

// The document of one row of `table`. `skipText` and `skipFields` leave those parts empty.
RowDocument MakeRowDocument(const std::string& table, const std::vector<ColumnValue>& columns,
                            bool skipText = false, bool skipFields = false);

}  // namespace velmora
