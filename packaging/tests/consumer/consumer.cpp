// A program built outside the tree against the installed engine: it indexes a folder of
// documents and searches the index, printing each found document's file name.
// Usage: consumer DOCUMENTS_FOLDER INDEX_FOLDER REQUEST
// Exit: 0 when the search found documents, 1 when it found none, 2 on an engine error.
#include <iostream>
#include <string>

#include "engine/indexjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: consumer DOCUMENTS_FOLDER INDEX_FOLDER REQUEST\n";
        return 2;
    }
    tvxengine::Server server;
    auto index = server.NewIndexJob();
    index->SetIndexPath(argv[2]);
    index->SetToAddDir(argv[1]);
    index->SetActionCreate(true);
    index->SetActionAdd(true);
    if (!index->Execute()) {
        std::cerr << "consumer: indexing failed: " << index->Errors().Text() << "\n";
        return 2;
    }
    std::cout << "indexed " << index->DocsIndexed() << " documents\n";

    auto search = server.NewSearchJob();
    search->SetIndexesToSearch(argv[2]);
    search->SetRequest(argv[3]);
    search->Execute();
    if (search->Errors().Count() > 0) {
        std::cerr << "consumer: search failed: " << search->Errors().Text() << "\n";
        return 2;
    }
    const auto results = search->Results();
    const int count = results ? results->Count() : 0;
    for (int i = 0; i < count; ++i) {
        results->GetNthDoc(i);
        std::cout << "found " << results->DocDetailItem("_shortName") << " "
                  << results->DocHitCount() << "\n";
    }
    return count > 0 ? 0 : 1;
}
