// Path operations on UTF-8 texts in which both "/" and "\" are separators.
//
// Files written on Windows name folders with "\", drive letters and network (UNC) paths; on
// Linux the separator of a result is "/". A drive or UNC path is still recognised as absolute.
#pragma once

#include <string>
#include <string_view>

namespace xml {

// True unless the path begins with a separator, is a drive path (more than two characters:
// letter, ":", separator), is a UNC path ("\\server\..." with more than three characters) or
// contains "://".
//   "Indexes/Manuals" => true; "/srv/idx" => false; "C:\Data" => false;
//   "http://host/x" => false
bool isRelativePath(std::string_view path);

// A relative path is joined to `folder` (a "/" between them unless the folder is empty or
// ends with a separator) and normalised; any other path is returned unchanged.
//   ("../Shared/Index", "/data/Web") => "/data/Shared/Index"
//   ("..\Shared\Index", "C:\Data\Web") => "C:/Data/Shared/Index"
std::string resolvePath(std::string_view path, std::string_view folder);

// Collapses "." and ".." components and repeated separators; every separator becomes "/".
// The root (a leading "/", a drive "X:" or a UNC "//server/share") is kept; ".." never climbs
// above the first component.
//   "C:\Data\Web\..\.\Indexes\Manuals" => "C:/Data/Indexes/Manuals"
//   "/a//b/./c/../d" => "/a/b/d"
std::string normalizePath(std::string_view path);

}  // namespace xml
