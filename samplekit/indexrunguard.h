// IndexRunGuard: how a sample program's index window answers its job's question whether to
// stop (JobStatusHandler::CheckForAbort, or the abort calls it makes on a job run on its own
// thread), so that an index is replaced only by a finished new one.
//
// A run replaces an index when it starts from an empty index (ActionCreate) where an index
// already lies (HoldsIndex). Such a run is undone, the index left exactly as it was (the answer
// -2), when it is asked to stop either way: what it indexed so far is not the finished index.
// It is undone too when its supply of documents ended without a single document. Any run is
// undone when its supply broke off on an error, since what it indexed is not what the source
// holds. Otherwise a stop keeps the work done (-1) and an immediate stop undoes it (-2).
//
// The state is atomic: a job on its own thread may ask while the window thread asks to stop.
#pragma once

#include <atomic>
#include <string>

#include "samplekit/documentsupply.h"

namespace samplekit {

class IndexRunGuard {
public:
    // For a run that starts from an empty index when `replacesIndex`; see ReplacesIndex.
    explicit IndexRunGuard(bool replacesIndex = false) : replacesIndex_(replacesIndex) {}

    // True when a run on `indexPath` that starts from an empty index when `creates` would take
    // the place of an index that is there.
    static bool ReplacesIndex(const std::string& indexPath, bool creates);
    bool ReplacesIndex() const { return replacesIndex_; }

    void RequestStop() { stopRequested_ = true; }
    void RequestStopImmediately() { stopImmediatelyRequested_ = true; }
    bool StopRequested() const { return stopRequested_ || stopImmediatelyRequested_; }
    // Takes in how `supply` ended, once it has; nothing before. Called on the thread that runs
    // the supply, as its job asks whether to stop (JobStatusHandler::CheckForAbort).
    void Observe(const DocumentSupply& supply);
    bool SourceFailed() const { return sourceFailed_; }
    // The supply ended without a document where that would have emptied the index.
    bool SourceGaveNothing() const { return sourceGaveNothing_; }

    // 0 go on, -1 stop keeping the work done, -2 stop leaving the index as it was.
    int Answer() const;
    // What a run that ended with Answer() says of the index: "Indexing halted, index not
    // updated" (-2), "Indexing halted, index partially updated" (-1), empty for a run that
    // went to its end (0).
    std::string HaltedText() const;
    // What a run fed by an observed supply says at its end: the supply's error, or
    // `nothingReason` when it gave nothing, each with "; the index is unchanged."; else
    // HaltedText().
    std::string OutcomeText(const std::string& nothingReason) const;

private:
    bool replacesIndex_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> stopImmediatelyRequested_{false};
    std::atomic<bool> sourceFailed_{false};
    std::atomic<bool> sourceGaveNothing_{false};
    std::string readError_;  // of the observed supply; written before sourceFailed_
};

// True when `indexPath` names something an index run could replace: a folder that is not
// empty, or anything else that is there; also an index a compress cut short left beside it
// ("<index>.compact-old", "<index>.compact-tmp"), which the next job moves back. False for a
// missing path or an empty folder.
bool HoldsIndex(const std::string& indexPath);

// Why the files of `folder` cannot be listed for indexing, or empty when they can:
//   "" => "No folder to index was given"
//   "/no/such" => "Folder to index not found: /no/such"
//   "/etc/passwd" => "Folder to index not found: /etc/passwd" (not a folder)
//   "/root" (not readable) => "Cannot read the folder to index /root: Permission denied"
std::string FolderToIndexProblem(const std::string& folder);

// What an index window says when a run was not started or was undone:
//   "No database was chosen" => "No database was chosen; the index is unchanged."
std::string IndexUnchangedText(const std::string& reason);

}  // namespace samplekit
