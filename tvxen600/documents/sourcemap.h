// Where each byte of a document's text (ParsedDocument::text) came from in the document's file,
// so that a hit found in the text can be marked in the original markup or named by its byte
// offset in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tvxengine::detail {

// How the file's bytes were decoded into UTF-8 before any markup was read.
enum class SourceEncoding { kUtf8, kUtf16LittleEndian, kUtf16BigEndian, kWindows1252 };

// A byte range [begin, end).
using ByteRange = std::pair<uint64_t, uint64_t>;

// Two layers. The markup layer maps text offsets to offsets in the decoded source (the file as
// UTF-8, tags and character references still in it): the readers report every piece they add
// to the text, either copied byte for byte from the source or standing for a source range as a
// whole (a character reference, a tag turned into a blank). Copied pieces that continue one
// another are kept as one run, so plain text needs no run at all and HTML one run per tag or
// reference. The encoding layer (decoded offsets to file offsets) is worked out on request by
// walking the file once for all asked offsets, so it costs no memory.
//
//   file "a&amp;b" => text "a&b": text [1,2) => source [1,6); text [2,3) => source [6,7)
class SourceMap {
public:
    // The reader added `length` bytes equal to the source bytes at `sourceOffset`.
    void Copy(size_t sourceOffset, size_t length);
    // The reader added `textLength` bytes standing for source [sourceOffset, +sourceLength).
    void Replace(size_t sourceOffset, size_t sourceLength, size_t textLength);
    // The text was taken from the file without markup: text offsets are decoded offsets.
    // (The state before any Copy or Replace.)
    bool IsIdentity() const { return !markup_; }

    // How the file was decoded; `prefixBytes` is the byte-order mark's length.
    void SetEncoding(SourceEncoding encoding, size_t prefixBytes);
    SourceEncoding Encoding() const { return encoding_; }

    // The decoded-source range of the text range [begin, end): a piece that stands for a range
    // as a whole maps to all of that range.
    ByteRange DecodedRange(size_t begin, size_t end) const;

    // The file byte ranges of the text ranges `ranges`, in the same order; `file` is the file
    // the text was read from.
    std::vector<ByteRange> FileRanges(std::string_view file,
                                      const std::vector<ByteRange>& ranges) const;

    // Memory held by the runs, for checks of the bound.
    size_t RunBytes() const { return runs_.capacity() * sizeof(Run); }

private:
    static constexpr uint32_t kCopied = UINT32_MAX;
    // Text from `text` up to the next run's start came from `source` on; copied byte for
    // byte when `sourceLength` is kCopied, else standing for `sourceLength` source bytes.
    // (Offsets fit 32 bits: a document file is read up to 512 MB, its text up to three times
    // that.)
    struct Run {
        uint32_t text;
        uint32_t source;
        uint32_t sourceLength;
    };
    // The run holding text byte `offset`; null when there is none.
    const Run* RunAt(size_t offset) const;
    // Decoded offsets (ascending) to file offsets.
    std::vector<uint64_t> FileOffsets(std::string_view file,
                                      const std::vector<uint64_t>& decoded) const;

    std::vector<Run> runs_;
    size_t textEnd_ = 0;
    size_t sourceEnd_ = 0;
    bool markup_ = false;
    SourceEncoding encoding_ = SourceEncoding::kUtf8;
    size_t prefix_ = 0;
};

}  // namespace tvxengine::detail
