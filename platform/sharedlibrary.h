// Loading a shared library at run time, for parts of a program that only some of its uses need.
//
//   SharedLibrary pdf;
//   if (pdf.Open(folderOfLoadedModule(&someFunction) + "/libpart.so", error))
//       auto read = reinterpret_cast<ReadFunction>(pdf.Symbol("readPart"));
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();  // the library stays loaded: code may still run from it
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads `path` (a name without "/" is looked for as the dynamic loader looks for
    // libraries). False with the loader's reason in `error`.
    bool Open(const std::string& path, std::string& error);
    // The address of the symbol `name`, or null (with `error`) when the library has none.
    void* Symbol(const std::string& name, std::string& error) const;

private:
    void* handle_ = nullptr;
};

// The folder of the loaded program or library whose code or data holds `address`, without a
// trailing "/", as the dynamic loader names it (a library by the path it was loaded from, the
// program by the name it was started with, which may be relative); empty when it cannot be told.
std::string folderOfLoadedModule(const void* address);

}  // namespace platform
