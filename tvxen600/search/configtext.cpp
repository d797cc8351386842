/*
 * Loads a whole file and decodes it, checking its size first so that an oversized one is refused
 * before any memory is taken for it.
 */
#include "tvxen600/search/configtext.h"

#include <filesystem>
#include <fstream>

#include "tvxen600/documents/documentreader.h"

namespace tvxengine::detail {

bool readConfigText(const std::string& path, size_t maxBytes, const std::string& label,
                    std::string& text, std::vector<std::string>& errors) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        errors.push_back(label + " cannot be read: " + path);
        return false;
    }
    if (size > maxBytes) {
        errors.push_back(label + " is larger than " + std::to_string(maxBytes) + " bytes: " + path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<size_t>(size), '\0');
    // Asks for exactly the size measured above, so a file that has shrunk since then fails here
    // instead of giving partial text.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        errors.push_back(label + " cannot be read: " + path);
        return false;
    }
    text = decodeText(bytes);
    return true;
}

}  // namespace tvxengine::detail
