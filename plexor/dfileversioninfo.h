// DFileVersionInfo: the version record of a program file or library.
//
// On this system a library's version is read from its file name along the loader's search
// path (platform/libraryversion.h): "libQt6Core.so.6" found as libQt6Core.so.6.4.2 gives
// 6.4.2.0. A name with "/" is that file only. A file without version numbers in its name, or
// one not found, is "Not found".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/datetimerecord.h"
#include "common/dstring.h"

class DFileVersionInfo {
public:
    // Reads the record of `fileName`; returns whether a version was found. A failed read
    // leaves the record empty (not found, all numbers 0).
    bool Read(std::string_view fileName);

    // "6.4.2.0 2024-03-01 12:00:00Z" (version, a space, the last-write time in UTC), or
    // "Not found".
    std::string Text() const;

    // True when this version is greater than or equal to the dotted `required` version.
    // Missing parts count as 0; the first differing part decides:
    //   6.0.2900.2627 at least "6.0.2900.2180" => true; 6.0 at least "6.0.0.1" => false
    bool IsAtLeast(std::string_view required) const;

    bool found = false;
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t revision = 0;
    common::DString path;                // the file's full path (UTF-8)
    common::DateTimeRecord lastWrite{};  // the file's last-write time (UTC)
};
