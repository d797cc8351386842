// Private modules: shared libraries that a program or library loads at run time and that no
// other program links (a reader for one file type, a server mode). They live beside the
// program in a build tree and in a folder of their own once installed:
//
//   build tree   build/tvxsearch/tvxsearch, build/tvxsearch/libtvxsearchserve.so
//   installed    /usr/bin/tvxsearch, /usr/lib/x86_64-linux-gnu/tolvenix/libtvxsearchserve.so
//
// The installed folder is found from the running program's own folder, so an installation
// under any prefix works: <program folder>/../<libdir>/tolvenix, with the library folder
// (relative to the prefix, or absolute) fixed when the build is configured.
//
//   SharedLibrary module;
//   const std::string path = findPrivateModule("libpart.so");
//   module.Open(path.empty() ? "libpart.so" : path, error);
#pragma once

#include <string>

namespace platform {

// The full name of the private module `fileName` (a file name without "/"), looked for in
// this order: beside the running program's file (symbolic links resolved), then in the
// installed private module folder (privateModuleFolder of the program's folder). Empty when
// it is in none of them. Only regular files count (a symbolic link to one included).
//   "libtvxsearchserve.so" run from build/tvxsearch => "<...>/build/tvxsearch/libtvxsearchserve.so"
std::string findPrivateModule(const std::string& fileName);

// As above for a library's own modules: between the program's folder and the installed
// folder, the folder of the loaded library (or program) whose code holds `addressInCaller`
// is tried, then its "tolvenix" subfolder, so that a library finds the modules built beside
// it, or installed below its own library folder, whichever program loads it (one built
// outside the installation included). A null address skips those two folders.
std::string findPrivateModule(const std::string& fileName, const void* addressInCaller);

// The installed private module folder for a program in `programFolder`, without a trailing
// "/" and without resolving "..":
//   "/usr/bin" => "/usr/bin/../lib/x86_64-linux-gnu/tolvenix" (library folder
//   "lib/x86_64-linux-gnu"); an absolute library folder "/opt/t/lib" => "/opt/t/lib/tolvenix"
std::string privateModuleFolder(const std::string& programFolder);

}  // namespace platform
