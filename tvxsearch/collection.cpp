/*
 * Reads a program's settings from the .ini file beside it and keeps a collection's index in step
 * with its documents folder. buildCollectionIndex leaves a stamp file in the index folder after a
 * run, and indexIsStale compares the documents' times with the time of that file. The stamp is the
 * one link between the two, so both must use the same name for it.
 */
#include "tvxsearch/collection.h"

#include <filesystem>
#include <fstream>

#include "engine/indexjob.h"
#include "engine/server.h"
#include "platform/profile.h"

namespace tvxsearch {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "tvxsearch";
// Written into the index folder after each build; its time is the build's.
constexpr const char* kBuiltStamp = "tvxsearch.built";
constexpr int kMaxEntriesChecked = 20000;

// An absolute value replaces the base when joined; "../docs" from "/www/cgi-bin" becomes
// "/www/docs". The disk is not consulted, so the folder need not exist yet. An empty value is
// returned as it is, since joining it would turn an unset folder into the base folder.
std::string folderSetting(const std::string& file, const std::string& key, const fs::path& base) {
    const std::string value = platform::profileString(file, kSection, key, "");
    if (value.empty()) {
        return value;
    }
    return (base / value).lexically_normal().string();
}

}  // namespace

ProgramSettings readProgramSettings(const std::string& programPath) {
    const std::string file = programPath + ".ini";
    const fs::path base = fs::path(programPath).parent_path();
    ProgramSettings settings;
    settings.service.indexFolder = folderSetting(file, "Index", base);
    settings.service.documentsFolder = folderSetting(file, "Documents", base);
    settings.service.templateFile = folderSetting(file, "Template", base);
    settings.service.indexRoot = folderSetting(file, "IndexRoot", base);
    settings.include = platform::profileString(file, kSection, "Include", "");
    settings.exclude = platform::profileString(file, kSection, "Exclude", "");
    return settings;
}

std::string buildCollectionIndex(const std::string& indexFolder, const std::string& documentsFolder,
                                 const std::string& include, const std::string& exclude) {
    std::error_code ec;
    // Tested before the job is set up, so a missing documents folder leaves the existing index
    // untouched.
    if (!fs::is_directory(documentsFolder, ec)) {
        return "The documents folder does not exist: " + documentsFolder;
    }
    tvxengine::Server engine;
    auto job = engine.NewIndexJob();
    job->SetIndexPath(indexFolder);
    job->SetActionCreate(!fs::exists(indexFolder, ec));
    job->SetActionAdd(true);
    job->SetActionRemoveDeleted(true);
    job->SetToAddDir(documentsFolder);
    job->SetToAddIncludeFilters(include);
    job->SetToAddExcludeFilters(exclude);
    // Pages are kept relative to the index, so the collection can be moved whole.
    job->SetCreateRelativePaths(true);
    job->Execute();
    std::string errors;
    for (int i = 0; i < job->Errors().Count(); ++i) {
        errors += (errors.empty() ? "" : "; ") + job->Errors().Item(i);
    }
    // Written even when the job reported errors, so a page that fails in each build does not by
    // itself keep the index stale.
    if (fs::is_directory(indexFolder, ec)) {
        std::ofstream(fs::path(indexFolder) / kBuiltStamp, std::ios::trunc) << "built\n";
    }
    return errors;
}

bool indexIsStale(const std::string& indexFolder, const std::string& documentsFolder) {
    std::error_code ec;
    // Without a stamp there is an error here, and the index counts as never built.
    const auto built = fs::last_write_time(fs::path(indexFolder) / kBuiltStamp, ec);
    if (ec) {
        return true;
    }
    int seen = 0;
    for (fs::recursive_directory_iterator it(documentsFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Subfolders count as entries too. The 20,001st entry ends the walk, which bounds the time
        // a search spends here.
        if (++seen > kMaxEntriesChecked) {
            return false;
        }
        std::error_code timeError;
        // An entry whose time cannot be read, such as one deleted during the walk, is passed over.
        if (fs::last_write_time(it->path(), timeError) > built && !timeError) {
            return true;
        }
    }
    return false;
}

}  // namespace tvxsearch
