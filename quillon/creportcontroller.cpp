/*
 * Turns the report dialog's fields into settings on an engine report job and runs it, into a file
 * or a string. MakeReport and PreviewHtml share the job made in the constructor, so both set its
 * output target again before they run it. PreviewText makes its own job from the same results,
 * takes the common settings and then replaces the HTML texts with plain ones.
 */
#include "quillon/creportcontroller.h"

#include <cmath>
#include <utility>

#include "samplekit/demotext.h"

namespace quillon {

namespace {

constexpr int kPreviewMaxSize = 100000;

}  // namespace

int ContextAmount(const std::string& amountOfContext) {
    const double rounded = std::nearbyint(samplekit::LeadingNumber(amountOfContext));
    // The limits come before the cast because converting a double outside int's range is
    // undefined; "3000000000" gives 1000000000.
    if (rounded > 1e9)
        return 1000000000;
    if (rounded < -1e9)
        return -1000000000;
    return static_cast<int>(rounded);
}

void ApplyReportSettings(tvxengine::ReportJob& job, const ReportFields& fields) {
    job.SetAfterHit("&gt;</B>");
    job.SetBeforeHit("<B>&lt;");
    job.SetContextHeader("<P><B>[Page %%Page%% Paragraph %%Paragraph%%]</B><BR>");
    job.SetFileHeader(
        "<P><H4>%%Hits%% %%Filename%% in %%Location%%, modified %%Date%% size "
        "%%Size%%</H4><HR>");
    job.SetFileFooter("<BR><CENTER>--- %%Filename%% ---</CENTER><BR><BR>");
    if (fields.allFiles)
        job.SelectAll();
    const int amount = ContextAmount(fields.amountOfContext);
    if (fields.words)
        job.SetWordsOfContext(amount);
    else
        job.SetParagraphsOfContext(amount);
}

// results must not be null, as it is dereferenced here. job_ can be made from results_ because the
// class declares results_ first, which makes it the first to be initialised.
CReportController::CReportController(std::shared_ptr<tvxengine::SearchResults> results,
                                     int selected)
    : results_(std::move(results)), job_(results_->NewSearchReportJob()) {
    // First and last item are the same, which selects a single document.
    job_->SelectItems(selected, selected);
}

std::string CReportController::MakeReport(const ReportFields& fields,
                                          samplekit::PrivateTempFolder& folder) {
    const std::string output = folder.NewFileName();
    if (output.empty())
        return {};
    job_->SetOutputToString(false);
    job_->SetOutputFile(output);
    ApplyReportSettings(*job_, fields);
    job_->SetOutputFormat(tvxengine::kReportOutputHtml);
    // A failed run gives the same empty string as a missing file name, so callers have one case to
    // test.
    return job_->Execute() ? output : std::string();
}

std::string CReportController::PreviewHtml(const ReportFields& fields) {
    job_->SetOutputToString(true);
    job_->SetOutputStringMaxSize(kPreviewMaxSize);
    ApplyReportSettings(*job_, fields);
    job_->SetOutputFormat(tvxengine::kReportOutputHtml);
    job_->Execute();
    return job_->OutputString();
}

std::string CReportController::PreviewText(const ReportFields& fields) {
    auto job = results_->NewSearchReportJob();
    job->SetOutputToString(true);
    job->SetOutputStringMaxSize(kPreviewMaxSize);
    ApplyReportSettings(*job, fields);
    // These calls must follow ApplyReportSettings, which would otherwise put its HTML texts back
    // over them.
    job->SetBeforeHit("<<");
    job->SetAfterHit(">>");
    job->SetContextHeader("[Page %%Page%% Paragraph %%Paragraph%%\n");
    job->SetFileHeader("%%Hits%% %%Filename%% in %%Location%%, modified %%Date%% size %%Size%%\n");
    job->SetFileFooter("");
    job->SetOutputFormat(tvxengine::kReportOutputText);
    job->Execute();
    return job->OutputString();
}

}  // namespace quillon
