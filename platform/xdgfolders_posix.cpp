/*
 * Finds the home folder and the XDG base folders by reading the environment on each call, with the
 * password database behind HOME. xdgBaseFolder asks homeFolder only when its own variable gives no
 * absolute path.
 */
#include "platform/xdgfolders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform {

namespace {

// Accepts null, which getenv returns for an unset variable.
bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

// "/home/ann/" => "/home/ann"; "/" stays.
std::string withoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string homeFolder() {
    const char* home = ::getenv("HOME");
    if (isAbsolute(home))
        return withoutFinalSlash(home);
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    // A missing entry also returns 0, with found left null, so both are tested. The strings point
    // into buffer and must be copied before returning.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        isAbsolute(found->pw_dir)) {
        return withoutFinalSlash(found->pw_dir);
    }
    return std::string();
}

std::string xdgBaseFolder(XdgBaseFolder which) {
    const char* variable = "XDG_DATA_HOME";
    const char* fallback = ".local/share";
    if (which == XdgBaseFolder::kConfig) {
        variable = "XDG_CONFIG_HOME";
        fallback = ".config";
    } else if (which == XdgBaseFolder::kCache) {
        variable = "XDG_CACHE_HOME";
        fallback = ".cache";
    }
    const char* value = ::getenv(variable);
    if (isAbsolute(value))
        return value;
    std::string home = homeFolder();
    if (home.empty())
        return home;
    // For the home "/" the prefix is left out, giving "/.config" and not "//.config".
    return (home == "/" ? std::string() : home) + "/" + fallback;
}

}  // namespace platform
