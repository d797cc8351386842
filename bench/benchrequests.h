// The ten typical requests the engine's benchmarks run on the medium corpus of
// ../shared/bench-data (corpus.sh): in the engine's syntax and in its peers' (Xapian's
// QueryParser, Recoll).
#pragma once

namespace benchrequests {

struct Request {
    const char* name;
    const char* ours;     // the engine's request syntax
    const char* xapian;   // Xapian::QueryParser syntax (quest); title is prefix "S"
    const char* stemmer;  // Xapian's stemming language for this request, "none" for exact words
    const char* recoll;   // Recoll's query language
};

// Every word of each request occurs in the corpus (../shared/bench-data/corpus.sh medium).
constexpr Request kRequests[] = {
    {"word", "database", "database", "none", "database"},
    {"rare_word", "autovacuum", "autovacuum", "none", "autovacuum"},
    {"phrase", "foreign key", "\"foreign key\"", "none", "\"foreign key\""},
    {"and", "index and transaction", "index AND transaction", "none", "index transaction"},
    {"or", "select or insert", "select OR insert", "none", "select OR insert"},
    {"not", "trigger not python", "trigger NOT python", "none", "trigger -python"},
    {"wildcard", "optim*", "optim*", "none", "optim*"},
    {"near", "lock w/5 table", "lock NEAR/5 table", "none", "\"lock table\"p5"},
    {"field", "title contains tutorial", "title:tutorial", "none", "title:tutorial"},
    {"stemmed", "indexing~", "indexing", "english", "indexing"},
};

}  // namespace benchrequests
