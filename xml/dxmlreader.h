// DXmlReader: a small, forgiving, non-validating reader for the system's XML files (index
// library files, stemming rules files).
//
// It builds no tree. One scan records every element in document order in a flat table: name,
// text, nesting level and span (entries from the element through its last nested element).
// Lookups find elements by name, without regard to ASCII case, inside index ranges of that
// table. Attributes are not supported: a start tag is recorded under its whole bracket content.
// Malformed input ends the scan quietly; what was recorded until then stays.
//
//   load("<r><item><a>x</a><b>y</b></item></r>", "r")
//     => names r, item, a, b; values " ", " ", "x", "y"; levels 1, 2, 3, 3; spans 4, 3, 1, 1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xml {

// An index range of the element table, both ends included; (0, -1) is empty.
struct DXmlRange {
    int first = 0;
    int last = -1;

    bool empty() const { return last < first; }
    friend bool operator==(const DXmlRange&, const DXmlRange&) = default;
};

class DXmlReader {
public:
    // Nesting deeper than this ends the scan.
    static constexpr int kMaxDepth = 99;
    // A root name of this many bytes or more is not honoured: the whole text is kept.
    static constexpr size_t kMaxRootName = 120;

    // Empties the table, keeps the span of `text` that holds the root element (all of it when
    // `rootName` is blank or too long; nothing when the root start tag "<rootName>" is not
    // found) and scans it.
    void load(std::string_view text, std::string_view rootName);

    // Empties the table; unless `fileName` is blank, reads the file and, when its content is
    // not blank, loads it and remembers `fileName` as the source file name. A missing or
    // unreadable file leaves the table empty.
    void loadFile(const std::string& fileName, std::string_view rootName);

    // (0, count - 1).
    DXmlRange wholeRange() const { return {0, count() - 1}; }

    // Index of the first element in `range` named `name` (ASCII case ignored), or -1.
    int findElement(std::string_view name, DXmlRange range) const;

    // Indices of every element in `range` named `name`, in document order.
    std::vector<int> findAll(std::string_view name, DXmlRange range) const;

    // Subtree range of the element at list[i]; the empty range when i is out of the list.
    DXmlRange itemRange(const std::vector<int>& list, int i) const;

    // Subtree range of the first element named `name` in `range`; empty when there is none.
    DXmlRange elementRange(std::string_view name, DXmlRange range) const;

    // Sets `out` to the text of the first element named `name` in `range` (emptied when the
    // text is blank) and returns 0; returns -1 leaving `out` unchanged when there is none.
    int getValue(DXmlRange range, std::string_view name, std::string& out) const;

    // Like getValue, then resolves the text against the folder of the source file
    // (resolvePath). Returns -1 with `out` emptied when there is no element, its text is blank
    // or there is no source file name.
    int getPath(DXmlRange range, std::string_view name, std::string& out) const;

    // Subtree range of the element at `index`; empty for an index outside the table.
    DXmlRange subtreeRange(int index) const;

    int count() const { return static_cast<int>(levels_.size()); }
    // Name and text of the element at `index`; the empty text for an index outside the table.
    // A text that was empty after trimming reads as " ".
    std::string_view name(int index) const;
    std::string_view value(int index) const;
    // Level (1 for the outermost element) and span; 0 for an index outside the table.
    int level(int index) const;
    int span(int index) const;

    const std::string& sourceText() const { return source_; }
    const std::string& sourceFileName() const { return sourceFileName_; }
    void setSourceFileName(std::string fileName) { sourceFileName_ = std::move(fileName); }

private:
    // Where a name or value lives in the arena.
    struct TextSpan {
        size_t offset;
        size_t length;
    };

    void clear();
    void keepRootSpan(std::string_view rootName);
    void scan();
    void record(std::string_view name, std::string_view text, int level);
    TextSpan store(std::string_view text);

    std::string source_;
    std::string sourceFileName_;
    // Names and values live back to back in one arena, so a load makes few allocations.
    std::string arena_;
    std::vector<TextSpan> names_;
    std::vector<TextSpan> values_;
    std::vector<int32_t> levels_;
    std::vector<int32_t> spans_;
};

}  // namespace xml
