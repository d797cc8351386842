// Names and folder texts as the desktop application's settings write them.
//
// Settings come from a store shared with Windows installations, so names may use "\" or "/",
// drive letters, network names and URLs; all of them count as absolute:
//   isRelativeName("noise.dat") => true        isRelativeName("/etc/noise.dat") => false
//   isRelativeName("C:\noise.dat") => false    isRelativeName("\\srv\share\n.dat") => false
//   isRelativeName("http://x/n.dat") => false
#pragma once

#include <string>
#include <string_view>

// True unless the name begins with "\" or "/", is a drive path ("X:\..."), a network name
// ("\\server\...") or contains "://".
bool isRelativeName(std::string_view name);

// The folder and the name, with a separator between them unless the name begins with one or
// the folder ends with one: the last separator the folder contains, else "/".
//   ("/srv/priv", "noise.dat") => "/srv/priv/noise.dat"
//   ("C:\priv", "noise.dat") => "C:\priv\noise.dat"; ("priv", "/n.dat") => "priv/n.dat"
std::string joinFolderName(std::string_view folder, std::string_view name);

// Every occurrence of `token` (exact case) replaced by `value`.
std::string replaceAll(std::string_view text, std::string_view token, std::string_view value);

// Environment references in `text`: a "%", a name of letters, digits and underscores, and a
// "%" become the value of the variable of that name in upper case when it is set; any other
// "%" stays and the scan goes on after it. A value put in is not scanned again.
//   "%temp%/x" => "/tmp/x" (TEMP=/tmp); "%NOSUCHVAR%/x" => "%NOSUCHVAR%/x"; "50%" => "50%"
std::string expandEnvironmentNames(std::string_view text);
