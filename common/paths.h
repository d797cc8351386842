// Path operations on texts in which both "/" and "\" are separators.
//
// Names read from files written on Windows use "\", drive letters ("C:\") and network paths
// ("\\server\share"), so every function accepts both separators and recognises those forms.
// Where a separator is inserted into a path that has none to copy, it is "/", the separator
// of this system.
#pragma once

#include <string>
#include <string_view>

#include "common/dstring.h"

namespace common {

// The separator inserted into paths.
inline constexpr char kPathSeparator = '/';

inline bool isPathSeparator(char c) {
    return c == '/' || c == '\\';
}

// One or more ASCII letters followed by "://": "http://x" => true; "C:\x" => false.
bool hasUrlScheme(std::string_view text);

// At least three characters: a letter (or a byte of 128 or more), ":" and a separator.
bool isDrivePath(std::string_view text);

// At least four characters: two backslashes, a character that is not a backslash, and a
// backslash somewhere after it: "\\server\share" => true; "\\server" => false.
bool isNetworkPath(std::string_view text);

// Appends `name` to `base`. A separator goes between them unless the name begins with one or
// the base is empty or ends with one; it is "/" for a URL and for files alike.
//   ("http://localhost", "a.htm") => "http://localhost/a.htm"
//   ("/srv/data", "a.htm") => "/srv/data/a.htm"; ("C:\data\", "\a.htm") => "C:\data\\a.htm"
std::string joinPath(std::string_view base, std::string_view name);

// Removes everything from the last separator on. A separator that is the third character
// after a "X:" drive stays, and so does a leading "/" (the root): "C:\dir" => "C:\";
// "/usr" => "/"; "/usr/bin" => "/usr"; "\dir" => ""; "name" => "name".
std::string stripLastComponent(std::string_view path);

// The text before the last separator, unless that separator is the first character or there
// is none, when the path is returned unchanged: "/a/b.txt" => "/a"; "/b.txt" => "/b.txt".
std::string folderOfPath(std::string_view path);

// Appends a separator unless the text ends with one: the last separator the text uses, or
// "/" when it has none: "C:\data" => "C:\data\"; "data" => "data/".
std::string addSeparator(std::string_view path);

// The text after the last "." that follows the last "/", "\" or "?"; empty when there is none:
//   "a/b.c.html" => "html"; "a.b/c" => ""; "page.php?x=1" => "".
std::string_view pathExtension(std::string_view path);

// Replaces the extension after the last "." that follows the last separator, or appends "."
// and the extension when there is no such dot. The new extension may be given with or
// without its dot; an empty one leaves the dot: ("c.tmp", ".html") => "c.html";
// ("a.b\c", "html") => "a.b\c.html"; ("c.tmp", "") => "c.".
void replaceExtension(DString& path, std::string_view extension);
void setExtension(std::string& path, std::string_view extension);

// Every "/" and "\" replaced by `separator`.
std::string setAllSeparators(std::string_view path, char separator);

}  // namespace common
