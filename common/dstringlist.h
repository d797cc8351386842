// DStringList: a compact list of texts in one double-NUL-terminated buffer.
//
// Every item is stored as a NUL-terminated text, one after the other, with one more NUL after
// the last item ("one\0two\0\0"), the form handed to C interfaces that take a block of texts
// (such as an environment block). An array of pointers to the items, ended by a null pointer,
// gives indexed access. The list starts with a 1,024-byte buffer and room for 32 pointers;
// when an item does not fit, the buffer grows to twice its size plus the item's length plus
// one and the pointers are rebuilt. Out of memory throws DString::kOutOfMemory.
//
// An item ends at its first NUL byte. An empty item is kept in the list, but in the buffer
// form it reads as the end of the list.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace common {

class DStringList {
public:
    static constexpr uint32_t kInitialBufferSize = 1024;
    static constexpr uint32_t kInitialPointerRoom = 32;

    DStringList();
    DStringList(const DStringList& other);
    // Takes over the buffer; `other` is left an empty list.
    DStringList(DStringList&& other);
    DStringList& operator=(const DStringList& other);
    DStringList& operator=(DStringList&& other);
    ~DStringList();

    // Adds `item` (up to its first NUL) at the end.
    void append(std::string_view item);
    // Removes every item, keeping the buffer.
    void clear();

    int count() const { return static_cast<int>(pointers_.size()) - 1; }
    // The item at `index`; the empty text for an index outside the list.
    const char* item(int index) const;
    // The leading decimal number of the item (after white space, with an optional sign, as
    // atoi reads it, limited to 32 bits), or -1 when the item is blank or outside the list:
    //   "42 pages" => 42; "  -7" => -7; "abc" => 0; " \t" => -1
    int itemAsNumber(int index) const;
    // Index of the first item equal to `text`, or -1.
    int indexOf(std::string_view text) const;
    // As indexOf(), with ASCII letters compared without regard to case.
    int indexOfNoCase(std::string_view text) const;

    // The double-NUL-terminated block; an empty list reads "\0\0".
    const char* buffer() const { return buffer_; }
    // Bytes of the block: the items with their NULs and the final NUL (1 for an empty list).
    uint32_t bufferLength() const { return used_ + 1; }
    uint32_t bufferSize() const { return size_; }
    // The items as an array ended by a null pointer (argv-style).
    const char* const* items() const { return pointers_.data(); }

private:
    void rebuildPointers();
    void copyFrom(const DStringList& other);
    void takeFrom(DStringList& other);
    void becomeEmptyUnowned();

    char* buffer_ = nullptr;
    uint32_t size_ = 0;  // bytes allocated
    uint32_t used_ = 0;  // bytes of the items with their NULs, without the final extra NUL
    std::vector<const char*> pointers_;
};

}  // namespace common
