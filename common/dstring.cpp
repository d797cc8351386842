/*
 * Implements the storage side of a byte string: allocation, growth, moving, searching and in-place
 * editing. Appends that do not fit go through makeRoom, which picks the new capacity, and
 * reallocate, which extends an owned buffer or swaps a borrowed one for a heap copy. ownsBuffer_
 * decides that choice and whether releaseBuffer may free. A moved-from string points at the shared
 * emptyText with capacity 0, so methods that shorten the text return early when there is nothing
 * to change.
 */
#include "common/dstring.h"

#include <cstdlib>
#include <cstring>

#include "platform/asciitext.h"

namespace common {

namespace {

// The shared text of strings without a buffer of their own (moved-from strings). Its
// capacity is 0, so nothing is ever written to it.
char emptyText[1] = {0};

using platform::ascii::equalsIgnoringCase;
using platform::ascii::isCSpace;
using platform::ascii::toLower;

// Position of `needle` in `haystack` at or after `from`, ASCII letters folded; npos when absent.
size_t findFolded(std::string_view haystack, std::string_view needle, size_t from) {
    // Handled first, because needle[0] below needs at least one byte.
    if (needle.empty())
        return from <= haystack.size() ? from : std::string_view::npos;
    if (needle.size() > haystack.size())
        return std::string_view::npos;
    const char first = toLower(needle[0]);
    // Cannot wrap, since the needle is no longer than the haystack here. A 3-byte needle in 10
    // bytes gives last = 7, and a larger `from` skips the loop.
    const size_t last = haystack.size() - needle.size();
    for (size_t i = from; i <= last; ++i) {
        if (toLower(haystack[i]) == first &&
            equalsIgnoringCase(haystack.substr(i + 1, needle.size() - 1), needle.substr(1)))
            return i;
    }
    return std::string_view::npos;
}

char* allocateText(uint32_t capacity) {
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(capacity) + 1));
    if (!buffer)
        throw DString::kOutOfMemory;
    return buffer;
}

}  // namespace

DString::DString() : capacity_(kDefaultCapacity), buffer_(allocateText(kDefaultCapacity)) {
    ownsBuffer_ = 1;
    buffer_[0] = 0;
}

DString::DString(std::string_view text) {
    if (text.size() > kMaximumCapacity)
        throw kOutOfMemory;
    length_ = static_cast<uint32_t>(text.size());
    capacity_ = length_ > kDefaultCapacity ? length_ : kDefaultCapacity;
    buffer_ = allocateText(capacity_);
    ownsBuffer_ = 1;
    if (length_)
        std::memcpy(buffer_, text.data(), length_);
    buffer_[length_] = 0;
}

DString::DString(char* buffer, uint32_t bufferSize) {
    if (!buffer || bufferSize == 0) {
        capacity_ = kDefaultCapacity;
        buffer_ = allocateText(capacity_);
        ownsBuffer_ = 1;
    } else {
        capacity_ = bufferSize - 1;
        buffer_ = buffer;
    }
    // Whatever the caller's buffer held is discarded. For a borrowed buffer ownsBuffer_ keeps its
    // initial 0, so the destructor does not free it.
    buffer_[0] = 0;
}

DString::DString(const DString& other) : DString(other.view()) {}

DString::DString(DString&& other) {
    // Only a heap buffer can change hands. A placed one belongs to a caller who may end its life
    // before this string's, so its bytes are copied instead.
    if (other.ownsBuffer_) {
        length_ = other.length_;
        capacity_ = other.capacity_;
        buffer_ = other.buffer_;
        ownsBuffer_ = 1;
        other.becomeEmptyUnowned();
    } else {
        becomeEmptyUnowned();
        assign(other.view());
        other.clear();
    }
}

DString& DString::operator=(const DString& other) {
    if (this != &other)
        assign(other.view());
    return *this;
}

