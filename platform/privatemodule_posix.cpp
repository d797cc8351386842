#include "platform/privatemodule.h"

#include <link.h>
#include <sys/stat.h>

#include <cstring>

#include "platform/programpath.h"
#include "platform/sharedlibrary.h"

// The library folder of an installation, relative to its prefix (GNU install directories'
// LIBDIR), given when the build is configured.
#ifndef TOLVENIX_INSTALL_LIBDIR
#define TOLVENIX_INSTALL_LIBDIR "lib"
#endif

namespace platform {

namespace {

// The engine library, by the name the programs and the dynamic loader know it. An
// installation keeps it in its library folder, with the private module folder below it.
constexpr const char* kEngineLibrary = "libtvxen600.so.6";

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// `folder` + "/" + `fileName` when that is a regular file; empty otherwise or for no folder.
std::string fileIn(const std::string& folder, const std::string& fileName) {
    if (folder.empty()) {
        return std::string();
    }
    std::string path = folder == "/" ? "/" + fileName : folder + "/" + fileName;
    return isRegularFile(path) ? path : std::string();
}

// "/usr/bin/" => "/usr/bin"; "/" stays.
std::string withoutFinalSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// "/usr/bin" => "/usr", "/bin" => "/", "bin" => "".
std::string parentOf(const std::string& folder) {
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    return slash == 0 ? "/" : folder.substr(0, slash);
}

std::string lastNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of the engine library as the dynamic loader loaded it into this process; empty
// when it is not loaded.
std::string engineLibraryFolder() {
    std::string folder;
    ::dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) {
            const char* name = info->dlpi_name;
            if (name == nullptr || std::strchr(name, '/') == nullptr ||
                lastNameOf(name) != kEngineLibrary) {
                return 0;
            }
            *static_cast<std::string*>(data) = parentOf(name);
            return 1;
        },
        &folder);
    return folder;
}

// The prefix of an installation whose library folder is `libraryFolder`: "<prefix>/<libdir>"
// with the private module folder below it. Empty otherwise, and whenever the library folder
// was configured absolute (the prefix cannot be told from it then).
std::string prefixOfLibraryFolder(const std::string& libraryFolder) {
    const std::string libdir = withoutFinalSlashes(TOLVENIX_INSTALL_LIBDIR);
    const std::string folder = withoutFinalSlashes(libraryFolder);
    if (libdir.empty() || isAbsolute(libdir) || folder.size() <= libdir.size() ||
        !folder.ends_with("/" + libdir) || !isFolder(folder + "/tolvenix")) {
        return std::string();
    }
    const std::string prefix = folder.substr(0, folder.size() - libdir.size() - 1);
    return prefix.empty() ? "/" : prefix;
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

std::string installedPrefixOf(const std::string& programFolder) {
    const std::string folder = withoutFinalSlashes(programFolder);
    if (!isAbsolute(folder) || folder == "/" || !isFolder(privateModuleFolder(folder))) {
        return std::string();
    }
    // An absolute library folder exists whatever the program's folder is: then only a folder
    // named as installations name theirs counts.
    if (isAbsolute(TOLVENIX_INSTALL_LIBDIR) && lastNameOf(folder) != "bin") {
        return std::string();
    }
    return parentOf(folder);
}

std::string installationPrefix() {
    std::string programFolderName;
    if (programFolder(programFolderName) == 0) {
        std::string prefix = installedPrefixOf(programFolderName);
        if (!prefix.empty()) {
            return prefix;
        }
    }
    const std::string engineFolder = engineLibraryFolder();
    return engineFolder.empty() ? std::string() : prefixOfLibraryFolder(engineFolder);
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
    // A program outside any installation (a copy of an installed one) takes the modules of
    // the installation whose engine it runs on; an installed program keeps to its own.
    if (path.empty() && installedPrefixOf(programFolderName).empty()) {
        const std::string engineFolder = engineLibraryFolder();
        if (!engineFolder.empty()) {
            path = fileIn(engineFolder + "/tolvenix", fileName);
        }
    }
    return path;
}

std::string findPrivateModule(const std::string& fileName) {
    return findPrivateModule(fileName, nullptr);
}

}  // namespace platform
