// Private modules: shared libraries that a program or library loads at run time and that no
// other program links (a reader for one file type, a server mode). They live beside the
// program in a build tree and in a folder of their own once installed:
//
//   build tree   build/tvxsearch/tvxsearch, build/tvxsearch/libtvxsearchserve.so
//   installed    /usr/bin/tvxsearch, /usr/lib/x86_64-linux-gnu/tolvenix/libtvxsearchserve.so
//
// The installed folder is found from the running program's own folder, so an installation
// under any prefix works: <program folder>/../<libdir>/tolvenix, with the library folder
// (relative to the prefix, or absolute) fixed when the build is configured. A program copied
// out of its installation (a collection's cgi-bin/search is a copy of tvxsearch) finds the
// folder through the engine library it runs on: <folder of libtvxen600.so.6>/tolvenix.
//
//   SharedLibrary module;
//   const std::string path = findPrivateModule("libpart.so");
//   module.Open(path.empty() ? "libpart.so" : path, error);
#pragma once

#include <string>

namespace platform {

// The full name of the private module `fileName` (a file name without "/"), looked for in
// this order: beside the running program's file (symbolic links resolved), then in the
// installed private module folder (privateModuleFolder of the program's folder); when the
// program's folder is not an installation's (installedPrefixOf gives nothing), last in the
// "tolvenix" folder beside the engine library the process has loaded. Empty when it is in none
// of them. Only regular files count (a symbolic link to one included).
//   "libtvxsearchserve.so" run from build/tvxsearch => "<...>/build/tvxsearch/libtvxsearchserve.so"
//   the same from a copy in /srv/web/cgi-bin, with /opt/t/lib/libtvxen600.so.6 loaded
//                                         => "/opt/t/lib/tolvenix/libtvxsearchserve.so"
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

// The prefix of the installation whose programs live in `programFolder`, without a trailing
// "/": the folder above it, when its private module folder exists (an installation always
// has one, a build tree or a folder a program was copied into has not). Empty otherwise.
//   "/usr/bin" (with /usr/lib/x86_64-linux-gnu/tolvenix) => "/usr"
//   "/home/ann/build/halvane/app"                       => ""
std::string installedPrefixOf(const std::string& programFolder);

// The prefix of the installation the running process belongs to: the running program's
// (installedPrefixOf its folder), else that of the engine library it has loaded, when the
// library sits in an installation's library folder ("<prefix>/<libdir>", with the private
// module folder below it). Empty for a program of a build tree, or one on no installed engine.
std::string installationPrefix();

}  // namespace platform
