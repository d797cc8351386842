// Query latency of the engine (SearchJob through engine/) beside Xapian's own on omindex's
// database of the same corpus, for ten typical requests. Each measured run does the whole of
// one search as a program would: open the index, read the request, find the documents and
// read the name and title of each one listed. "top10" lists the ten best; "all" lists every
// document found. Neither side reads hit positions in the timed loop unless the request needs
// them (phrase, near); the engine's "hits" counter comes from one more search after it.
//
// This benchmark program calls Xapian directly to measure the peer; product code reaches
// Xapian only through tvxen600/.
//
// Indexes: TOLVENIX_BENCH_INDEX (ours, built by engine_index) and TOLVENIX_BENCH_OMEGA_DB
// (omindex's); a side whose index is not given is skipped. bench/engine_bench.sh sets both.
// `engine_bench --requests` prints the request table (name, ours, Xapian's query, Xapian's
// stemmer, Recoll's query), tab-separated, for the script's quest and recollq runs.
#include <benchmark/benchmark.h>
#include <xapian.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/benchrequests.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"

namespace {

using benchrequests::kRequests;
using benchrequests::Request;

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The engine: one SearchJob per search, as the programs use it.
void searchOurs(benchmark::State& state, const Request& request, int listed) {
    const std::string index = env("TOLVENIX_BENCH_INDEX");
    if (index.empty()) {
        state.SkipWithError("TOLVENIX_BENCH_INDEX not set");
        return;
    }
    tvxengine::Server server;
    const auto newJob = [&] {
        auto job = server.NewSearchJob();
        job->SetIndexesToSearch("\"" + index + "\"");
        job->SetRequest(request.ours);
        job->SetMaxFilesToRetrieve(listed);
        return job;
    };
    long long found = 0;
    for (auto _ : state) {
        auto job = newJob();
        job->Execute();
        auto results = job->Results();
        for (int i = 0; results->GetNthDoc(i); ++i) {
            benchmark::DoNotOptimize(results->DocName());
            benchmark::DoNotOptimize(results->DocDetailItem("_title"));
        }
        found = job->FileCount();
        if (job->Errors().Count() > 0) {
            state.SkipWithError(job->Errors().Join("; ").c_str());
            break;
        }
    }
    auto job = newJob();
    job->Execute();
    state.counters["docs"] = static_cast<double>(found);
    state.counters["hits"] = static_cast<double>(job->HitCount());
}

// Xapian's own: the query parser set up as quest sets it up, on omindex's database.
void searchXapian(benchmark::State& state, const Request& request, int listed) {
    const std::string path = env("TOLVENIX_BENCH_OMEGA_DB");
    if (path.empty()) {
        state.SkipWithError("TOLVENIX_BENCH_OMEGA_DB not set");
        return;
    }
    const unsigned flags = Xapian::QueryParser::FLAG_DEFAULT | Xapian::QueryParser::FLAG_WILDCARD;
    long long found = 0;
    // Kept open between searches, as the engine keeps its indexes open in one process: each
    // search parses its request and ranks on the open database, on both sides.
    Xapian::Database db(path);
    for (auto _ : state) {
        Xapian::QueryParser parser;
        parser.set_database(db);
        parser.add_prefix("title", "S");
        if (std::strcmp(request.stemmer, "none") != 0) {
            parser.set_stemmer(Xapian::Stem(request.stemmer));
            parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
        }
        Xapian::Enquire enquire(db);
        enquire.set_query(parser.parse_query(request.xapian, flags));
        const Xapian::MSet mset = enquire.get_mset(
            0, listed > 0 ? static_cast<Xapian::doccount>(listed) : db.get_doccount());
        for (auto it = mset.begin(); it != mset.end(); ++it) {
            benchmark::DoNotOptimize(it.get_document().get_data());
        }
        found = mset.size();
    }
    state.counters["docs"] = static_cast<double>(found);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--requests") == 0) {
        for (const Request& r : kRequests) {
            std::printf("%s\t%s\t%s\t%s\t%s\n", r.name, r.ours, r.xapian, r.stemmer, r.recoll);
        }
        return 0;
    }
    if (env("TOLVENIX_BENCH_INDEX").empty() && env("TOLVENIX_BENCH_OMEGA_DB").empty()) {
        // bench/run starts every benchmark program without these indexes.
        std::printf("engine_bench: no index given; bash bench/engine_bench.sh builds them\n");
        return 0;
    }
    for (const Request& request : kRequests) {
        for (const int listed : {10, 0}) {
            const std::string suffix = std::string(request.name) + (listed ? "/top10" : "/all");
            benchmark::RegisterBenchmark(("ours/" + suffix).c_str(), searchOurs, request, listed)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("xapian/" + suffix).c_str(), searchXapian, request,
                                         listed)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
