/*
 * Moves the two dialogs' values between the settings store, the field structs and the engine's
 * jobs. Load fills a struct from the settings and Save writes it back under the same keys. MakeJob
 * copies the fields into a new job but neither starts it nor calls StartProblem, so a caller has
 * to ask StartProblem first and hold the job back when it returns any text. Both dialogs share one
 * settings section, so their key names must stay distinct.
 */
#include "quillon/indexdialogfields.h"

#include "engine/wordlistbuilder.h"
#include "samplekit/demosettings.h"
#include "samplekit/demotext.h"
#include "samplekit/indexrunguard.h"

namespace quillon {

namespace {

std::string Get(const char* key, const std::string& defaultValue = "") {
    return samplekit::DemoSettings::GetSetting(samplekit::kDemoApplication,
                                               samplekit::kSettingsSection, key, defaultValue);
}

void Put(const char* key, const std::string& value) {
    samplekit::DemoSettings::SaveSetting(samplekit::kDemoApplication, samplekit::kSettingsSection,
                                         key, value);
}

// A check box's state as saved: "0" or "1"; read back as the number at the text's start.
std::string CheckText(bool checked) {
    return checked ? "1" : "0";
}
// A key never saved reads as "0", unchecked. Any number but 0 counts as checked, so a stored "2"
// does too, though Save writes only "0" or "1".
bool ReadCheck(const char* key) {
    return samplekit::LeadingWholeNumber(Get(key, "0")) != 0;
}

}  // namespace

IndexDialogFields IndexDialogFields::Load() {
    IndexDialogFields fields;
    fields.create = true;
    // Has no setting: Save writes neither this field nor removeDeleted, compress, verify and
    // storedFields, so these start from the same values at each Load.
    fields.add = true;
    fields.indexPath = Get("IndexPath");
    fields.dirToIndex = Get("ToAddDir");
    fields.includeFilters = Get("ToAddIncludeFilters");
    fields.excludeFilters = Get("ToAddExcludeFilters", "*.exe *.dll");
    fields.create = ReadCheck("CreateIndex");
    return fields;
}

void IndexDialogFields::Save() const {
    Put("IndexPath", indexPath);
    // Load does not read this key back. Saving replaces whatever list of indexes was stored there.
    Put("IndexesToSearch", indexPath);
    Put("ToAddDir", dirToIndex);
    Put("ToAddIncludeFilters", includeFilters);
    Put("ToAddExcludeFilters", excludeFilters);
    Put("CreateIndex", CheckText(create));
}

std::unique_ptr<tvxengine::IndexJob> IndexDialogFields::MakeJob(tvxengine::Server& engine) const {
    auto job = engine.NewIndexJob();
    job->SetIndexPath(indexPath);
    job->SetActionCreate(create);
    job->SetActionCompress(compress);
    job->SetActionAdd(add);
    job->SetActionRemoveDeleted(removeDeleted);
    job->SetActionVerify(verify);
    // This value and the next are the same for each index job; no field of the dialog changes
    // them.
    job->SetAllowConcurrentAccess(true);
    job->SetCreateRelativePaths(false);
    job->SetToAddDir(dirToIndex);
    job->SetToAddIncludeFilters(includeFilters);
    job->SetToAddExcludeFilters(excludeFilters);
    job->SetStoredFields(storedFields);
    return job;
}

std::string IndexDialogFields::StartProblem() const {
    // Only a run that adds documents and replaces an index is held to the folder check; for other
    // runs the folder is not looked at here.
    if (!add || !samplekit::IndexRunGuard::ReplacesIndex(indexPath, create))
        return {};
    const std::string problem = samplekit::FolderToIndexProblem(dirToIndex);
    // An empty problem is returned as it is, because callers take any text as a reason not to
    // start.
    return problem.empty() ? problem : samplekit::IndexUnchangedText(problem);
}

MergeDialogFields MergeDialogFields::Load() {
    MergeDialogFields fields;
    fields.targetIndexPath = Get("TargetIndexPath");
    fields.mergePaths[0] = Get("MergePath1");
    fields.mergePaths[1] = Get("MergePath2");
    fields.mergePaths[2] = Get("MergePath3");
    fields.clearTarget = ReadCheck("MergeClearTarget");
    return fields;
}

void MergeDialogFields::Save() const {
    Put("TargetIndexPath", targetIndexPath);
    Put("MergePath1", mergePaths[0]);
    Put("MergePath2", mergePaths[1]);
    Put("MergePath3", mergePaths[2]);
    Put("MergeClearTarget", CheckText(clearTarget));
}

std::string MergeDialogFields::IndexesToMerge() const {
    std::string list;
    for (int i = 0; i < 3; ++i) {
        if (mergePaths[i].empty())
            continue;
        // The space depends on the box's number, not on what the list already holds: ("", "b", "")
        // gives " \"b\"" with a leading space.
        list += (i == 0 ? "\"" : " \"") + mergePaths[i] + "\"";
    }
    return list;
}

std::string MergeDialogFields::StartProblem(tvxengine::Server& engine) const {
    if (!samplekit::IndexRunGuard::ReplacesIndex(targetIndexPath, clearTarget))
        return {};
    const std::string sources = IndexesToMerge();
    // Each path that is filled in adds its quotes, so this holds just when all three boxes are
    // empty.
    if (sources.find_first_not_of(' ') == std::string::npos)
        return samplekit::IndexUnchangedText("No index to merge");
    // The sources are opened as a search would open them.
    const std::unique_ptr<tvxengine::WordListBuilder> reader = engine.NewWordListBuilder();
    // 0 means the sources opened. Otherwise the reader's errors become the reason, with a fixed
    // sentence when it lists none, so that a failure never comes back as an empty text.
    if (reader->OpenIndex(sources) == 0)
        return {};
    const tvxengine::StringList errors = reader->Errors();
    return samplekit::IndexUnchangedText(
        errors.Count() > 0 ? errors.Join(" ") : std::string("An index to merge cannot be read"));
}

std::unique_ptr<tvxengine::IndexJob> MergeDialogFields::MakeJob(tvxengine::Server& engine) const {
    auto job = engine.NewIndexJob();
    job->SetIndexPath(targetIndexPath);
    // Clearing the target is the merge's form of creating an index, which is why StartProblem
    // passes the same field to ReplacesIndex.
    job->SetActionCreate(clearTarget);
    job->SetActionMerge(true);
    job->SetIndexesToMerge(IndexesToMerge());
    return job;
}

}  // namespace quillon
