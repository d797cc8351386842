// Cost of the diagnostic log: WriteLine and the composing calls with logging off (the normal
// case, which must cost next to nothing) and on, writing to a file in a temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "common/ddebuglog.h"
#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"

using namespace common;

namespace {

namespace fs = std::filesystem;

const char* kLine = "CLocalBrowser::OnBeforeNavigate2 http://localhost/docs/index.html";

// A folder of its own for one benchmark's log file, removed afterwards.
class LogFolder {
public:
    LogFolder() : path_(fs::temp_directory_path() / ("log_bench-" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~LogFolder() { fs::remove_all(path_); }
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

void SetLines(benchmark::State& state) {
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_WriteLineOff(benchmark::State& state) {
    LogFolder folder;
    DDebugLog log("bench.log", folder.path().c_str(), 0);
    for (auto _ : state)
        LogLine(kLine);
    SetLines(state);
}
BENCHMARK(BM_WriteLineOff);

void BM_WriteSignedOff(benchmark::State& state) {
    LogFolder folder;
    DDebugLog log("bench.log", folder.path().c_str(), 0);
    int32_t number = 0;
    for (auto _ : state)
        LogSigned("Status", ++number);
    SetLines(state);
}
BENCHMARK(BM_WriteSignedOff);

void BM_ScopeOff(benchmark::State& state) {
    LogFolder folder;
    DDebugLog log("bench.log", folder.path().c_str(), 0);
    for (auto _ : state) {
        DLogScope scope("CLocalBrowser::ExecuteCommand", "launch/setup.exe");
        benchmark::DoNotOptimize(&scope);
    }
    SetLines(state);
}
BENCHMARK(BM_ScopeOff);

void BM_WriteLineOn(benchmark::State& state) {
    LogFolder folder;
    DDebugLog log("bench.log", folder.path().c_str(), DDebugLog::kEnableAtOnce);
    for (auto _ : state)
        LogLine(kLine);
    SetLines(state);
}
BENCHMARK(BM_WriteLineOn);

void BM_WriteSignedOn(benchmark::State& state) {
    LogFolder folder;
    DDebugLog log("bench.log", folder.path().c_str(), DDebugLog::kEnableAtOnce);
    int32_t number = 0;
    for (auto _ : state)
        LogSigned("Status", ++number);
    SetLines(state);
}
BENCHMARK(BM_WriteSignedOn);

// The crash-safe mode: the file is closed and opened again after every line.
void BM_WriteLineOnReopenPerLine(benchmark::State& state) {
    LogFolder folder;
    DDebugLog log("bench.log", folder.path().c_str(),
                  DDebugLog::kEnableAtOnce | DDebugLog::kReopenPerLine);
    for (auto _ : state)
        LogLine(kLine);
    SetLines(state);
}
BENCHMARK(BM_WriteLineOnReopenPerLine);

}  // namespace

BENCHMARK_MAIN();
