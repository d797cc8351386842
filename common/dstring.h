// DString: the growable byte string of the common library.
//
// A DString holds a length, a capacity (the bytes available before the terminating NUL), a
// buffer and whether it owns that buffer. The buffer always holds a NUL after the last byte,
// so c_str() can be handed to any C function. Texts are bytes, as a rule UTF-8; comparisons
// "without regard to case" fold ASCII letters only.
//
// Capacity rules, which callers that place a string on their own buffer rely on:
//   - DString() has capacity 1,023 (a 1,024-byte buffer).
//   - DString(buffer, size) uses the caller's buffer, capacity size - 1, without owning it;
//     when the text must grow past it, it moves to an owned buffer of at least 512 bytes.
//   - Appending n bytes that do not fit grows the capacity to length + n + old capacity;
//     appending one character that does not fit grows it to 2 * old capacity + 1.
// When memory runs out, or a capacity would pass 32 bits, the string throws the text
// kOutOfMemory ("Out of memory") as a `const char*`; it is the one exception of the library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

class DString {
public:
    static constexpr uint32_t kDefaultCapacity = 1023;
    static constexpr uint32_t kMinimumOwnedBuffer = 512;
    static constexpr uint32_t kMaximumCapacity = 0xFFFFFFFEu;
    static constexpr const char* kOutOfMemory = "Out of memory";

    // An empty string with the default capacity.
    DString();
    // A copy of `text` (capacity the default, or the text's length when that is larger).
    explicit DString(std::string_view text);
    // An empty string placed on `buffer` of `bufferSize` bytes, which the caller keeps alive
    // for the string's lifetime. A size of 0 cannot hold the NUL and gives a default string.
    DString(char* buffer, uint32_t bufferSize);
    DString(const DString& other);
    // Takes over an owned buffer; the text of a placed string is copied. `other` is left empty.
    DString(DString&& other);
    DString& operator=(const DString& other);
    DString& operator=(DString&& other);
    DString& operator=(std::string_view text);
    ~DString();

    uint32_t length() const { return length_; }
    uint32_t capacity() const { return capacity_; }
    bool ownsBuffer() const { return ownsBuffer_ != 0; }
    bool isEmpty() const { return length_ == 0; }
    const char* c_str() const { return buffer_; }
    // The writable bytes: length() of text plus the NUL, room for capacity() in all.
    char* data() { return buffer_; }
    std::string_view view() const { return std::string_view(buffer_, length_); }
    operator std::string_view() const { return view(); }
    std::string toStdString() const { return std::string(buffer_, length_); }
    char operator[](uint32_t index) const { return buffer_[index]; }
    bool operator==(std::string_view text) const { return view() == text; }

    // Empties the text, keeping the buffer.
    void clear();
    // Makes room for `capacity` bytes of text; never shrinks.
    void reserve(uint32_t capacity);
    // Sets the length; a longer text is filled with NUL bytes, a shorter one is cut.
    void setLength(uint32_t length);
    void assign(std::string_view text);
    void append(std::string_view text) {
        if (text.size() > capacity_ - length_)
            return appendGrowing(text);
        if (text.empty())
            return;
        // The text fits, so it stays valid even when it is a piece of this string.
        std::memmove(buffer_ + length_, text.data(), text.size());
        length_ += static_cast<uint32_t>(text.size());
        buffer_[length_] = 0;
    }
    void appendChar(char c) {
        if (length_ == capacity_)
            return appendCharGrowing(c);
        buffer_[length_++] = c;
        buffer_[length_] = 0;
    }
    DString& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    DString& operator+=(char c) {
        appendChar(c);
        return *this;
    }

    // Position of the first `text` at or after `from`, or -1. An empty text is found at
    // `from` when that lies inside the string or at its end.
    int find(std::string_view text, int from = 0) const;
    // As find(), with ASCII letters compared without regard to case.
    int findNoCase(std::string_view text, int from = 0) const;
    // Removes `count` bytes from `start`, clipped to the text; nothing outside it.
    void remove(int start, int count);
    // Keeps the first `length` bytes; a negative length drops that many from the end:
    //   "abcdef".cut(2) => "ab"; "abcdef".cut(-2) => "abcd"; "abc".cut(-5) => ""
    void cut(int length);
    // Removes white space (space, tab, line feed, vertical tab, form feed, carriage return)
    // at the end, then at the start.
    void trim();
    // Replaces every `token`, matched without regard to case, by `value`, and returns the
    // number of replacements. When `value` itself contains the token (any case) nothing is
    // replaced at all. The scan goes on after each inserted value, so a value is never scanned
    // again: a token that an insertion forms together with the text around it stays.
    //   "<p>%%URL%%</p><p>%%url%%</p>" with ("%%URL%%", "x") => "<p>x</p><p>x</p>", 2
    int replaceTokenNoCase(std::string_view token, std::string_view value);

    void appendInt32(int32_t value);
    void appendUInt32(uint32_t value);
    void appendInt64(int64_t value);
    // Lower-case hexadecimal without prefix or leading zeros: 0x800C0005 => "800c0005".
    void appendHex(uint64_t value);
    // The log's number form: decimal grouped by "," in threes, then " (0x", hexadecimal
    // grouped by spaces in fours, ")". A negative number has "-" before both magnitudes.
    //   404 => "404 (0x194)"; -5 => "-5 (0x-5)"; 70000 => "70,000 (0x1 1170)"
    void appendSignedNumberForm(int32_t value);
    //   0x800C0005 => "2,148,270,085 (0x800c 0005)"
    void appendUnsignedNumberForm(uint64_t value);
    // HTML escaping of a URL, byte by byte: line feed => "<BR>", carriage return dropped,
    // '"' => "&quot;", "&" => "&amp;", "<" => "&lt;", ">" => "&gt;", any other byte below 32
    // => "&#<decimal>;"; everything else, bytes of 128 and above included, is copied.
    void appendHtmlEscaped(std::string_view text);
    // A hexadecimal dump, 16 bytes a line, each line ended by a line feed:
    //   "00000000  48 69 21 0a                                       Hi!."
    // Offset (8 digits), two spaces, the bytes in hexadecimal with one extra space after the
    // eighth, padded to full width, two spaces, the bytes as text ('.' outside 32..126).
    void appendHexDump(const void* data, uint32_t length);

private:
    void appendGrowing(std::string_view text);
    void appendCharGrowing(char c);
    // Makes room for `extra` more bytes; `singleChar` selects the one-character growth rule.
    void makeRoom(uint64_t extra, bool singleChar);
    // Moves the text to an owned buffer of `capacity` bytes of text.
    void reallocate(uint32_t capacity);
    void releaseBuffer();
    void becomeEmptyUnowned();

    uint32_t length_ = 0;
    uint32_t capacity_ = 0;
    char* buffer_ = nullptr;
    uint8_t ownsBuffer_ = 0;
};

}  // namespace common
