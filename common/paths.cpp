/*
 * Splits, joins and rewrites path texts by looking at their characters alone, without asking the
 * file system. Much of the work rests on two searches from the end: one for the last separator and
 * one for the dot that starts an extension. The two extension setters change their argument in
 * place, the functions returning a string build a new one, and pathExtension returns a view into
 * the caller's text that is valid only as long as that text.
 */
#include "common/paths.h"

namespace common {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

size_t lastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

// Where the extension of `path` starts (after its dot), or npos when it has none; dots before
// the last separator, or before the last "?" when `queryEnds` is set, do not count.
size_t extensionStart(std::string_view path, bool queryEnds) {
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return dot;
    // In "a.b/c" the dot is at 1 and the barrier at 3, so the dot belongs to a folder; in "a/b.c"
    // the barrier at 1 lies before the dot at 3, and the extension starts at 4.
    const size_t barrier = path.find_last_of(queryEnds ? "/\\?" : "/\\");
    if (barrier != std::string_view::npos && barrier > dot)
        return std::string_view::npos;
    return dot + 1;
}

template <typename Text>
void replaceExtensionOf(Text& path, std::string_view extension) {
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    const size_t start = extensionStart(std::string_view(path), false);
    if (start == std::string_view::npos) {
        path += '.';
    } else {
        // The assigned view points into path itself, so the assignment must cope with a source
        // inside its own buffer, as that of std::string does.
        path = std::string_view(path).substr(0, start);
    }
    path += extension;
}

}  // namespace

bool hasUrlScheme(std::string_view text) {
    size_t letters = 0;
    while (letters < text.size() && isAsciiLetter(text[letters]))
        ++letters;
    // When the letters fill the whole text, substr gives an empty view instead of throwing, so
    // "http" alone is no scheme.
    return letters > 0 && text.substr(letters, 3) == "://";
}

bool isDrivePath(std::string_view text) {
    return text.size() >= 3 &&
           (isAsciiLetter(text[0]) || static_cast<unsigned char>(text[0]) >= 128) &&
           text[1] == ':' && isPathSeparator(text[2]);
}

bool isNetworkPath(std::string_view text) {
    return text.size() >= 4 && text[0] == '\\' && text[1] == '\\' && text[2] != '\\' &&
           text.find('\\', 3) != std::string_view::npos;
}

std::string joinPath(std::string_view base, std::string_view name) {
    std::string joined(base);
    if (!(!name.empty() && isPathSeparator(name.front())) && !base.empty() &&
        !isPathSeparator(base.back())) {
        // A URL takes "/", and so does a drive, network or local path on this system.
        joined += kPathSeparator;
    }
    joined += name;
    return joined;
}

std::string stripLastComponent(std::string_view path) {
    const size_t separator = lastSeparator(path);
    if (separator == std::string_view::npos)
        return std::string(path);
    // A separator at index 2 proves that path[1] exists. "C:\" itself comes back unchanged, so
    // repeated stripping stops at the root of the drive.
    if (separator == 2 && path[1] == ':')
        return std::string(path.substr(0, 3));
    if (separator == 0 && path[0] == '/')
        return "/";
    return std::string(path.substr(0, separator));
}

std::string folderOfPath(std::string_view path) {
    const size_t separator = lastSeparator(path);
    if (separator == std::string_view::npos || separator == 0)
        return std::string(path);
    return std::string(path.substr(0, separator));
}

std::string addSeparator(std::string_view path) {
    std::string result(path);
    if (!path.empty() && isPathSeparator(path.back()))
        return result;
    const size_t separator = lastSeparator(path);
    result += separator == std::string_view::npos ? kPathSeparator : path[separator];
    return result;
}

std::string_view pathExtension(std::string_view path) {
    const size_t start = extensionStart(path, true);
    return start == std::string_view::npos ? std::string_view() : path.substr(start);
}

void replaceExtension(DString& path, std::string_view extension) {
    replaceExtensionOf(path, extension);
}

void setExtension(std::string& path, std::string_view extension) {
    replaceExtensionOf(path, extension);
}

std::string setAllSeparators(std::string_view path, char separator) {
    std::string result(path);
    for (char& c : result) {
        if (isPathSeparator(c))
            c = separator;
    }
    return result;
}

}  // namespace common
