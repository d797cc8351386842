#include "platform/privatemodule.h"

#include <sys/stat.h>

#include "platform/programpath.h"
#include "platform/sharedlibrary.h"

// The library folder of an installation, relative to its prefix (GNU install directories'
// LIBDIR), given when the build is configured.
#ifndef TOLVENIX_INSTALL_LIBDIR
#define TOLVENIX_INSTALL_LIBDIR "lib"
#endif

namespace platform {

namespace {

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// `folder` + "/" + `fileName` when that is a regular file; empty otherwise or for no folder.
std::string fileIn(const std::string& folder, const std::string& fileName) {
    if (folder.empty()) {
        return std::string();
    }
    std::string path = folder == "/" ? "/" + fileName : folder + "/" + fileName;
    return isRegularFile(path) ? path : std::string();
}

}  // namespace

std::string privateModuleFolder(const std::string& programFolder) {
    const std::string libraryFolder = TOLVENIX_INSTALL_LIBDIR;
    if (!libraryFolder.empty() && libraryFolder.front() == '/') {
        return libraryFolder + "/tolvenix";
    }
    return (programFolder == "/" ? std::string() : programFolder) + "/../" + libraryFolder +
           "/tolvenix";
}

std::string findPrivateModule(const std::string& fileName, const void* addressInCaller) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        return std::string();
    }
    std::string programFolderName;
    if (programFolder(programFolderName) != 0) {
        programFolderName.clear();
    }
    std::string path = fileIn(programFolderName, fileName);
    if (path.empty() && addressInCaller != nullptr) {
        const std::string libraryFolder = folderOfLoadedModule(addressInCaller);
        path = fileIn(libraryFolder, fileName);
        if (path.empty() && !libraryFolder.empty()) {
            path = fileIn(libraryFolder + "/tolvenix", fileName);
        }
    }
    if (path.empty() && !programFolderName.empty()) {
        path = fileIn(privateModuleFolder(programFolderName), fileName);
    }
    return path;
}

std::string findPrivateModule(const std::string& fileName) {
    return findPrivateModule(fileName, nullptr);
}

}  // namespace platform
