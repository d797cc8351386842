// CFileInfoController: what the file information window (frmFileInfo) shows of one found
// document: its name, details and hits, its hit byte offsets, and its text with the hits marked.
#pragma once

#include <memory>
#include <string>

#include "engine/searchresults.h"
#include "engine/server.h"

namespace quillon {

struct FileInfoFields {
    std::string docName;
    // The details, one "name=value" line each; for a PDF document its highlight data; then
    // "Virtual path = " and the document's address.
    std::string docFields;
    std::string hits;
};

class CFileInfoController {
public:
    // Keeps `results` until the controller goes; `index` is the item shown.
    CFileInfoController(tvxengine::Server& engine,
                        std::shared_ptr<tvxengine::SearchResults> results, int index);

    FileInfoFields Fields() const;
    // "Get Hit Byte Offsets": one "offset length" line per hit.
    std::string HitByteOffsets() const;
    // "Get File Text": the converter's errors joined by ", ", a line end, then at most 4,096
    // bytes of the text of `docName` with each hit of `hits` (word positions) between "<<" and
    // ">>". The document is read as the index that found it read it.
    std::string FileText(const std::string& docName, const std::string& hits) const;

private:
    tvxengine::Server& engine_;
    std::shared_ptr<tvxengine::SearchResults> results_;
    int index_;
};

}  // namespace quillon
