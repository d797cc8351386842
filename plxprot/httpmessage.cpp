/*
 * Looks up and replaces header fields, checks tokens and finds where a header block ends. Fields
 * are scanned in order, so a lookup on a request or a response yields the earliest of several
 * namesakes, while setting one on a response removes them all first. The search for the block's
 * end keeps no state between calls.
 */
#include "plxprot/httpmessage.h"

#include <algorithm>

#include "platform/asciitext.h"

namespace plxprot {

namespace {

// The pointer leads into `fields` and holds only until that vector changes. Null sets a missing
// field apart from one with an empty value, a difference that both header() methods drop.
const std::string* firstValue(const HeaderFields& fields, std::string_view name) {
    for (const auto& [fieldName, value] : fields) {
        if (platform::ascii::equalsIgnoringCase(fieldName, name)) {
            return &value;
        }
    }
    return nullptr;
}

}  // namespace

size_t HttpRequest::headerCount(std::string_view name) const {
    return static_cast<size_t>(
        std::count_if(headers.begin(), headers.end(), [name](const auto& field) {
            return platform::ascii::equalsIgnoringCase(field.first, name);
        }));
}

std::string HttpRequest::header(std::string_view name) const {
    const std::string* value = firstValue(headers, name);
    return value == nullptr ? std::string() : *value;
}

void HttpResponse::setHeader(std::string_view name, std::string value) {
    // `name` is read again after this erase, so it must not be a view of a string held in
    // `headers`. The new field goes last, wherever the old one stood.
    std::erase_if(headers, [name](const auto& field) {
        return platform::ascii::equalsIgnoringCase(field.first, name);
    });
    headers.emplace_back(std::string(name), std::move(value));
}

std::string HttpResponse::header(std::string_view name) const {
    const std::string* value = firstValue(headers, name);
    return value == nullptr ? std::string() : *value;
}

void HttpResponse::setContent(std::string content, std::string_view type) {
    body = std::move(content);
    stream = nullptr;
    streamLength.reset();
    file.reset();
    fileOffset = 0;
    setHeader("Content-Type", std::string(type));
}

bool isHttpToken(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!platform::ascii::isAlnum(c) &&
            std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

size_t findHeaderBlockEnd(std::string_view text, size_t from, size_t& emptyLine) {
    // An empty line counts only after a '\n', and only once its own '\n' is there: "A: 1\r\n\r"
    // gives npos. A later search must therefore start no further on than that first '\n', two
    // bytes before the end here.
    for (size_t i = text.find('\n', from); i != std::string_view::npos;
         i = text.find('\n', i + 1)) {
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            emptyLine = 1;
            return i + 1;
        }
        if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            emptyLine = 2;
            return i + 1;
        }
    }
    return std::string_view::npos;
}

}  // namespace plxprot
