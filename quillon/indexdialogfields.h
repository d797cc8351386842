// The fields of the index and merge dialogs, the settings they keep, and the jobs they make.
#pragma once

#include <memory>
#include <string>

#include "engine/indexjob.h"
#include "engine/server.h"

namespace quillon {

// What the index dialog's controls hold.
struct IndexDialogFields {
    std::string indexPath;
    bool create = true;
    bool add = true;
    bool removeDeleted = false;
    bool compress = false;
    bool verify = false;
    std::string dirToIndex;
    std::string includeFilters;
    std::string excludeFilters;
    std::string storedFields;

    // The fields as the dialog loads them: "Create index" and "Add documents" checked, then
    // the saved folders and filters ("*.exe *.dll" excluded by default), and "Create index"
    // as saved (unchecked on a first start).
    static IndexDialogFields Load();
    // Writes the saved fields, the index path also as the index to search.
    void Save() const;
    // A job for these fields.
    std::unique_ptr<tvxengine::IndexJob> MakeJob(tvxengine::Server& engine) const;
    // Why a job for these fields must not start, or empty: a run that would make the index
    // anew where one lies needs a folder of documents it can read, or it would leave the index
    // empty. "Folder to index not found: /docs; the index is unchanged."
    std::string StartProblem() const;
};

// What the merge dialog's controls hold.
struct MergeDialogFields {
    std::string targetIndexPath;
    bool clearTarget = false;
    std::string mergePaths[3];

    static MergeDialogFields Load();
    void Save() const;
    // The source list: each path that is not empty in double quotes, after a space unless it
    // is the first path box: ("a", "", "c") => "\"a\" \"c\""; ("", "", "c") => " \"c\"".
    std::string IndexesToMerge() const;
    std::unique_ptr<tvxengine::IndexJob> MakeJob(tvxengine::Server& engine) const;
    // Why a merge for these fields must not start, or empty: a merge that would make the
    // target anew where an index lies needs every source index to be readable, and at least
    // one. "No index to merge; the index is unchanged."
    std::string StartProblem(tvxengine::Server& engine) const;
};

}  // namespace quillon
