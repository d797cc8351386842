/*
 * Lists the regular files of a folder and hands them out one by one as documents, logging each.
 * GetFiles fills the list, Rewind goes before its start and opens the log, and GetNextDoc moves
 * one file on until it returns -1. The values for a log line are only there after the document was
 * handed out, so each call first logs the document of the call before. Running out, an unreadable
 * file and an exception all end the same way, and only the error text tells them apart.
 */
#include "dorvel/folderdatasource.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <queue>
#include <utility>

#include "platform/fileio.h"
#include "platform/filetimes.h"
#include "platform/scopedfd.h"
#include "samplekit/demotext.h"

namespace dorvel {

namespace fs = std::filesystem;

FolderDataSource::FolderDataSource(std::string logPath, size_t maxFiles)
    : logPath_(std::move(logPath)), maxFiles_(maxFiles) {}

std::error_code FolderDataSource::GetFiles(const std::string& folderName) {
    files_.clear();
    filesLeftOut_ = 0;
    entryNotRead_.clear();
    std::error_code error;
    try {
        fs::directory_iterator entries(folderName, error);
        if (error)
            return error;
        // The `maxFiles_` smallest names, kept in a heap whose top is the largest of them, so
        // that a huge folder never holds more than the bound.
        std::priority_queue<std::string> smallest;
        // Only opening the folder reports through `error`; the loop's own steps to the next entry
        // throw filesystem_error, which is caught below.
        for (const fs::directory_entry& entry : entries) {
            std::error_code typeError;
            const bool file = entry.is_regular_file(typeError);
            // What is not there (a link that leads nowhere, or in a circle) is no file; what
            // may not be looked at could be one.
            if (typeError && typeError != std::errc::no_such_file_or_directory &&
                typeError != std::errc::not_a_directory &&
                typeError != std::errc::too_many_symbolic_link_levels) {
                files_.clear();
                filesLeftOut_ = 0;
                entryNotRead_ = entry.path().string();
                return typeError;
            }
            if (!file)
                continue;
            // The name goes in first and the largest comes out after. With a bound of 4 and e, c,
            // a, d, b read in that order, b makes five names, e is dropped and one file is counted
            // as left out.
            smallest.push(entry.path().filename().string());
            if (smallest.size() > maxFiles_) {
                smallest.pop();
                ++filesLeftOut_;
            }
        }
        std::vector<std::string> names;
        names.reserve(smallest.size());
        for (; !smallest.empty(); smallest.pop())
            names.push_back(smallest.top());
        // The heap gives its names largest first, so they are turned round into ascending order.
        std::reverse(names.begin(), names.end());
        const std::string prefix =
            !folderName.empty() && folderName.back() == '/' ? folderName : folderName + "/";
        files_.reserve(names.size());
        for (const std::string& name : names)
            files_.push_back(prefix + name);
    } catch (const fs::filesystem_error& failure) {
        // The failure can come when the list is partly filled; it is emptied so that an error
        // never goes with some of the files.
        files_.clear();
        filesLeftOut_ = 0;
        return failure.code();
    } catch (const std::bad_alloc&) {
        files_.clear();
        filesLeftOut_ = 0;
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return {};
}

int FolderDataSource::Rewind() {
    // With -1 the first GetNextDoc has no previous document to log and moves on to file 0. The
    // list itself stays, so the same files can be handed out again.
    currentIndex_ = -1;
    ended_ = false;
    readError_.clear();
    documentsGiven_ = 0;
    if (log_.is_open())
        log_.close();
    std::error_code ignored;
    fs::create_directories(fs::path(logPath_).parent_path(), ignored);
    // Drops error flags that an earlier run may have left on the stream.
    log_.clear();
    log_.open(logPath_, std::ios::out | std::ios::trunc | std::ios::binary);
    return 0;
}

// With two files the index goes from -1 to 0, 1 and 2, and the calls return 0, 0 and -1; the
// second and third calls write the log lines. Logging has to come before FillFrom, which replaces
// the document's name with that of the next file.
int FolderDataSource::GetNextDoc() {
    try {
        if (currentIndex_ >= 0)
            LogPreviousDocument();
        ++currentIndex_;
        if (currentIndex_ >= 0 && static_cast<size_t>(currentIndex_) < files_.size() &&
            FillFrom(files_[currentIndex_])) {
            ++documentsGiven_;
            return 0;
        }
    } catch (const std::exception& error) {
        readError_ = std::string("Cannot go on with the files: ") + error.what();
    }
    ended_ = true;
    // Past the last file: the index stays there, so a further call logs nothing again.
    currentIndex_ = static_cast<long>(files_.size());
    if (log_.is_open())
        log_.close();
    return -1;
}

bool FolderDataSource::FillFrom(const std::string& path) {
    platform::FileTimes times;
    int error = platform::readFileTimes(path, times);
    // The engine reads the file itself: one it may not read is not handed out to be skipped.
    if (error == 0) {
        // The file is opened only to learn whether it can be; the descriptor is closed again at
        // the end of this block. A failure lands in `error` and is reported by the check below,
        // together with one from reading the times.
        platform::FileOpenMode reading;
        reading.read = true;
        platform::ScopedFd file(platform::openFile(path, reading, error));
    }
    if (error != 0) {
        readError_ = "Cannot read \"" + path + "\": " + std::generic_category().message(error);
        return false;
    }
    SetDocName(path);
    SetDocDisplayName("");
    SetDocText("");
    SetDocModifiedDate(static_cast<std::time_t>(times.lastWriteTime));
    SetDocCreatedDate(static_cast<std::time_t>(times.creationTime));
    SetDocFields(CustomFieldsFor(path));
    SetDocIsFile(true);
    return true;
}

void FolderDataSource::LogPreviousDocument() {
    // The second test covers calls made after the end, when the index equals the number of files.
    if (!log_.is_open() || static_cast<size_t>(currentIndex_) >= files_.size())
        return;
    log_ << LogLine(DocName(), DocId(), DocWordCount(), DocTypeId()) << '\n';
    // Puts the line into the file before the next document is handed out.
    log_.flush();
}

// Names and values alternate, separated by tabs. The path is part of each value, so a word of the
// file name can be found through the field.
std::string CustomFieldsFor(const std::string& docName) {
    return "CustomField1\tCustom field for file " + docName +
           "\tCustomField2\tAnother field for file " + docName +
           "\t*CustomField3\tThe field name is not searchable for this field in file " + docName;
}

std::string LogLine(const std::string& docName, long docId, long wordCount, long typeId) {
    using samplekit::SignPadded;
    return docName + " Id: " + SignPadded(docId) + " Words: " + SignPadded(wordCount) +
           " Type: " + SignPadded(typeId);
}

std::string FolderFailureText(const std::string& folderName, const std::error_code& error,
                              const std::string& entry) {
    // Stays empty when the failure is the folder's own, and the reason then follows the folder's
    // name directly.
    const std::string where =
        entry.empty() ? std::string() : "\"" + entry + "\" cannot be looked at: ";
    return "Cannot index \"" + folderName + "\": " + where + error.message();
}

std::string FilesLeftOutText(size_t listed, size_t leftOut) {
    return "Done. The first " + samplekit::GroupedCount(static_cast<long long>(listed)) +
           " files by name were indexed; " +
           samplekit::GroupedCount(static_cast<long long>(leftOut)) + " more were left out.";
}

}  // namespace dorvel
