// Temporary folders and whole-file helpers for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace testsupport {

// A new private folder (mode 0700) under $TMPDIR, or /tmp; the destructor removes it with
// everything in it. A folder that cannot be made ends the test program with a message: no test
// can run without it.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "tolvenix-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

    // Writes `content` to the file `name` below the folder, making folders on the way; returns
    // its path.
    std::filesystem::path write(std::string_view name, std::string_view content) const;
    // The content of the file `name` below the folder; empty when it cannot be read.
    std::string read(std::string_view name) const;

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
// Writes `content` as the whole file, making its folders; false when it cannot.
bool writeFile(const std::filesystem::path& path, std::string_view content);

}  // namespace testsupport
