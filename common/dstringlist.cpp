/*
 * Keeps a list of strings in one block, each item followed by its NUL and the last by one more,
 * with a parallel array of pointers into the block that ends in a null entry. append writes to the
 * block and the array together; when the block is reallocated, rebuildPointers derives the array
 * again by walking the items. used_ counts the items with their NULs but not the final one, so
 * "ab" and "c" give 5. A size_ of 0 marks the shared emptyBlock, which must not be freed or
 * written.
 */
#include "common/dstringlist.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/dstring.h"
#include "platform/asciitext.h"

namespace common {

namespace {

// The block of lists without a buffer of their own (moved-from lists); never written.
char emptyBlock[2] = {0, 0};

using platform::ascii::isCSpace;
using platform::ascii::isFormSpace;
using platform::ascii::toLower;

// Runs `grow` on the pointer array, turning the container's exception into the library's.
template <typename Grow>
void guardAllocation(Grow grow) {
    try {
        grow();
    } catch (const std::bad_alloc&) {
        throw DString::kOutOfMemory;
    }
}

}  // namespace

DStringList::DStringList() {
    buffer_ = static_cast<char*>(std::malloc(kInitialBufferSize));
    if (!buffer_)
        throw DString::kOutOfMemory;
    size_ = kInitialBufferSize;
    buffer_[0] = buffer_[1] = 0;
    guardAllocation([this] {
        pointers_.reserve(kInitialPointerRoom + 1);
        pointers_.push_back(nullptr);
    });
}

DStringList::DStringList(const DStringList& other) {
    // Sets size_ to 0 first, so that copyFrom finds no buffer to free.
    becomeEmptyUnowned();
    copyFrom(other);
}

DStringList::DStringList(DStringList&& other) {
    becomeEmptyUnowned();
    takeFrom(other);
}

DStringList& DStringList::operator=(const DStringList& other) {
    if (this != &other)
        copyFrom(other);
    return *this;
}

DStringList& DStringList::operator=(DStringList&& other) {
    if (this != &other)
        takeFrom(other);
    return *this;
}

DStringList::~DStringList() {
    if (size_ != 0)
        std::free(buffer_);
}

void DStringList::becomeEmptyUnowned() {
    buffer_ = emptyBlock;
    size_ = 0;
    used_ = 0;
    guardAllocation([this] { pointers_.assign(1, nullptr); });
}

void DStringList::copyFrom(const DStringList& other) {
    const uint32_t size = other.size_ != 0 ? other.size_ : kInitialBufferSize;
    char* copy = static_cast<char*>(std::malloc(size));
    if (!copy)
        throw DString::kOutOfMemory;
    // The items and the final NUL; an empty list gets its second NUL too.
    std::memcpy(copy, other.buffer_, other.used_ + 1u);
    if (other.used_ == 0)
        copy[1] = 0;
    // Both allocations are finished before the old buffer is released, so a failure leaves the
    // target list as it was. pointers_.size() also tells rebuildPointers how many items to find.
    try {
        pointers_.resize(other.pointers_.size());
    } catch (const std::bad_alloc&) {
        std::free(copy);
        throw DString::kOutOfMemory;
    }
    if (size_ != 0)
        std::free(buffer_);
    buffer_ = copy;
    size_ = size;
    used_ = other.used_;
    rebuildPointers();
}

void DStringList::takeFrom(DStringList& other) {
    if (size_ != 0)
        std::free(buffer_);
    buffer_ = other.buffer_;
    size_ = other.size_;
    used_ = other.used_;
    // The pointers stay valid without a rebuild, because the block they point into changes owner
    // but not address.
    pointers_.swap(other.pointers_);
    other.becomeEmptyUnowned();
}

void DStringList::rebuildPointers() {
    size_t offset = 0;
    for (size_t i = 0; i + 1 < pointers_.size(); ++i) {
        pointers_[i] = buffer_ + offset;
        // Stepping by strlen is sound because append cuts each item at its first NUL, so no item
        // holds one inside.
        offset += std::strlen(buffer_ + offset) + 1;
    }
    pointers_.back() = nullptr;
}

void DStringList::append(std::string_view item) {
    const size_t nul = item.find('\0');
    if (nul != std::string_view::npos)
        item = item.substr(0, nul);
    // The item, its NUL and the list's final NUL.
    const uint64_t needed = static_cast<uint64_t>(used_) + item.size() + 2;
    if (needed > size_) {
        uint64_t grown = 2 * static_cast<uint64_t>(size_) + item.size() + 1;
        // Matters when size_ is 0: a 3-byte item then computes 0 + 3 + 1 = 4 but needs 5, for its
        // own NUL and the final one.
        if (grown < needed)
            grown = needed;
        if (grown > UINT32_MAX)
            throw DString::kOutOfMemory;
        char* buffer = static_cast<char*>(size_ != 0 ? std::realloc(buffer_, grown)
                                                     : std::malloc(static_cast<size_t>(grown)));
        if (!buffer)
            throw DString::kOutOfMemory;
        // A fresh block has nothing copied into it, so the two NULs of an empty list are set here.
        if (size_ == 0)
            buffer[0] = buffer[1] = 0;
        buffer_ = buffer;
        size_ = static_cast<uint32_t>(grown);
        // Runs before the new entry is added, while the array still matches the items in the
        // block.
        rebuildPointers();
    }
    // Done before any byte of the item is written, so if the array cannot grow, the list still
    // holds its old items.
    guardAllocation([this] { pointers_.push_back(nullptr); });
    char* start = buffer_ + used_;
    if (!item.empty())
        std::memcpy(start, item.data(), item.size());
    start[item.size()] = 0;
    used_ += static_cast<uint32_t>(item.size()) + 1;
    buffer_[used_] = 0;
    // The former null entry takes the new item, and the one just pushed becomes the end mark.
    pointers_[pointers_.size() - 2] = start;
}

void DStringList::clear() {
    pointers_.assign(1, nullptr);
    used_ = 0;
    if (size_ != 0)
        buffer_[0] = buffer_[1] = 0;
}

const char* DStringList::item(int index) const {
    if (index < 0 || index >= count())
        return "";
    return pointers_[static_cast<size_t>(index)];
}

int DStringList::itemAsNumber(int index) const {
    const char* text = item(index);
    const char* start = text;
    // An item made up only of such space, an empty one or an index out of range gives -1, the same
    // result as the text "-1". A text without leading digits, such as "abc", gives 0.
    while (isFormSpace(*start))
        ++start;
    if (*start == 0)
        return -1;
    // atoi's reading: white space, an optional sign, the digits up to the first other byte.
    while (isCSpace(*text))
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    const int64_t limit = static_cast<int64_t>(INT32_MAX) + 1;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Holding the value at 2147483648 keeps long digit runs from overflowing. "4294967296"
        // ends as 2147483647 through the check below, and "-4294967296" as -2147483648.
        if (value > limit)
            value = limit;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    return static_cast<int>(value);
}

int DStringList::indexOf(std::string_view text) const {
    for (int i = 0; i < count(); ++i) {
        // The stored item is compared up to its NUL, so a text with a NUL inside matches nothing.
        if (text == pointers_[static_cast<size_t>(i)])
            return i;
    }
    return -1;
}

int DStringList::indexOfNoCase(std::string_view text) const {
    for (int i = 0; i < count(); ++i) {
        const char* candidate = pointers_[static_cast<size_t>(i)];
        size_t j = 0;
        while (j < text.size() && candidate[j] != 0 && toLower(candidate[j]) == toLower(text[j]))
            ++j;
        // Both must end together: "ab" matches neither "abc" nor "a".
        if (j == text.size() && candidate[j] == 0)
            return i;
    }
    return -1;
}

}  // namespace common
