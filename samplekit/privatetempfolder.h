// PrivateTempFolder: a folder of its own in the user's private temporary folder, for files a
// window shows (converted documents, reports). Its name is unique and it is made with mode 0700,
// so the names inside it are the window's alone; the folder goes with the object.
#pragma once

#include <string>
#include <utility>

namespace samplekit {

class PrivateTempFolder {
public:
    // `prefix` starts the folder's name ("quillon-results-"); nothing is made yet.
    explicit PrivateTempFolder(std::string prefix) : prefix_(std::move(prefix)) {}
    ~PrivateTempFolder();
    PrivateTempFolder(const PrivateTempFolder&) = delete;
    PrivateTempFolder& operator=(const PrivateTempFolder&) = delete;

    // A name for a new file, "<folder>/~CVT<n>.HTM" with n counting from 1; the folder is
    // made at the first call. Empty when the temporary folder cannot be used.
    std::string NewFileName();
    // The folder; empty until the first NewFileName.
    const std::string& Path() const { return path_; }

private:
    std::string prefix_;
    std::string path_;
    int files_ = 0;
};

}  // namespace samplekit
