// Reading a document's file and numbering its words: the one place where indexing and the
// marking of hits later agree on what word stands at which position.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tvxen600/documents/parseddocument.h"
#include "tvxen600/documents/wordbreaker.h"

namespace tvxengine::detail {

// The largest file read as a document; a larger one is left out with a reason.
constexpr uint64_t kMaxDocumentFileBytes = 512ull * 1024 * 1024;

// Positions left free between the body and each field, so no phrase spans them.
constexpr uint32_t kFieldGap = 100;

// Reads the whole file `path` into `out`. False with `why` ("file not found", "permission
// denied or not readable", "read error", "larger than 512 MB") when it cannot.
bool readDocumentFile(const std::string& path, std::string& out, std::string& why);

// The fields a data source hands over: name TAB value TAB name TAB value ...; pairs with an
// empty name are dropped.
std::vector<std::pair<std::string, std::string>> splitSourceFields(const std::string& text);

// The words of a document at their positions: the body's from 1, then each field's after a gap
// of kFieldGap positions. Offsets count in the body text or in the field's value.
struct DocumentWords {
    std::vector<Token> body;
    std::vector<std::vector<Token>> fields;  // one list per field of doc.fields, in order
};
DocumentWords breakIntoWords(const ParsedDocument& doc, const WordBreaker& breaker);

// The same words handed to `each` one at a time, with the number of their field (-1 for the
// body), so that a large document's words need not be held all at once.
void forEachDocumentWord(const ParsedDocument& doc, const WordBreaker& breaker,
                         const std::function<void(int field, Token&& word)>& each);

}  // namespace tvxengine::detail
