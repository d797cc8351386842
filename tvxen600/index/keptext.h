// A document's body text kept in the index at indexing time, so that the context around its
// hits is made without reading its file again: the parsed text (its first kMaxKeptTextBytes),
// its page furniture, and the byte offsets of some of its words (checkpoints) from which the
// words around a hit can be broken again without breaking all the text before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/index/founddocument.h"
#include "tvxen600/index/hitcontext.h"

namespace tvxengine::detail {

// The document value that holds the kept text (slots 0 and 1 hold date and size).
constexpr unsigned kValueKeptText = 2;
// The most body text kept of one document; a longer text keeps its first part.
constexpr size_t kMaxKeptTextBytes = 256 * 1024;
// A checkpoint is taken at the first clean word start after every this many positions.
constexpr uint32_t kKeptCheckpointEvery = 64;

// Collects the kept text of one document while its body words go by (in order).
class KeptTextBuilder {
public:
    explicit KeptTextBuilder(const ParsedDocument& doc);
    void BodyWord(const Token& word);
    // The document value: zlib-compressed.
    std::string Finish() const;

private:
    const ParsedDocument& doc_;
    size_t keptSize_ = 0;
    uint32_t lastPosition_ = 0;
    uint32_t nextCheckpoint_ = kKeptCheckpointEvery;
    std::vector<std::pair<uint32_t, uint32_t>> checkpoints_;  // position, offset
};

struct KeptText {
    std::string text;     // the body text, or its first part when `cut`
    size_t textSize = 0;  // of all the kept text (`text` may hold only its first part)
    bool cut = false;
    uint32_t lastBodyPosition = 0;  // positions past it are the fields'
    std::vector<std::pair<size_t, size_t>> furniture;
    // Word starts from which breaking gives the same words as from the text's start:
    // (position, byte offset), ascending; (1, 0) is implied.
    std::vector<std::pair<uint32_t, uint32_t>> checkpoints;
};

// False when `value` is not a kept text of this engine (or is damaged).
bool decodeKeptText(std::string_view value, KeptText& kept);

// The found document and its layout made from the kept text `value` (a document's
// kValueKeptText) for the body hits `hits` (ascending word positions) and a context of `amount`
// words (paragraphs with `byParagraphs`): the text as far as the context may reach, its
// furniture, and the body words the context needs. Empty when `value` is no kept text or it
// cannot give the context the file would (a hit or its context lies past a cut).
struct KeptContext {
    FoundDocument found;
    TextLayout layout;
};
std::optional<KeptContext> contextFromKeptText(std::string_view value,
                                               const IndexReadingSettings& reading,
                                               const std::vector<uint32_t>& hits, bool byParagraphs,
                                               int amount);

}  // namespace tvxengine::detail
