// A Range request header applied to a file of known size. One range is served; anything the
// server does not serve as a part (other units, several ranges, a malformed header) gives the
// whole file, as a server may ignore Range.
//
//   "bytes=0-99", size 1000    => Partial 0..99
//   "bytes=990-2000", size 1000 => Partial 990..999 (the end is clamped)
//   "bytes=-100", size 1000    => Partial 900..999 (the last 100 bytes)
//   "bytes=500-", size 1000    => Partial 500..999
//   "bytes=1000-", size 1000   => Unsatisfiable (416)
//   "bytes=0-1,5-6", "items=1-2", "bytes=9-3" => Whole
#pragma once

#include <cstdint>
#include <string_view>

namespace plxprot {

class ByteRange {
public:
    enum class Kind { Whole, Partial, Unsatisfiable };

    // Applies `header` (the Range value; empty when there is none) to a file of `size` bytes.
    static ByteRange parse(std::string_view header, uint64_t size);

    Kind kind() const { return kind_; }
    // First and last byte of a Partial range, both included.
    uint64_t first() const { return first_; }
    uint64_t last() const { return last_; }
    uint64_t length() const { return last_ - first_ + 1; }

private:
    Kind kind_ = Kind::Whole;
    uint64_t first_ = 0;
    uint64_t last_ = 0;
};

}  // namespace plxprot
