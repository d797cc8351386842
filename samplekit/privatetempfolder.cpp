#include "samplekit/privatetempfolder.h"

#include <filesystem>
#include <system_error>

#include "platform/tempfolder.h"

namespace samplekit {

PrivateTempFolder::~PrivateTempFolder() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string PrivateTempFolder::NewFileName() {
    if (path_.empty() && platform::makeTempFolderIn(prefix_, path_) != 0) {
        path_.clear();
        return {};
    }
    return path_ + "/~CVT" + std::to_string(++files_) + ".HTM";
}

}  // namespace samplekit
