/*
 * Fills a version record from a library lookup, then formats it or compares it with a dotted
 * version. Read() has to come first: until it succeeds, all four numbers are 0 and Text() gives
 * only its fallback. IsAtLeast() does not look at `found`, so an empty record simply compares as
 * 0.0.0.0.
 */
#include "plexor/dfileversioninfo.h"

#include "platform/asciitext.h"
#include "platform/libraryversion.h"

using namespace common;

// Resetting the whole object first keeps an earlier result from surviving a failed read.
bool DFileVersionInfo::Read(std::string_view fileName) {
    *this = DFileVersionInfo();
    platform::LibraryVersion version;
    if (!platform::findLibraryVersion(std::string(fileName), version))
        return false;
    found = true;
    major = version.major;
    minor = version.minor;
    build = version.build;
    revision = version.revision;
    path.assign(version.path);
    lastWrite = DateTimeRecord::fromUnixTime(static_cast<int64_t>(version.modified));
    return true;
}

std::string DFileVersionInfo::Text() const {
    if (!found)
        return "Not found";
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "." +
           std::to_string(revision) + " " + lastWrite.utcText();
}

bool DFileVersionInfo::IsAtLeast(std::string_view required) const {
    uint32_t wanted[4] = {0, 0, 0, 0};
    size_t part = 0;
    // The bound on `part` keeps the index inside `wanted`; the loop ends at a fourth dot.
    // Characters other than digits and dots are skipped, so "6.0a" reads as 6.0.0.0.
    for (size_t i = 0; i < required.size() && part < 4; ++i) {
        const char c = required[i];
        if (c == '.')
            ++part;
        else if (platform::ascii::isDigit(c))
            wanted[part] = wanted[part] * 10 + static_cast<uint32_t>(c - '0');
    }
    const uint32_t have[4] = {major, minor, build, revision};
    // For 6.0.2900.2627 against "6.0.2900.2180" the first three parts tie and 2627 > 2180 decides.
    for (int i = 0; i < 4; ++i) {
        if (have[i] != wanted[i])
            return have[i] > wanted[i];
    }
    return true;
}