DString& DString::operator=(DString&& other) {
    if (this == &other)
        return *this;
    // A placed target takes over the heap buffer only when the text does not fit its own. With
    // capacity 255, a 100-byte source is copied and the target stays placed; a 300-byte source
    // makes it an owning string.
    if (other.ownsBuffer_ && (ownsBuffer_ || other.length_ > capacity_)) {
        releaseBuffer();
        length_ = other.length_;
        capacity_ = other.capacity_;
        buffer_ = other.buffer_;
        ownsBuffer_ = 1;
        other.becomeEmptyUnowned();
    } else {
        // A placed string whose buffer holds the text stays placed; a placed source is copied.
        assign(other.view());
        other.clear();
    }
    return *this;
}

DString& DString::operator=(std::string_view text) {
    assign(text);
    return *this;
}

DString::~DString() {
    releaseBuffer();
}

void DString::releaseBuffer() {
    if (ownsBuffer_)
        std::free(buffer_);
    becomeEmptyUnowned();
}

void DString::becomeEmptyUnowned() {
    length_ = 0;
    capacity_ = 0;
    buffer_ = emptyText;
    ownsBuffer_ = 0;
}

void DString::reallocate(uint32_t capacity) {
    const size_t bytes = static_cast<size_t>(capacity) + 1;
    if (ownsBuffer_) {
        // A failed realloc leaves the old block intact, so buffer_ is replaced only after the
        // check and the string keeps its text when this throws.
        char* grown = static_cast<char*>(std::realloc(buffer_, bytes));
        if (!grown)
            throw kOutOfMemory;
        buffer_ = grown;
    } else {
        char* owned = allocateText(capacity);
        // The extra byte carries the NUL along. The borrowed buffer is not freed, as it still
        // belongs to the caller.
        std::memcpy(owned, buffer_, static_cast<size_t>(length_) + 1);
        buffer_ = owned;
        ownsBuffer_ = 1;
    }
    capacity_ = capacity;
}

void DString::makeRoom(uint64_t extra, bool singleChar) {
    // Summed in 64 bits, so a total beyond 32 bits is seen by the limit check instead of wrapping
    // to a small number.
    const uint64_t needed = static_cast<uint64_t>(length_) + extra;
    if (needed <= capacity_)
        return;
    if (needed > kMaximumCapacity)
        throw kOutOfMemory;
    // With capacity 1023 and length 1000, appending 100 bytes gives 1100 + 1023 = 2123; one
    // character on a full string gives 2047.
    uint64_t grown = singleChar ? 2 * static_cast<uint64_t>(capacity_) + 1 : needed + capacity_;
    // Leaving a borrowed buffer yields at least capacity 511: a full one of capacity 15 that takes
    // 10 more bytes computes 25 + 15 = 40 and is raised to 511.
    if (!ownsBuffer_ && grown < kMinimumOwnedBuffer - 1)
        grown = kMinimumOwnedBuffer - 1;
    if (grown > kMaximumCapacity)
        grown = kMaximumCapacity;
    reallocate(static_cast<uint32_t>(grown));
}

void DString::clear() {
    if (length_ == 0)
        return;
    length_ = 0;
    buffer_[0] = 0;
}

void DString::reserve(uint32_t capacity) {
    if (capacity <= capacity_)
        return;
    if (capacity > kMaximumCapacity)
        throw kOutOfMemory;
    // Unlike makeRoom, this adds no spare room beyond the request, apart from the same floor for a
    // string leaving a borrowed buffer.
    if (!ownsBuffer_ && capacity < kMinimumOwnedBuffer - 1)
        capacity = kMinimumOwnedBuffer - 1;
    reallocate(capacity);
}

void DString::setLength(uint32_t length) {
    if (length > length_) {
        makeRoom(length - length_, false);
        std::memset(buffer_ + length_, 0, length - length_);
    } else if (length == length_) {
        return;
    }
    length_ = length;
    buffer_[length_] = 0;
}

void DString::assign(std::string_view text) {
    // A piece of this string is never longer than its capacity, so clearing first cannot destroy
    // text that is still to be read.
    if (text.size() > capacity_) {
        clear();
        append(text);
        return;
    }
    // The text may lie inside this string's own buffer.
    if (!text.empty())
        std::memmove(buffer_, text.data(), text.size());
    length_ = static_cast<uint32_t>(text.size());
    // With capacity 0 the text is empty and the byte is already NUL; skipping the write keeps
    // emptyText untouched.
    if (capacity_ != 0)
        buffer_[length_] = 0;
}

