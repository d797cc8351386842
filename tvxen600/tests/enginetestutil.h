// Temporary folders and small helpers for the engine's tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/indexjob.h"
#include "engine/jobstatushandler.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"

namespace enginetest {

namespace fs = std::filesystem;

// The shared temporary folder with the names these tests use.
class TempFolder : public testsupport::TempFolder {
public:
    TempFolder() : testsupport::TempFolder("tvxen600-test") {}
    std::string Path(const std::string& name = "") const {
        return name.empty() ? string() : (*this / name).string();
    }
    // Writes `content` to `name` (folders created) and returns the full path.
    std::string Write(const std::string& name, const std::string& content) const {
        return write(name, content).string();
    }
    // Moves the file's modification time `seconds` into the past.
    void Age(const std::string& name, int seconds) const {
        const fs::path file = *this / name;
        fs::last_write_time(file, fs::last_write_time(file) - std::chrono::seconds(seconds));
    }
};

// Records what an index job reports.
class RecordingHandler : public tvxengine::JobStatusHandler {
public:
    void ReceiveFileInfo(const std::string& file, int percent) override {
        if (percent == 100) {
            files.push_back(fs::path(file).filename().string());
        }
    }
    void ReceiveStep(int step) override { steps.push_back(step); }
    int CheckForAbort() override {
        return abortAfter >= 0 && static_cast<int>(files.size()) >= abortAfter ? abortLevel : 0;
    }
    std::vector<std::string> files;
    std::vector<int> steps;
    int abortAfter = -1;
    int abortLevel = 0;
};

// Creates the index `indexPath` from the files under `folder`; the job's errors, "" when
// it succeeded.
inline std::string buildIndex(tvxengine::Server& server, const std::string& indexPath,
                              const std::string& folder) {
    auto job = server.NewIndexJob();
    job->SetIndexPath(indexPath);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir(folder);
    return job->Execute() ? std::string() : "index job failed: " + job->Errors().Text();
}

// `text` as UTF-16 bytes in either order, with a byte-order mark first when `mark`.
inline std::string utf16Bytes(const std::u16string& text, bool bigEndian, bool mark) {
    std::string out;
    for (char16_t u : mark ? u"\uFEFF" + text : text) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// The short names found by a search, and the job's errors.
struct Found {
    std::set<std::string> names;
    std::string error;                // the first
    std::vector<std::string> errors;  // all
    std::shared_ptr<tvxengine::SearchResults> results;
};

// Runs `job` (set up by the caller) to its end.
inline Found run(tvxengine::SearchJob& job) {
    job.Execute();
    Found found;
    found.results = job.Results();
    found.error = job.Errors().Item(0);
    for (int i = 0; i < job.Errors().Count(); ++i) {
        found.errors.push_back(job.Errors().Item(i));
    }
    for (int i = 0; i < found.results->Count(); ++i) {
        found.results->GetNthDoc(i);
        found.names.insert(found.results->DocDetailItem("_shortName"));
    }
    return found;
}

// What `request` finds in `indexes`.
inline Found search(tvxengine::Server& server, const std::string& indexes,
                    const std::string& request) {
    auto job = server.NewSearchJob();
    job->SetIndexesToSearch(indexes);
    job->SetRequest(request);
    return run(*job);
}

}  // namespace enginetest
