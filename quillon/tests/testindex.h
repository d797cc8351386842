// A real index of a few documents for quillon's tests, in a temporary folder.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "testsupport/tempfolder.h"

namespace quillontest {

// Writes each (name, content) below "<folder>/docs" and indexes them into "<folder>/index".
// Returns the engine's errors, or "" when the index was built.
inline std::string BuildIndex(const testsupport::TempFolder& folder,
                              std::initializer_list<std::pair<const char*, const char*>> files) {
    for (const auto& [name, content] : files)
        folder.write(std::string("docs/") + name, content);
    tvxengine::Server server;
    auto job = server.NewIndexJob();
    job->SetIndexPath((folder / "index").string());
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    job->SetToAddDir((folder / "docs").string());
    return job->Execute() ? std::string() : "index not built: " + job->Errors().Text();
}

}  // namespace quillontest
