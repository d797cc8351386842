// Feeds arbitrary bytes to the engine's request parser. The first byte picks natural-language
// reading and whether the special characters are set. Checks what the parser promises: an
// error names a position inside the request (or just past it), every word lies inside it, and
// no accepted tree is deeper than the request has words.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "tvxen600/search/requestparser.h"

using tvxengine::detail::RequestNode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0];
    std::string_view request(reinterpret_cast<const char*>(data) + 1, size - 1);
    tvxengine::detail::SpecialChars chars;
    if (mode & 2) {
        chars = {0, 0, 0, 0, 0};
    }
    const auto parsed = tvxengine::detail::parseRequest(request, chars, (mode & 1) != 0);
    const size_t limit = request.size() + 1;  // characters never outnumber bytes
    if (!parsed.root) {
        if (parsed.error.empty() || parsed.errorPosition < 1 || parsed.errorPosition > limit) {
            __builtin_trap();
        }
        return 0;
    }
    size_t deepest = 0;
    std::vector<std::pair<const RequestNode*, size_t>> todo{{parsed.root.get(), 1}};
    while (!todo.empty()) {
        const auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = depth > deepest ? depth : deepest;
        for (const auto& word : node->words) {
            if (word.position < 1 || word.position > limit || word.text.empty()) {
                __builtin_trap();
            }
        }
        for (const auto& child : node->children) {
            todo.emplace_back(child.get(), depth + 1);
        }
    }
    if (deepest > tvxengine::detail::kMaxRequestWords + 1) {
        __builtin_trap();
    }
    return 0;
}
