#include "morwen/morwensettings.h"

#include "samplekit/demosettings.h"
#include "samplekit/demotext.h"

namespace morwen {

namespace {

std::string Get(const char* key) {
    return samplekit::DemoSettings::GetSetting(samplekit::kDemoApplication,
                                               samplekit::kSettingsSection, key, "");
}

void Put(const char* key, const std::string& value) {
    samplekit::DemoSettings::SaveSetting(samplekit::kDemoApplication, samplekit::kSettingsSection,
                                         key, value);
}

}  // namespace

IndexSettings IndexSettings::Load() {
    IndexSettings settings;
    settings.indexPath = Get("IndexPath");
    settings.dirToIndex = Get("ToAddDir");
    settings.includeFilters = Get("ToAddIncludeFilters");
    settings.excludeFilters = Get("ToAddExcludeFilters");
    settings.createIndex = samplekit::LeadingWholeNumber(Get("CreateIndex")) != 0;
    return settings;
}

void IndexSettings::Save() const {
    Put("IndexPath", indexPath);
    Put("IndexesToSearch", indexPath);
    Put("ToAddDir", dirToIndex);
    Put("ToAddIncludeFilters", includeFilters);
    Put("ToAddExcludeFilters", excludeFilters);
    Put("CreateIndex", createIndex ? "1" : "0");
}

SearchSettings SearchSettings::Load() {
    return {Get("IndexesToSearch"), Get("Request")};
}

void SearchSettings::Save() const {
    Put("IndexesToSearch", indexesToSearch);
    Put("Request", request);
}

}  // namespace morwen
