#include "common/temporaryfiles.h"

#include <cstdio>
#include <ctime>

#include "common/paths.h"
#include "platform/asciitext.h"
#include "platform/tempfolder.h"

namespace common {

namespace {

bool isBlank(std::string_view text) {
    return platform::ascii::isAll(text, platform::ascii::isFormSpace);
}

std::string userFolderOrRoot() {
    std::string folder;
    if (platform::userTempFolder(folder) != 0 || isBlank(folder))
        folder = "/";
    return folder;
}

}  // namespace

std::string temporaryPath(std::string_view name) {
    if (name.empty())
        name = "TempFile.tmp";
    std::string path = userFolderOrRoot();
    if (!isPathSeparator(name.front()) && !isPathSeparator(path.back())) {
        const size_t last = path.find_last_of("/\\");
        path += last == std::string::npos ? kPathSeparator : path[last];
    }
    path += name;
    return path;
}

std::string uniqueTemporaryPath(std::string_view baseName, uint32_t seconds, uint32_t clockCount) {
    const std::string base(baseName);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_%4x%x.TMP", seconds & 0xFFFFu, clockCount);
    return temporaryPath(base + suffix);
}

std::string uniqueTemporaryPath(std::string_view baseName) {
    return uniqueTemporaryPath(baseName, static_cast<uint32_t>(std::time(nullptr)),
                               static_cast<uint32_t>(std::clock()));
}

void temporaryFolder(DString& folder, std::string_view name) {
    std::string path = userFolderOrRoot();
    if (!isBlank(name))
        path = joinPath(path, name);
    folder.assign(path);
}

}  // namespace common
