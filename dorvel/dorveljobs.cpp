/*
 * Runs the engine's index, search and conversion jobs for one index. The index path links the
 * steps: RunIndexJob writes the index there and RunSearch reads it back. The results of RunSearch
 * then go to FoundFileRtf, which converts one found file with the stored field values and hits
 * kept in them. Nothing is held between calls; the caller owns the engine and the data source.
 */
#include "dorvel/dorveljobs.h"

#include "dorvel/folderdatasource.h"
#include "engine/fileconverter.h"
#include "engine/indexjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "samplekit/samplefolders.h"

namespace dorvel {

void StartEngine(tvxengine::Server& engine, const samplekit::SampleFolders& folders) {
    engine.SetHomeDir(folders.program);
    engine.SetPrivateDir(folders.data);
    engine.SetDebugLogName(folders.debugLog);
    engine.Initialize();
}

bool RunIndexJob(tvxengine::Server& engine, FolderDataSource& source, const std::string& indexPath,
                 tvxengine::JobStatusHandler* statusHandler, tvxengine::StringList* errors) {
    auto job = engine.NewIndexJob();
    job->SetDataSourceToIndex(&source);
    job->SetIndexPath(indexPath);
    job->SetActionCreate(true);
    job->SetActionAdd(true);
    // The pattern covers CustomField1 to CustomField3; FoundFileRtf later reads their values back
    // from the search results.
    job->SetStoredFields("CustomField*");
    job->SetStatusHandler(statusHandler);
    const bool ran = job->Execute();
    // The job was given the address of a source that the caller owns, so it lets go of it once the
    // run is over.
    job->SetDataSourceToIndex(nullptr);
    if (errors != nullptr)
        *errors = job->Errors();
    return ran;
}

std::shared_ptr<tvxengine::SearchResults> RunSearch(tvxengine::Server& engine,
                                                    const std::string& indexPath,
                                                    const std::string& request) {
    auto job = engine.NewSearchJob();
    job->SetIndexesToSearch("\"" + indexPath + "\"");
    job->SetResultsInMemory(true);
    job->SetMaxFilesToRetrieve(100);
    job->SetRequest(request);
    job->Execute();
    return job->Results();
}

bool FoundFileRtf(tvxengine::SearchResults& results, int index, std::string& rtf, int maxBytes) {
    rtf.clear();
    // Selects the item: DocName, DocDetailItem and DocHits below all read the selected one.
    if (!results.GetNthDoc(index)) {
        rtf = "No found file " + std::to_string(index);
        return false;
    }
    tvxengine::FileConverter converter;
    converter.SetBeforeHit(kBeforeHit);
    converter.SetAfterHit(kAfterHit);
    converter.SetInputFile(results.DocName());
    // The same tab-separated names and values as CustomFieldsFor builds, including the "*" before
    // the third name.
    converter.SetInputFields("CustomField1\t" + results.DocDetailItem("CustomField1") +
                             "\tCustomField2\t" + results.DocDetailItem("CustomField2") +
                             "\t*CustomField3\t" + results.DocDetailItem("CustomField3"));
    converter.SetHits(results.DocHits());
    converter.SetDocIndexPath(results.DocDetailItem("_indexPath"));
    converter.SetOutputToString(true);
    converter.SetOutputStringMaxSize(maxBytes);
    converter.SetOutputFormat(tvxengine::kConvertToRtf);
    converter.SetHeader(kRtfHeader);
    if (!converter.Execute()) {
        rtf = converter.Errors().Text();
        return false;
    }
    rtf = converter.OutputString();
    return true;
}

}  // namespace dorvel
