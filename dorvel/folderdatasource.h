// FolderDataSource: the documents of one folder, handed to an index job one after another.
//
// GetFiles lists the regular files directly inside a folder (subfolders and what they hold
// are left out; a symbolic link counts as what it points to, and one that leads nowhere is no
// file). An entry that cannot be looked at (a folder that may be listed but not searched) gives
// no list, as a folder that cannot be listed does: EntryNotRead names it. The list is sorted by
// name (bytes compared), so that two runs over the same folder index and log in the same order
// whatever order the file system keeps. It holds at most `maxFiles` files: the first ones by
// name; the others are counted in FilesLeftOut.
//
// Each document is the file itself (DocIsFile), with the file's dates (the creation date is
// the file system's creation time where it keeps one, else the last-write time) and three
// custom fields:
//   CustomField1 <TAB> Custom field for file <name> <TAB>
//   CustomField2 <TAB> Another field for file <name> <TAB>
//   *CustomField3 <TAB> The field name is not searchable for this field in file <name>
//
// The log: Rewind creates (or empties) it; every GetNextDoc after the first writes one line for
// the document the previous call handed out, with the values the engine wrote back, so that
// the call that runs out logs the last document and every document gets its line:
//   /docs/a.txt Id:  1 Words:  12 Type:  1
// A log that cannot be written does not stop the documents.
//
// A file that cannot be handed out (gone before its turn, its times unreadable, or a file this
// user may not read) ends the documents on an error: Failed() and ReadError() say so (and the
// index job puts it into its Errors), so that the index run can be undone instead of leaving an
// index that lacks the rest of the folder.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/indexdatasource.h"
#include "engine/indexdatasourceerror.h"
#include "samplekit/documentsupply.h"

namespace dorvel {

class FolderDataSource : public tvxengine::IndexDataSource,
                         public tvxengine::IndexDataSourceError,
                         public samplekit::DocumentSupply {
public:
    static constexpr size_t kMaxFiles = 100000;

    // `logPath` is the log file ("<data folder>/dorvel.log"); its folder is made by Rewind.
    explicit FolderDataSource(std::string logPath, size_t maxFiles = kMaxFiles);

    // Lists the files of `folderName` and keeps them. An empty error code when listed; the
    // reason otherwise (the list is then empty): a missing folder gives no_such_file_or_directory.
    std::error_code GetFiles(const std::string& folderName);
    // The entry of the folder whose failure the last GetFiles gave; empty when it was the
    // folder's own (or there was none).
    const std::string& EntryNotRead() const { return entryNotRead_; }
    // The files GetFiles kept, full paths in order.
    const std::vector<std::string>& Files() const { return files_; }
    size_t FileCount() const { return files_.size(); }
    // Regular files of the folder past the bound, not in the list.
    size_t FilesLeftOut() const { return filesLeftOut_; }

    // Back before the first file; creates or empties the log. Always 0.
    int Rewind() override;
    // 0 with the next file's properties set; -1 when there are no more or on any error.
    int GetNextDoc() override;

    // After GetNextDoc returned -1: the documents have ended (Rewind starts them again).
    bool Ended() const override { return ended_; }
    // They ended on an error, which ReadError names ("Cannot read "/d/b.txt": No such ...").
    bool Failed() const { return !readError_.empty(); }
    const std::string& ReadError() const override { return readError_; }
    // Documents handed out since Rewind.
    long long DocumentsGiven() const override { return documentsGiven_; }

private:
    // Sets the properties from the file; false with ReadError set when it cannot.
    bool FillFrom(const std::string& path);
    void LogPreviousDocument();

    std::string logPath_;
    size_t maxFiles_;
    std::vector<std::string> files_;
    size_t filesLeftOut_ = 0;
    std::string entryNotRead_;
    long currentIndex_ = -1;
    bool ended_ = false;
    std::string readError_;
    long long documentsGiven_ = 0;
    std::ofstream log_;
};

// The custom fields of the document `docName`, as the data source hands them to the engine.
std::string CustomFieldsFor(const std::string& docName);

// The log line of a document: (name, 1, 12, 1) => "name Id:  1 Words:  12 Type:  1".
std::string LogLine(const std::string& docName, long docId, long wordCount, long typeId);

// What the index window says when the folder cannot be listed, or an entry of it looked at:
//   ("/no/such", ENOENT, "") => "Cannot index "/no/such": No such file or directory"
//   ("/d", EACCES, "/d/a.txt") => "Cannot index "/d": "/d/a.txt" cannot be looked at: Permission
//   denied"
std::string FolderFailureText(const std::string& folderName, const std::error_code& error,
                              const std::string& entry = "");

// What the index window says after a run of a folder with more files than the list holds:
//   (100000, 5) => "Done. The first 100,000 files by name were indexed; 5 more were left out."
std::string FilesLeftOutText(size_t listed, size_t leftOut);

}  // namespace dorvel
