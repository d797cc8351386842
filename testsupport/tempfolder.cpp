/*
 * Makes a uniquely named folder that lives as long as its object, and reads or writes whole files
 * as binary. The methods of TempFolder join a name to the folder's path and leave the work to the
 * free functions.
 */
#include "testsupport/tempfolder.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

TempFolder::TempFolder(std::string_view prefix) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so the default prefix gives "/tmp/tolvenix-test-XXXXXX".
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    pattern += "/";
    pattern += prefix;
    pattern += "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(("testsupport: cannot make a temporary folder " + pattern).c_str());
        std::abort();
    }
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken permissions away to provoke errors: give them back first.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Done before the increment that enters the folder, so it can be opened by then. Links are
        // left out because permissions would change their target.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempFolder::write(std::string_view name, std::string_view content) const {
    std::filesystem::path file = path_ / name;
    writeFile(file, content);
    return file;
}

std::string TempFolder::read(std::string_view name) const {
    return readFile(path_ / name);
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

bool writeFile(const std::filesystem::path& path, std::string_view content) {
    std::error_code ignored;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushing first brings out write errors that buffering would hide until the file closes.
    return static_cast<bool>(file.flush());
}

}  // namespace testsupport
