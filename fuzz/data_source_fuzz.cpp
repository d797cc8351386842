// A data source's document as the index job takes it: the bytes up to the first NUL are the
// DocText, the rest the DocFields ("name TAB value TAB ..."). Splits the fields and breaks the
// text and every field into words as indexing does; every word lies inside its own text, and
// positions never fall, with the gap before each field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratchfolder.h"
#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/documents/wordbreaker.h"
#include "tvxen600/index/documentwords.h"

using fuzz::check;
using tvxengine::detail::ParsedDocument;
using tvxengine::detail::Token;

namespace {

void checkWords(const std::vector<Token>& words, std::string_view text, uint32_t& lastPosition) {
    for (const Token& word : words) {
        check(!word.term.empty() && word.length > 0);
        check(uint64_t{word.offset} + word.length <= text.size());
        check(word.position >= 1 && word.position >= lastPosition);  // joined forms share one
        lastPosition = word.position;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    ParsedDocument doc;
    doc.type = tvxengine::detail::kTypeData;
    doc.text = std::string(input.substr(0, split));
    const std::string fields =
        split == std::string_view::npos ? std::string() : std::string(input.substr(split + 1));
    for (const auto& [name, value] : tvxengine::detail::splitSourceFields(fields)) {
        check(!name.empty() && name.find('\t') == std::string::npos &&
              value.find('\t') == std::string::npos);
        doc.fields.emplace_back(name, value);
    }
    tvxengine::detail::BreakerSettings settings;
    settings.hyphens = static_cast<int>(size % 4);
    settings.indexNumbers = size % 2 == 0;
    settings.maxWordLength = 4 + static_cast<int>(size % 40);
    const tvxengine::detail::WordBreaker breaker(settings);
    const auto words = tvxengine::detail::breakIntoWords(doc, breaker);
    check(words.fields.size() == doc.fields.size());
    uint32_t lastPosition = 0;
    checkWords(words.body, doc.text, lastPosition);
    for (size_t i = 0; i < doc.fields.size(); ++i) {
        const uint32_t beforeField = lastPosition;
        checkWords(words.fields[i], doc.fields[i].second, lastPosition);
        if (!words.fields[i].empty())
            check(words.fields[i].front().position >
                  beforeField + tvxengine::detail::kFieldGap - 1);
    }
    return 0;
}
