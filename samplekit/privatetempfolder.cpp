/*
 * Makes a folder on demand and hands out numbered names in it, an empty path_ meaning that there
 * is no folder yet.
 */
#include "samplekit/privatetempfolder.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/tempfolder.h"

namespace samplekit {

PrivateTempFolder::~PrivateTempFolder() {
    if (!path_.empty()) {
        // With the error code, a failed removal does not throw filesystem_error, which would end
        // the program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string PrivateTempFolder::NewFileName(const std::string& extension) {
    if (path_.empty() && platform::makeTempFolderIn(prefix_, path_) != 0) {
        // Emptied again after a failure, so that the next call tries anew and the destructor
        // removes nothing.
        path_.clear();
        return {};
    }
    return path_ + "/~CVT" + std::to_string(++files_) + extension;
}

std::string PrivateTempFolder::CreateNewFile(const std::string& extension) {
    constexpr int kTries = 16;
    for (int i = 0; i < kTries; ++i) {
        const std::string name = NewFileName(extension);
        if (name.empty())
            return {};
        // "x": the open fails when the name exists, whatever it is (a link included).
        if (std::FILE* file = std::fopen(name.c_str(), "wx")) {
            std::fclose(file);
            return name;
        }
    }
    return {};
}

}  // namespace samplekit
