// CReportController: the report dialog's decisions (frmMakeReport): a report of the selected
// document, or of every listed one, with words or paragraphs of context, as an HTML file for
// the document window or as an HTML or text preview.
#pragma once

#include <memory>
#include <string>

#include "engine/reportjob.h"
#include "engine/searchresults.h"
#include "samplekit/privatetempfolder.h"

namespace quillon {

// What the report dialog's controls hold.
struct ReportFields {
    std::string amountOfContext = "20";
    bool words = true;  // "Words" chosen, else "Paragraphs"
    bool allFiles = false;
};

// The number of `amountOfContext` rounded to the nearest whole number, halves to even:
// "" => 0, "2.5" => 2, "3.5" => 4, "7 words" => 7.
int ContextAmount(const std::string& amountOfContext);

// Sets the report texts, the selection ("Include all listed files") and the context.
void ApplyReportSettings(tvxengine::ReportJob& job, const ReportFields& fields);

class CReportController {
public:
    // A report of item `selected` of `results` (kept until the controller goes).
    CReportController(std::shared_ptr<tvxengine::SearchResults> results, int selected);

    // "Make Report": writes the HTML report into a new file of `folder`; returns its name, or
    // "" when none could be written.
    std::string MakeReport(const ReportFields& fields, samplekit::PrivateTempFolder& folder);
    // "Preview (HTML)": the report as HTML, at most 100,000 bytes.
    std::string PreviewHtml(const ReportFields& fields);
    // "Preview (Text)": a plain-text report from a fresh job, whose items only "Include all
    // listed files" selects.
    std::string PreviewText(const ReportFields& fields);

private:
    std::shared_ptr<tvxengine::SearchResults> results_;
    std::unique_ptr<tvxengine::ReportJob> job_;
};

}  // namespace quillon
