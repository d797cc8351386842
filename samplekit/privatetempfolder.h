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
    std::string NewFileName() { return NewFileName(".HTM"); }
    // The same with `extension` (".txt") in place of ".HTM".
    std::string NewFileName(const std::string& extension);
    // A new empty file "<folder>/~CVT<n><extension>", created so that it did not exist before
    // (a name already taken moves on to the next number, a few times at most). Empty when
    // the folder or the file cannot be made.
    std::string CreateNewFile(const std::string& extension);
    // The folder; empty until the first NewFileName.
    const std::string& Path() const { return path_; }

private:
    std::string prefix_;
    std::string path_;
    int files_ = 0;
};

}  // namespace samplekit
