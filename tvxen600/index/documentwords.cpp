// Reading a document's file and numbering its words.
#include "tvxen600/index/documentwords.h"

#include <filesystem>
#include <fstream>

namespace tvxengine::detail {

namespace fs = std::filesystem;

// `out` is emptied only once the file has opened, so a failed open leaves its old content. After a
// read error it keeps what was read so far, so callers must not use it when the result is false.
bool readDocumentFile(const std::string& path, std::string& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        why = fs::exists(path, ec) ? "permission denied or not readable" : "file not found";
        return false;
    }
    out.clear();
    // Sized from the file's length when it has one; a file whose length is unknown (or that
    // grows meanwhile) is read on in blocks, up to the bound.
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length > 0 && static_cast<uint64_t>(length) <= kMaxDocumentFileBytes) {
        out.reserve(static_cast<size_t>(length));
    }
    char block[65536];
    // The last block is usually short: the read then fails but gcount() still holds the bytes it
    // got. A file of 70000 bytes comes as 65536 and then 4464; the next read gets 0 and ends the
    // loop.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        out.append(block, static_cast<size_t>(in.gcount()));
        // Tested after the append, so `out` can pass the bound by one block at most before it is
        // given up. A file of exactly the bound is accepted.
        if (out.size() > kMaxDocumentFileBytes) {
            out.clear();
            out.shrink_to_fit();
            why = "larger than 512 MB";
            return false;
        }
    }
    // Reaching the end sets only the eof and fail bits; the bad bit is what tells a broken read
    // from a finished one.
    if (in.bad()) {
        why = "read error";
        return false;
    }
    return true;
}

// Text after the last pair that has no tab behind it is dropped. A value may be empty but cannot
// hold a tab.
std::vector<std::pair<std::string, std::string>> splitSourceFields(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t tab = text.find('\t', pos);
        if (tab == std::string::npos) {
            break;
        }
        size_t end = text.find('\t', tab + 1);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string name = text.substr(pos, tab - pos);
        if (!name.empty()) {
            fields.emplace_back(name, text.substr(tab + 1, end - tab - 1));
        }
        // When the value ran to the end of the text, this is one past its size, which ends the
        // loop.
        pos = end + 1;
    }
    return fields;
}

void forEachDocumentWord(const ParsedDocument& doc, const WordBreaker& breaker,
                         const std::function<void(int field, Token&& word)>& each) {
    uint32_t next = 1;
    breaker.ForEach(doc.text, 1, [&](Token&& word) {
        // Taken before the word is moved away. It carries the numbering over to the next field.
        next = word.position + 1;
        each(-1, std::move(word));
    });
    for (size_t f = 0; f < doc.fields.size(); ++f) {
        // Added for a field without words too. With a body ending at position 3, the first field
        // starts at 104; if that one is empty, the second starts at 204.
        next += kFieldGap;
        breaker.ForEach(doc.fields[f].second, next, [&](Token&& word) {
            next = word.position + 1;
            each(static_cast<int>(f), std::move(word));
        });
    }
}

DocumentWords breakIntoWords(const ParsedDocument& doc, const WordBreaker& breaker) {
    DocumentWords words;
    words.body.reserve(doc.text.size() / 8);
    // Sized up front, so a field without words keeps its empty list and the list numbers match
    // doc.fields.
    words.fields.resize(doc.fields.size());
    forEachDocumentWord(doc, breaker, [&words](int field, Token&& word) {
        (field < 0 ? words.body : words.fields[static_cast<size_t>(field)])
            .push_back(std::move(word));
    });
    return words;
}

}  // namespace tvxengine::detail
