#include "xml/pathutil.h"

#include <vector>

namespace xml {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool isRelativePath(std::string_view path) {
    if (!path.empty() && isSeparator(path[0]))
        return false;
    if (path.size() > 2 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2])) {
        return false;
    }
    return path.find("://") == std::string_view::npos;
}

std::string resolvePath(std::string_view path, std::string_view folder) {
    if (!isRelativePath(path))
        return std::string(path);
    std::string joined(folder);
    if (!joined.empty() && !isSeparator(joined.back()))
        joined.push_back('/');
    joined.append(path);
    return normalizePath(joined);
}

std::string normalizePath(std::string_view input) {
    std::string path(input);
    // A URL keeps its "scheme://authority" as the root; only what follows is a file path.
    std::string root;
    bool rooted = false;
    size_t scheme = path.find("://");
    size_t rest = 0;
    if (scheme != std::string::npos && scheme > 0) {
        size_t authorityEnd = path.find_first_of("/\\", scheme + 3);
        if (authorityEnd == std::string::npos)
            authorityEnd = path.size();
        root = path.substr(0, authorityEnd);
        rooted = true;
        rest = authorityEnd;
    }
    for (size_t i = rest; i < path.size(); ++i) {
        if (path[i] == '\\')
            path[i] = '/';
    }
    if (root.empty()) {
        if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') {
            // Drive: "X:/..." is rooted at the drive, a bare "X:" keeps it as its first part.
            root = path.substr(0, 2);
            rest = 2;
            rooted = path.size() > 2 && path[2] == '/';
        } else if (path.size() > 3 && path[0] == '/' && path[1] == '/' && path[2] != '/') {
            // Network path: "//server/share" is one root component.
            size_t serverEnd = path.find('/', 2);
            size_t shareEnd =
                serverEnd == std::string::npos ? std::string::npos : path.find('/', serverEnd + 1);
            if (shareEnd == std::string::npos)
                shareEnd = path.size();
            root = path.substr(0, shareEnd);
            rest = shareEnd;
            rooted = true;
        } else if (!path.empty() && path[0] == '/') {
            rooted = true;
        }
    }

    std::vector<std::string_view> parts;
    std::string_view remaining = std::string_view(path).substr(rest);
    while (!remaining.empty()) {
        size_t slash = remaining.find('/');
        std::string_view part = remaining.substr(0, slash);
        remaining =
            slash == std::string_view::npos ? std::string_view() : remaining.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!rooted && root.empty()) {
                parts.push_back(part);  // a relative path may climb above its start
            }
            continue;
        }
        parts.push_back(part);
    }

    std::string result = root;
    // "/" and "X:/" end in their separator; a URL or network root gets one only before a part.
    bool driveOrPlain = root.empty() || root.size() == 2;
    if (rooted && driveOrPlain)
        result.push_back('/');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0 || (!result.empty() && result.back() != '/'))
            result.push_back('/');
        result.append(parts[i]);
    }
    return result;
}

}  // namespace xml
