// A private temporary folder for the fuzz targets that must hand a parser a file or let a
// script work somewhere: made once per process under the system's temporary folder and
// removed at exit, so a long run leaves nothing behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace fuzz {

// Never destroyed, so that the removal at exit still finds the path.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path* const folder = [] {
        std::random_device random;
        auto* made = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("tolvenix-fuzz-" + std::to_string(random())));
        std::filesystem::create_directories(*made);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchFolder(), ec);
        });
        return made;
    }();
    return *folder;
}

// Writes `content` to the file `name` in the scratch folder; returns its path.
inline std::string writeScratchFile(std::string_view name, std::string_view content) {
    const std::string path = (scratchFolder() / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return path;
}

// Ends the run as a finding: the target saw a broken promise of the parser.
inline void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

}  // namespace fuzz
