// The settings of one tvxsearch program file, and keeping a collection's index up to date.
#pragma once

#include <string>

#include "tvxsearch/searchservice.h"

namespace tvxsearch {

// The settings file of the program at `programPath`: the same name with ".ini" added
// ("cgi-bin/search" reads "cgi-bin/search.ini"), section [tvxsearch]:
//   Index=FOLDER        the collection's index (a collection's search)
//   Documents=FOLDER    the pages it indexes and links to
//   Template=FILE       the results page template
//   Include=PATTERNS    the files indexed ("*.html *.pdf"; all when empty)
//   Exclude=PATTERNS    pages left out of the index ("error.html newbrowser.html")
//   IndexRoot=FOLDER    the folder of the indexes a web search server answers for
// Relative folders count from the settings file's folder. A missing file gives empty settings.
struct ProgramSettings {
    ServiceSettings service;
    std::string include;
    std::string exclude;
};
ProgramSettings readProgramSettings(const std::string& programPath);

// Builds or brings up to date the index of a collection: pages added, changed or gone since the
// last build. Returns an empty text, or what went wrong.
std::string buildCollectionIndex(const std::string& indexFolder, const std::string& documentsFolder,
                                 const std::string& include, const std::string& exclude);

// True when a page of `documentsFolder` is newer than the last build of the index (or the index
// was never built). Looks at no more than 20,000 entries; a larger folder counts as current.
bool indexIsStale(const std::string& indexFolder, const std::string& documentsFolder);

}  // namespace tvxsearch
