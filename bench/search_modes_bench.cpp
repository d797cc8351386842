// Two ways of searching beside their plain counterparts, in one run:
//   folder/WORD   a SearchJob with DirToSearch (no index: the folder is indexed for the one
//                 search) beside grep/WORD, `grep -rlw WORD FOLDER` in a child process;
//   remote/WORD   a SearchJob over the indexes that two xapian-tcpsrv servers serve beside
//                 local/WORD, the same search on one local index of all the documents.
// Inputs from bench/search_modes_bench.sh: TOLVENIX_BENCH_FOLDER (the folder),
// TOLVENIX_BENCH_INDEX (the whole index), TOLVENIX_BENCH_REMOTE (the servers' addresses, one per
// line). A family whose input is not given is left out.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"

namespace {

const char* const kWords[] = {"database", "index", "transaction", "security"};

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void searchJob(benchmark::State& state, const std::string& word, const std::string& indexes,
               const std::string& folder) {
    tvxengine::Server server;
    long long found = 0;
    for (auto _ : state) {
        auto job = server.NewSearchJob();
        job->SetRequest(word);
        job->SetIndexesToSearch(indexes);
        job->SetDirToSearch(folder);
        job->Execute();
        if (job->Errors().Count() > 0) {
            state.SkipWithError(job->Errors().Join("; ").c_str());
            break;
        }
        auto results = job->Results();
        for (int i = 0; results->GetNthDoc(i); ++i) {
            benchmark::DoNotOptimize(results->DocName());
        }
        found = results->Count();
    }
    state.counters["docs"] = static_cast<double>(found);
}

void grepFolder(benchmark::State& state, const std::string& word, const std::string& folder) {
    long long found = 0;
    const std::string command = "grep -rlwi -- '" + word + "' '" + folder + "'";
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        found = 0;
        for (int c; (c = std::fgetc(pipe)) != EOF;) {
            found += c == '\n';
        }
        ::pclose(pipe);
    }
    state.counters["docs"] = static_cast<double>(found);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = env("TOLVENIX_BENCH_FOLDER");
    const std::string index = env("TOLVENIX_BENCH_INDEX");
    const std::string remote = env("TOLVENIX_BENCH_REMOTE");
    if (folder.empty() && remote.empty()) {
        std::printf(
            "search_modes_bench: no folder or servers given; "
            "bash bench/search_modes_bench.sh sets them up\n");
        return 0;
    }
    for (const char* word : kWords) {
        if (!folder.empty()) {
            benchmark::RegisterBenchmark((std::string("folder/") + word).c_str(), searchJob,
                                         std::string(word), std::string(), folder)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("grep/") + word).c_str(), grepFolder,
                                         std::string(word), folder)
                ->Unit(benchmark::kMillisecond);
        }
        if (!remote.empty() && !index.empty()) {
            benchmark::RegisterBenchmark((std::string("remote/") + word).c_str(), searchJob,
                                         std::string(word), remote, std::string())
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((std::string("local/") + word).c_str(), searchJob,
                                         std::string(word), "\"" + index + "\"", std::string())
                ->Unit(benchmark::kMillisecond);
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
