/*
 * Wraps dlopen, dlsym and dladdr: Open() keeps the handle that Symbol() searches, and failures
 * carry dlerror()'s text when there is one.
 */
#include "platform/sharedlibrary.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::~SharedLibrary() = default;

bool SharedLibrary::Open(const std::string& path, std::string& error) {
    // RTLD_NOW resolves undefined symbols here, so a missing one fails Open() and not a later
    // call.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = ::dlerror();
        error = reason ? reason : "cannot be loaded: " + path;
        return false;
    }
    return true;
}

void* SharedLibrary::Symbol(const std::string& name, std::string& error) const {
    if (handle_ == nullptr) {
        error = "no library is loaded";
        return nullptr;
    }
    ::dlerror();
    // The dlerror() call above drops any older message, so a reason read below belongs to this
    // lookup.
    void* symbol = ::dlsym(handle_, name.c_str());
    if (symbol == nullptr) {
        const char* reason = ::dlerror();
        error = reason ? reason : "no symbol " + name;
    }
    return symbol;
}

std::string folderOfLoadedModule(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    const std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    // "/opt/app/libpart.so" gives "/opt/app"; "/prog" has its only slash at 0, where substr would
    // give an empty string.
    return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace platform