void DString::appendGrowing(std::string_view text) {
    if (text.empty())
        return;
    // Appending a piece of this string to itself must survive the buffer moving.
    const bool inside = text.data() >= buffer_ && text.data() < buffer_ + length_;
    const size_t offset = inside ? static_cast<size_t>(text.data() - buffer_) : 0;
    makeRoom(text.size(), text.size() == 1);
    const char* source = inside ? buffer_ + offset : text.data();
    std::memmove(buffer_ + length_, source, text.size());
    length_ += static_cast<uint32_t>(text.size());
    buffer_[length_] = 0;
}

void DString::appendCharGrowing(char c) {
    makeRoom(1, true);
    buffer_[length_++] = c;
    buffer_[length_] = 0;
}

int DString::find(std::string_view text, int from) const {
    if (from < 0)
        from = 0;
    // A start equal to the length passes, so that an empty text is found at the end.
    if (static_cast<uint32_t>(from) > length_)
        return -1;
    const size_t at = view().find(text, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int DString::findNoCase(std::string_view text, int from) const {
    if (from < 0)
        from = 0;
    if (static_cast<uint32_t>(from) > length_)
        return -1;
    const size_t at = findFolded(view(), text, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

void DString::remove(int start, int count) {
    if (start < 0 || count <= 0 || static_cast<uint32_t>(start) >= length_)
        return;
    const uint32_t first = static_cast<uint32_t>(start);
    uint32_t removed = static_cast<uint32_t>(count);
    // Compared by subtraction, so start + count is never formed and cannot overflow. On 6 bytes,
    // remove(4, 100) removes 2.
    if (removed > length_ - first)
        removed = length_ - first;
    std::memmove(buffer_ + first, buffer_ + first + removed, length_ - first - removed);
    length_ -= removed;
    buffer_[length_] = 0;
}

void DString::cut(int length) {
    uint32_t kept;
    if (length >= 0) {
        kept = static_cast<uint32_t>(length);
    } else {
        // Widened before negating, because the smallest int has no positive counterpart in 32
        // bits.
        const uint64_t dropped = static_cast<uint64_t>(-static_cast<int64_t>(length));
        kept = dropped >= length_ ? 0 : length_ - static_cast<uint32_t>(dropped);
    }
    if (kept >= length_)
        return;
    length_ = kept;
    buffer_[length_] = 0;
}

void DString::trim() {
    uint32_t end = length_;
    while (end > 0 && isCSpace(buffer_[end - 1]))
        --end;
    uint32_t start = 0;
    while (start < end && isCSpace(buffer_[start]))
        ++start;
    if (start == 0 && end == length_)
        return;
    // The ranges may overlap, hence memmove. For "  ab " start is 2 and end is 4, so two bytes
    // move to the front.
    std::memmove(buffer_, buffer_ + start, end - start);
    length_ = end - start;
    buffer_[length_] = 0;
}

int DString::replaceTokenNoCase(std::string_view token, std::string_view value) {
    if (token.empty())
        return 0;
    if (findFolded(value, token, 0) != std::string_view::npos)
        return 0;
    size_t at = findFolded(view(), token, 0);
    if (at == std::string_view::npos)
        return 0;

    // Built apart from this string, so the source being scanned, and a token or value pointing
    // into it, stay unchanged until the loop is done.
    DString result;
    int replaced = 0;
    size_t copied = 0;
    while (at != std::string_view::npos) {
        result.append(view().substr(copied, at - copied));
        result.append(value);
        copied = at + token.size();
        ++replaced;
        // The search resumes behind the whole match, so matches never overlap: "aaa" with token
        // "aa" and value "b" becomes "ba", one replacement.
        at = findFolded(view(), token, copied);
    }
    result.append(view().substr(copied));
    *this = std::move(result);
    return replaced;
}

}  // namespace common
