// A temporary folder for the files a test writes; removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

class TestFolder {
public:
    TestFolder() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        do {
            path_ = base / ("tolvenix-text-test-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string path(std::string_view name) const { return (path_ / name).string(); }

    // Writes `bytes` to the file `name` in the folder and returns its full name.
    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string full = path(name);
        std::ofstream(full, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

private:
    std::filesystem::path path_;
};
