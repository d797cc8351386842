/*
 * Reads one search result for display and converts its document to text with the hits marked. The
 * result set is shared and has a current item, so each method first selects its own index and only
 * then reads details, hits or offsets. Nothing is cached: each call asks the engine and the
 * results again.
 */
#include "quillon/cfileinfocontroller.h"

#include <utility>

#include "engine/fileconverter.h"
#include "platform/asciitext.h"

namespace quillon {

namespace {

constexpr int kFileTextMaxSize = 4096;

}  // namespace

CFileInfoController::CFileInfoController(tvxengine::Server& engine,
                                         std::shared_ptr<tvxengine::SearchResults> results,
                                         int index)
    : engine_(engine), results_(std::move(results)), index_(index) {}

FileInfoFields CFileInfoController::Fields() const {
    FileInfoFields fields;
    results_->GetNthDoc(index_);
    fields.docFields = results_->DocDetails();
    fields.docName = results_->DocName();
    fields.hits = results_->DocHits();
    // The suffix test ignores case, so "a.pdf" and "A.PDF" both get highlight data, placed before
    // the virtual path.
    if (platform::ascii::endsWithIgnoringCase(fields.docName, ".PDF"))
        fields.docFields += "\n" + results_->PdfHighlightData();
    fields.docFields += "\nVirtual path = " + engine_.VirtualPathOf(fields.docName, 1, 1, "");
    return fields;
}

std::string CFileInfoController::HitByteOffsets() const {
    results_->GetNthDoc(index_);
    return results_->DocHitByteOffsets();
}

std::string CFileInfoController::FileText(const std::string& docName,
                                          const std::string& hits) const {
    // Needed for the index path read below, which comes from the current item; the name and hits
    // come from the caller.
    results_->GetNthDoc(index_);
    auto converter = engine_.NewFileConverter();
    converter->SetBeforeHit("<<");
    converter->SetAfterHit(">>");
    converter->SetInputFile(docName);
    converter->SetDocIndexPath(results_->DocDetailItem("_indexPath"));
    converter->SetOutputToString(true);
    converter->SetOutputStringMaxSize(kFileTextMaxSize);
    converter->SetHits(hits);
    converter->SetOutputFormat(tvxengine::kConvertToText);
    converter->Execute();
    return converter->Errors().Join(", ") + "\n" + converter->OutputString();
}

}  // namespace quillon
