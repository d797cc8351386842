/*
 * Handles names and folders purely as text, so a result says nothing about whether a file exists.
 * The functions share no state and can be called in any order. The one outside input is the
 * environment, which expandEnvironmentNames reads at each call.
 */
#include "scriva/scrivapaths.h"

#include "common/paths.h"
#include "platform/asciitext.h"
#include "platform/environmentvariable.h"

using namespace common;

namespace {

bool isNameChar(char c) {
    return platform::ascii::isAlnum(c) || c == '_';
}

using platform::ascii::toUpper;

}  // namespace

bool isRelativeName(std::string_view name) {
    if (!name.empty() && isPathSeparator(name[0])) {
        return false;
    }
    // A drive letter counts only with a separator after the colon, so "C:noise.dat" is not taken
    // for a drive path.
    const bool drive = name.size() >= 3 && platform::ascii::isAlpha(name[0]) && name[1] == ':' &&
                       isPathSeparator(name[2]);
    return !drive && !isNetworkPath(name) && name.find("://") == std::string_view::npos;
}

std::string joinFolderName(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    const bool nameHasSeparator = !name.empty() && isPathSeparator(name[0]);
    const bool folderHasSeparator = !folder.empty() && isPathSeparator(folder.back());
    if (!nameHasSeparator && !folderHasSeparator) {
        // Taking the folder's last separator follows the style nearest the join: "C:\a/b" gets
        // "/".
        const size_t last = folder.find_last_of("\\/");
        joined += last == std::string_view::npos ? kPathSeparator : folder[last];
    }
    joined += name;
    return joined;
}

std::string replaceAll(std::string_view text, std::string_view token, std::string_view value) {
    std::string result;
    size_t pos = 0;
    // An empty token would match at every position without moving `pos`, so the loop is skipped
    // and the text comes back unchanged.
    while (!token.empty()) {
        const size_t found = text.find(token, pos);
        if (found == std::string_view::npos) {
            break;
        }
        result.append(text.substr(pos, found - pos));
        result.append(value);
        pos = found + token.size();
    }
    result.append(text.substr(pos));
    return result;
}

std::string expandEnvironmentNames(std::string_view text) {
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '%') {
            result += text[pos++];
            continue;
        }
        size_t end = pos + 1;
        std::string name;
        while (end < text.size() && isNameChar(text[end])) {
            name += toUpper(text[end++]);
        }
        std::string value;
        if (!name.empty() && end < text.size() && text[end] == '%' &&
            platform::environmentVariable(name, value)) {
            result += value;
            pos = end + 1;
        } else {
            // Only the "%" is copied, so the closing "%" of a failed reference can open the next:
            // with A unset and TEMP=/tmp, "%a%TEMP%" becomes "%a/tmp".
            result += '%';
            ++pos;
        }
    }
    return result;
}
