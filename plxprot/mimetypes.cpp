/*
 * Finds a content type by cutting a name down to its last extension, lowercasing that and
 * searching a sorted constant table. Whatever gets no exact match there ends at one fallback type.
 * The returned views refer to string literals, so they stay valid after `name` is gone.
 */
#include "plxprot/mimetypes.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace plxprot {

namespace {

// Sorted by extension for the binary search below.
constexpr std::array<std::pair<std::string_view, std::string_view>, 52> kTypes{{
    {"7z", "application/x-7z-compressed"},
    {"avi", "video/x-msvideo"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"doc", "application/msword"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"eot", "application/vnd.ms-fontobject"},
    {"epub", "application/epub+zip"},
    {"gif", "image/gif"},
    {"gz", "application/gzip"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"m4a", "audio/mp4"},
    {"md", "text/markdown"},
    {"mjs", "text/javascript"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"odp", "application/vnd.oasis.opendocument.presentation"},
    {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
    {"odt", "application/vnd.oasis.opendocument.text"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ppt", "application/vnd.ms-powerpoint"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"webm", "video/webm"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xhtml", "application/xhtml+xml"},
    {"xml", "application/xml"},
    {"xsl", "text/xsl"},
    {"zip", "application/zip"},
}};

constexpr std::string_view kUnknown = "application/octet-stream";

}  // namespace

std::string_view mimeTypeForName(std::string_view name) {
    // The directories go first, so that a dot in one is not taken for the start of an extension:
    // "a.d/readme" becomes "readme", which has none.
    size_t slash = name.find_last_of('/');
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    size_t dot = name.find_last_of('.');
    // The difference counts the dot, so extensions of up to seven characters pass: "x.unknown"
    // gives 9 - 1 = 8 and is still looked up. A longer key added to the table would never be found
    // unless this limit grew too.
    if (dot == std::string_view::npos || dot + 1 == name.size() || name.size() - dot > 8) {
        return kUnknown;
    }
    // A copy, because the view's characters belong to the caller and cannot be lowercased in
    // place.
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Needs the keys in ascending byte order and in lower case; an entry out of place can be
    // missed.
    auto found =
        std::lower_bound(kTypes.begin(), kTypes.end(), std::string_view(extension),
                         [](const auto& entry, std::string_view key) { return entry.first < key; });
    // The search gives the first key not less than the extension, which may be a mere neighbour:
    // "jpe" lands on "jpeg". For "zzz" it gives the end, which must be ruled out before `found` is
    // dereferenced.
    if (found == kTypes.end() || found->first != extension) {
        return kUnknown;
    }
    return found->second;
}

}  // namespace plxprot
