#include "tvxen600/index/keptext.h"

#include <zlib.h>

#include <algorithm>
#include <functional>

namespace tvxengine::detail {

namespace {

// Marks the layout of a kept text's value: a value of another layout is not read as one.
constexpr char kKeptTextMark = '2';
// The most checkpoints and furniture ranges a kept text may hold: far more than a text of
// kMaxKeptTextBytes can give, so only a damaged value reaches it.
constexpr size_t kMaxKeptEntries = kMaxKeptTextBytes;
// The largest payload a kept text may inflate to.
constexpr size_t kMaxKeptPayload = kMaxKeptTextBytes + 16 * kMaxKeptEntries + 64;

void putNumber(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

bool getNumber(std::string_view& in, uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64 && !in.empty(); shift += 7) {
        const auto byte = static_cast<unsigned char>(in.front());
        in.remove_prefix(1);
        value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

size_t utf8Cut(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return end;
}

// The mark, the description's size and the text's size (4 bytes each, least significant first).
constexpr size_t kHeaderBytes = 9;

void putFixed(std::string& out, size_t at, size_t value) {
    for (size_t i = 0; i < 4; ++i) {
        out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

size_t getFixed(std::string_view in, size_t at) {
    size_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value |= static_cast<size_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    }
    return value;
}

bool isSpaceOrBreak(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\n' || c == '\f';
}

}  // namespace

KeptTextBuilder::KeptTextBuilder(const ParsedDocument& doc)
    : doc_(doc), keptSize_(utf8Cut(doc.text, kMaxKeptTextBytes)) {}

void KeptTextBuilder::BodyWord(const Token& word) {
    // A checkpoint is the first word at its position that starts after a space: breaking from
    // there cannot join it to the word before.
    if (word.position >= nextCheckpoint_ && word.position != lastPosition_ && word.offset > 0 &&
        word.offset < keptSize_ && isSpaceOrBreak(doc_.text[word.offset - 1])) {
        checkpoints_.emplace_back(word.position, word.offset);
        nextCheckpoint_ = word.position + kKeptCheckpointEvery;
    }
    lastPosition_ = word.position;
}

std::string KeptTextBuilder::Finish() const {
    // What describes the text comes first, so that a report can inflate only the part of the
    // text it shows.
    std::string payload;
    const bool cut = keptSize_ < doc_.text.size();
    putNumber(payload, cut ? 1 : 0);
    putNumber(payload, lastPosition_);
    size_t ranges = 0;
    for (const auto& range : doc_.furniture) {
        ranges += range.first < keptSize_;
    }
    putNumber(payload, ranges);
    for (const auto& [start, end] : doc_.furniture) {
        if (start < keptSize_) {
            putNumber(payload, start);
            putNumber(payload, std::min(end, keptSize_) - start);
        }
    }
    putNumber(payload, checkpoints_.size());
    std::pair<uint32_t, uint32_t> last{1, 0};
    for (const auto& checkpoint : checkpoints_) {
        putNumber(payload, checkpoint.first - last.first);
        putNumber(payload, checkpoint.second - last.second);
        last = checkpoint;
    }
    const size_t headerSize = payload.size();
    payload.append(doc_.text, 0, keptSize_);

    uLongf packed = compressBound(payload.size());
    std::string value(kHeaderBytes + packed, '\0');
    value[0] = kKeptTextMark;
    putFixed(value, 1, headerSize);
    putFixed(value, 5, keptSize_);
    if (compress2(reinterpret_cast<Bytef*>(value.data() + kHeaderBytes), &packed,
                  reinterpret_cast<const Bytef*>(payload.data()), payload.size(),
                  Z_BEST_SPEED) != Z_OK) {
        return std::string();
    }
    value.resize(kHeaderBytes + packed);
    return value;
}

namespace {

// Inflates the next out.size() bytes of `stream` into `out`; with `last`, the stream must end
// there (its checksum checked).
bool inflateInto(z_stream& stream, std::string& out, bool last) {
    if (out.empty() && !last) {
        return true;
    }
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    while (stream.avail_out > 0 || last) {
        const int result = inflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        if (result == Z_STREAM_END) {
            return stream.avail_out == 0;
        }
        if (result != Z_OK) {
            return false;
        }
    }
    return true;
}

// Reads a kept text's description and, of its text, the first `textWanted(kept)` bytes (all of
// it when that is the text's size or more).
bool decodeKept(std::string_view value, KeptText& kept,
                const std::function<size_t(const KeptText&)>& textWanted) {
    kept = KeptText();
    if (value.size() < kHeaderBytes || value[0] != kKeptTextMark) {
        return false;
    }
    const size_t headerSize = getFixed(value, 1);
    const size_t textSize = getFixed(value, 5);
    if (headerSize > kMaxKeptPayload || textSize > kMaxKeptTextBytes) {
        return false;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return false;
    }
    struct End {
        z_stream& stream;
        ~End() { inflateEnd(&stream); }
    } end{stream};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(value.data() + kHeaderBytes));
    stream.avail_in = static_cast<uInt>(value.size() - kHeaderBytes);
    std::string header(headerSize, '\0');
    if (!inflateInto(stream, header, false)) {
        return false;
    }
    std::string_view in = header;
    kept.textSize = textSize;
    uint64_t cut = 0, lastPosition = 0, ranges = 0, checkpoints = 0;
    if (!getNumber(in, cut) || !getNumber(in, lastPosition) || lastPosition > UINT32_MAX ||
        !getNumber(in, ranges) || ranges > kMaxKeptEntries) {
        return false;
    }
    kept.cut = cut != 0;
    kept.lastBodyPosition = static_cast<uint32_t>(lastPosition);
    size_t lastEnd = 0;
    for (uint64_t i = 0; i < ranges; ++i) {
        uint64_t start = 0, length = 0;
        if (!getNumber(in, start) || !getNumber(in, length) || start < lastEnd ||
            start > textSize || length > textSize - start) {
            return false;
        }
        kept.furniture.emplace_back(start, start + length);
        lastEnd = static_cast<size_t>(start + length);
    }
    if (!getNumber(in, checkpoints) || checkpoints > kMaxKeptEntries) {
        return false;
    }
    kept.checkpoints.reserve(checkpoints);
    uint64_t position = 1, offset = 0;
    for (uint64_t i = 0; i < checkpoints; ++i) {
        uint64_t dPosition = 0, dOffset = 0;
        if (!getNumber(in, dPosition) || !getNumber(in, dOffset) || dPosition == 0 ||
            dOffset == 0 || dPosition > UINT32_MAX || dOffset > textSize) {
            return false;
        }
        position += dPosition;
        offset += dOffset;
        if (position > lastPosition || offset >= textSize) {
            return false;
        }
        kept.checkpoints.emplace_back(static_cast<uint32_t>(position),
                                      static_cast<uint32_t>(offset));
    }
    if (!in.empty()) {
        return false;
    }
    const size_t wanted = textWanted ? std::min(textWanted(kept), textSize) : textSize;
    kept.text.resize(wanted);
    return inflateInto(stream, kept.text, wanted == textSize);
}

}  // namespace

bool decodeKeptText(std::string_view value, KeptText& kept) {
    return decodeKept(value, kept, {});
}

std::optional<KeptContext> contextFromKeptText(std::string_view value,
                                               const IndexReadingSettings& reading,
                                               const std::vector<uint32_t>& hits, bool byParagraphs,
                                               int amount) {
    const uint32_t reach = byParagraphs ? 0 : static_cast<uint32_t>(std::max(amount, 0));
    const auto afterCheckpoint = [](const KeptText& kept, uint32_t position) {
        return std::upper_bound(
            kept.checkpoints.begin(), kept.checkpoints.end(), position,
            [](uint32_t p, const std::pair<uint32_t, uint32_t>& c) { return p < c.first; });
    };
    // The text up to the checkpoint after the last hit's context: what a context by words can
    // show (a context by paragraphs may show any of it).
    KeptText kept;
    if (!decodeKept(value, kept, [&](const KeptText& described) -> size_t {
            uint32_t last = 0;
            for (uint32_t hit : hits) {
                if (hit <= described.lastBodyPosition) {
                    last = std::max(last, hit);
                }
            }
            if (byParagraphs || static_cast<uint64_t>(last) + reach >= UINT32_MAX) {
                return described.textSize;
            }
            const auto it = afterCheckpoint(described, last + reach);
            return it == described.checkpoints.end() ? described.textSize : it->second;
        })) {
        return std::nullopt;
    }
    // Words at or past the last checkpoint of a cut text may be cut or joined otherwise.
    const uint32_t safeEnd = !kept.cut                  ? UINT32_MAX
                             : kept.checkpoints.empty() ? 1
                                                        : kept.checkpoints.back().first;
    const auto checkpointAtOrBefore = [&](uint32_t position) -> std::pair<uint32_t, uint32_t> {
        const auto it = afterCheckpoint(kept, position);
        return it == kept.checkpoints.begin() ? std::pair<uint32_t, uint32_t>{1, 0}
                                              : *std::prev(it);
    };
    const auto offsetAfter = [&](uint32_t position) -> size_t {
        const auto it = afterCheckpoint(kept, position);
        return std::min(it == kept.checkpoints.end() ? kept.textSize : it->second,
                        kept.text.size());
    };
    // The pieces of text to break again: from a checkpoint at or before each hit's first
    // context word to the checkpoint after its last, overlapping pieces joined.
    struct Piece {
        uint32_t position;
        size_t start;
        size_t end;
    };
    std::vector<Piece> pieces;
    for (uint32_t hit : hits) {
        if (hit == 0 || hit > kept.lastBodyPosition) {
            continue;  // a field's word: no body context
        }
        const uint64_t high = static_cast<uint64_t>(hit) + reach;
        if (high >= safeEnd) {
            return std::nullopt;
        }
        const uint32_t low = hit > reach ? hit - reach : 1;
        const auto [position, start] = checkpointAtOrBefore(low);
        const size_t end = offsetAfter(static_cast<uint32_t>(high));
        if (!pieces.empty() && start <= pieces.back().end) {
            pieces.back().end = std::max(pieces.back().end, end);
        } else {
            pieces.push_back({position, start, end});
        }
    }
    KeptContext context{FoundDocument(), TextLayout(kept.text)};
    FoundDocument& found = context.found;
    found.reading = reading;
    const WordBreaker breaker(reading.breaker);
    const std::string_view text = kept.text;
    size_t bytes = 0;
    for (const Piece& piece : pieces) {
        bytes += piece.end - piece.start;
    }
    found.bodyWords.reserve(bytes / 6 + 16);
    for (const Piece& piece : pieces) {
        const auto shift = static_cast<uint32_t>(piece.start);
        breaker.ForEach(text.substr(piece.start, piece.end - piece.start), piece.position,
                        [&found, shift](Token&& word) {
                            word.offset += shift;
                            found.bodyWords.push_back(std::move(word));
                        });
    }
    if (kept.cut && byParagraphs) {
        // The last paragraph of a cut text may go on past the cut.
        const size_t count = context.layout.Paragraphs().size();
        const long long reachParagraphs = std::max(amount, 0);
        for (const HitPlace& place : placeHits(found, hits)) {
            if (place.field == -1 && static_cast<long long>(context.layout.ParagraphAt(
                                         found.bodyWords[place.word].offset)) +
                                             reachParagraphs + 1 >=
                                         static_cast<long long>(count)) {
                return std::nullopt;
            }
        }
    }
    // Furniture past the inflated part is left out; a range it cuts ends with it.
    const size_t inflated = kept.text.size();
    std::vector<std::pair<size_t, size_t>> furniture;
    for (const auto& [start, end] : kept.furniture) {
        if (start < inflated) {
            furniture.emplace_back(start, std::min(end, inflated));
        }
    }
    found.doc.text = std::move(kept.text);
    found.doc.furniture = std::move(furniture);
    return context;
}

}  // namespace tvxengine::detail
