/*
 * Decides whether an index run goes on, stops with its work kept or is undone, and words the
 * outcome. Observe records how the supply ended, Answer weighs that against the stop requests, and
 * the texts follow from the same flags. The free functions look at the file system before a run.
 */
#include "samplekit/indexrunguard.h"

#include <filesystem>
#include <system_error>

#include "samplekit/jobstatustext.h"

namespace samplekit {

namespace fs = std::filesystem;

namespace {

// Something is at `path`, or it cannot be told that nothing is.
bool SomethingAt(const fs::path& path) {
    std::error_code error;
    // Does not follow links, so a link counts as something there even when its target is missing.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error)
        return error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory;
    if (!fs::exists(status))
        return false;
    if (!fs::is_directory(status))
        return true;
    const fs::directory_iterator entries(path, error);
    // A folder that cannot be looked into counts as holding an index.
    return error || entries != fs::directory_iterator();
}

}  // namespace

bool IndexRunGuard::ReplacesIndex(const std::string& indexPath, bool creates) {
    return creates && HoldsIndex(indexPath);
}

void IndexRunGuard::Observe(const DocumentSupply& supply) {
    // The first failure stands: readError_ is not written again once sourceFailed_ tells other
    // threads that it can be read.
    if (!supply.Ended() || sourceFailed_)
        return;
    if (!supply.ReadError().empty()) {
        readError_ = supply.ReadError();
        sourceFailed_ = true;
    } else if (supply.DocumentsGiven() == 0 && replacesIndex_) {
        // Set only for a run that replaces an index; elsewhere an empty supply has nothing to
        // undo.
        sourceGaveNothing_ = true;
    }
}

int IndexRunGuard::Answer() const {
    // Comes before the stop requests, so a plain stop cannot keep the work of a failed supply.
    if (sourceFailed_ || sourceGaveNothing_)
        return -2;
    // A stop of a run that replaces an index cannot keep its work: the work is not the index.
    return AbortAnswer(stopRequested_,
                       stopImmediatelyRequested_ || (stopRequested_ && replacesIndex_));
}

std::string IndexRunGuard::HaltedText() const {
    switch (Answer()) {
        case -2:
            return "Indexing halted, index not updated";
        case -1:
            return "Indexing halted, index partially updated";
        default:
            return {};
    }
}

std::string IndexRunGuard::OutcomeText(const std::string& nothingReason) const {
    if (sourceFailed_)
        return IndexUnchangedText(readError_);
    if (sourceGaveNothing_)
        return IndexUnchangedText(nothingReason);
    return HaltedText();
}

bool HoldsIndex(const std::string& indexPath) {
    if (indexPath.empty())
        return false;
    std::string folder = indexPath;
    // Without this, "/d/ix/" would be looked up as "/d/ix/.compact-old", inside the folder instead
    // of beside it. A lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return SomethingAt(folder) || SomethingAt(folder + ".compact-old") ||
           SomethingAt(folder + ".compact-tmp");
}

std::string FolderToIndexProblem(const std::string& folder) {
    if (folder.empty())
        return "No folder to index was given";
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return "Folder to index not found: " + folder;
    // Opened only to learn whether the folder can be read, which is_directory does not tell.
    const fs::directory_iterator entries(folder, error);
    if (error)
        return "Cannot read the folder to index " + folder + ": " + error.message();
    return {};
}

std::string IndexUnchangedText(const std::string& reason) {
    return reason + "; the index is unchanged.";
}

}  // namespace samplekit
