// The banner and the directory listing of DDebugLog: the lines that describe the program, the
// system and the files around it.
#include "common/ddebuglog.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "common/paths.h"
#include "platform/directorylisting.h"
#include "platform/localtime.h"
#include "platform/systemversion.h"

namespace common {

namespace {

#define LOG_STRINGIFY2(x) #x
#define LOG_STRINGIFY(x) LOG_STRINGIFY2(x)

#if defined(__clang__)
#define LOG_COMPILER                                                                              \
    "Clang " LOG_STRINGIFY(__clang_major__) "." LOG_STRINGIFY(__clang_minor__) "." LOG_STRINGIFY( \
        __clang_patchlevel__)
#elif defined(__GNUC__)
#define LOG_COMPILER                                                                    \
    "GCC " LOG_STRINGIFY(__GNUC__) "." LOG_STRINGIFY(__GNUC_MINOR__) "." LOG_STRINGIFY( \
        __GNUC_PATCHLEVEL__)
#else
#define LOG_COMPILER "C++"
#endif

// "EXE Linux 64-bit UTF-8 GCC 12.2.0 Dec 15 2026 11:50:00": the kind of program, system, word
// size, character set, compiler and the time this file was compiled.
std::string BuildLine() {
    return "EXE Linux " + std::to_string(sizeof(void*) * 8) +
           "-bit UTF-8 " LOG_COMPILER " " __DATE__ " " __TIME__;
}

// "Linux version 6.1.0-18-amd64 (x86_64)": the running system and its kernel release.
std::string SystemVersionLine() {
    platform::SystemVersion version;
    if (platform::readSystemVersion(version) != 0)
        return "Unknown system version";
    std::string line = version.systemName + " version " + version.release;
    if (!version.machine.empty())
        line += " (" + version.machine + ")";
    return line;
}

// The entry's last-write time as local time, "03/14/2026 09:26:53".
std::string LocalTimeText(int64_t seconds) {
    std::tm local;
    if (!platform::utcToLocalTime(seconds, local))
        return std::string();
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &local);
    return std::string(text, length);
}

}  // namespace

void DDebugLog::WriteBanner(const char* programLine) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!enabled_ || emitting_)
        return;
    const std::string rule(61, '=');
    WriteLineLocked(rule);
    WriteLineLocked(title_.view());
    if (programLine)
        WriteLineLocked(programLine);
    WriteLineLocked(BuildLine());
    WriteLineLocked(rule);
    WriteLineLocked(SystemVersionLine());
    WriteLineLocked(rule);
}

void DDebugLog::ListDirectory(const char* folder, const char* pattern) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!enabled_ || emitting_)
        return;
    // The pattern may carry folders of its own ("sub/*.txt"); the last name is the pattern.
    const std::string joined = joinPath(folder ? folder : "", pattern ? pattern : "");
    const size_t slash = joined.find_last_of('/');
    const std::string searchFolder =
        slash == std::string::npos ? std::string() : joined.substr(0, slash + (slash == 0));
    const std::string searchPattern =
        slash == std::string::npos ? joined : joined.substr(slash + 1);

    std::vector<platform::DirectoryEntry> entries;
    platform::listDirectory(searchFolder, searchPattern, entries);

    const std::string rule(46, '-');
    WriteLineLocked(rule);
    std::string heading = "Directory listing: ";
    if (folder)
        heading.append(folder);
    WriteLineLocked(heading);
    WriteLineLocked(rule);
    for (const platform::DirectoryEntry& entry : entries) {
        const std::string time = LocalTimeText(entry.lastWriteTime);
        const std::string size = entry.isDirectory
                                     ? std::string("<dir>")
                                     : std::to_string(static_cast<uint32_t>(entry.size));
        char line[80];
        std::snprintf(line, sizeof line, "%24s  %10s  ", time.c_str(), size.c_str());
        std::string text = line;
        text.append(entry.name);
        WriteLineLocked(text);
    }
    WriteLineLocked(rule);
}

}  // namespace common
