// Context around hits: the engine's ReportJob beside Xapian's MSet::snippet, on the same ten
// best documents of each of ten requests, timed per document. ReportJob takes the text the index
// kept of each document (it reads the file as the index did only for a document indexed without
// it, or one whose hits lie past the kept part), breaks the words around the hits and writes the
// context of every hit (10 words before and after, text output), while MSet::snippet reads each
// document's file and picks one snippet of about 200 bytes from its bytes.
//
// This benchmark program calls Xapian directly to measure the peer; product code reaches
// Xapian only through tvxen600/.
//
// TOLVENIX_BENCH_INDEX: an index of the engine (built by engine_index); Xapian's side reads the
// same database. TOLVENIX_BENCH_REQUESTS (optional): "word;word;..." single-word requests to run
// instead of the ten of bench/benchrequests.h (for a corpus other than the medium one).
#include <benchmark/benchmark.h>
#include <xapian.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/benchrequests.h"
#include "engine/reportjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"

namespace {

struct Request {
    std::string name;
    std::string ours;
    std::string xapian;
    std::string stemmer;
};

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<Request> requests() {
    std::vector<Request> out;
    const std::string words = env("TOLVENIX_BENCH_REQUESTS");
    if (words.empty()) {
        for (const auto& r : benchrequests::kRequests) {
            out.push_back({r.name, r.ours, r.xapian, r.stemmer});
        }
        return out;
    }
    std::stringstream in(words);
    for (std::string word; std::getline(in, word, ';');) {
        if (!word.empty()) {
            out.push_back({word, word, word, "none"});
        }
    }
    return out;
}

tvxengine::Server& server() {
    static tvxengine::Server instance;
    return instance;
}

// The ten best documents of a request, searched once.
std::shared_ptr<tvxengine::SearchResults> topTen(const Request& request) {
    static std::map<std::string, std::shared_ptr<tvxengine::SearchResults>> cache;
    auto& results = cache[request.ours];
    if (!results) {
        auto job = server().NewSearchJob();
        job->SetIndexesToSearch("\"" + env("TOLVENIX_BENCH_INDEX") + "\"");
        job->SetRequest(request.ours);
        job->SetMaxFilesToRetrieve(10);
        job->Execute();
        results = job->Results();
    }
    return results;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void reportContext(benchmark::State& state, const Request& request) {
    if (env("TOLVENIX_BENCH_INDEX").empty()) {
        state.SkipWithError("TOLVENIX_BENCH_INDEX not set");
        return;
    }
    const auto results = topTen(request);
    size_t bytes = 0;
    for (auto _ : state) {
        auto job = results->NewSearchReportJob();
        job->SelectAll();
        job->SetWordsOfContext(10);
        job->SetBeforeHit("<<");
        job->SetAfterHit(">>");
        job->SetOutputFormat(tvxengine::kReportOutputText);
        job->SetOutputToString(true);
        job->Execute();
        bytes = job->OutputString().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["docs"] = results->Count();
    state.counters["out_bytes"] = static_cast<double>(bytes);
    state.counters["per_doc"] =
        benchmark::Counter(results->Count(), benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);
}

void xapianSnippet(benchmark::State& state, const Request& request) {
    const std::string index = env("TOLVENIX_BENCH_INDEX");
    if (index.empty()) {
        state.SkipWithError("TOLVENIX_BENCH_INDEX not set");
        return;
    }
    const auto results = topTen(request);
    std::vector<std::string> names;
    for (int i = 0; results->GetNthDoc(i); ++i) {
        names.push_back(results->DocName());
    }
    Xapian::Database db(index);
    Xapian::QueryParser parser;
    parser.set_database(db);
    const Xapian::Stem stem(request.stemmer);
    parser.set_stemmer(stem);
    parser.set_stemming_strategy(request.stemmer == "none" ? Xapian::QueryParser::STEM_NONE
                                                           : Xapian::QueryParser::STEM_SOME);
    Xapian::Enquire enquire(db);
    enquire.set_query(parser.parse_query(
        request.xapian, Xapian::QueryParser::FLAG_DEFAULT | Xapian::QueryParser::FLAG_WILDCARD));
    const Xapian::MSet mset = enquire.get_mset(0, 10);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const std::string& name : names) {
            bytes += mset.snippet(readWhole(name), 200, stem,
                                  Xapian::MSet::SNIPPET_BACKGROUND_MODEL |
                                      Xapian::MSet::SNIPPET_EXHAUSTIVE,
                                  "<<", ">>", "...")
                         .size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["docs"] = static_cast<double>(names.size());
    state.counters["out_bytes"] = static_cast<double>(bytes);
    state.counters["per_doc"] = benchmark::Counter(
        static_cast<double>(names.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One request's report (10 words of context, or 1 paragraph) with its errors, into `file`.
void dumpReport(const std::string& file, const Request& request, bool byParagraphs) {
    auto job = topTen(request)->NewSearchReportJob();
    job->SelectAll();
    if (byParagraphs) {
        job->SetParagraphsOfContext(1);
    } else {
        job->SetWordsOfContext(10);
    }
    job->SetBeforeHit("<<");
    job->SetAfterHit(">>");
    job->SetOutputFormat(tvxengine::kReportOutputText);
    job->SetOutputToString(true);
    job->Execute();
    std::ofstream(file, std::ios::binary) << job->OutputString() << job->Errors().Text();
}

// With TOLVENIX_BENCH_DUMP=FOLDER, writes each request's reports to
// FOLDER/<request>.words.txt and .paragraphs.txt and runs no benchmark: the reports of two
// indexes (one keeping each document's text, one not) can be compared word for word.
int dumpReports(const std::string& folder) {
    for (const Request& request : requests()) {
        dumpReport(folder + "/" + request.name + ".words.txt", request, false);
        dumpReport(folder + "/" + request.name + ".paragraphs.txt", request, true);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!env("TOLVENIX_BENCH_DUMP").empty()) {
        return dumpReports(env("TOLVENIX_BENCH_DUMP"));
    }
    for (const Request& request : requests()) {
        benchmark::RegisterBenchmark(("report_context/" + request.name).c_str(),
                                     [request](benchmark::State& s) { reportContext(s, request); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("xapian_snippet/" + request.name).c_str(),
                                     [request](benchmark::State& s) { xapianSnippet(s, request); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
