// The HTTP page reader beside libcurl: sequential fetches of a 10 KB page from a local
// server, each over a new connection (the reader never keeps one). The peer is libcurl's own
// cost for that: one easy handle with a fresh connection per request and no reuse. Both run in
// the same process against the same server, in alternating rounds so that a change of load on
// the machine falls on both; the ratio of their median times closes the run.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "halvane/chttpreadermfc.h"

namespace {

constexpr int kPages = 1000;
constexpr int kRounds = 7;
constexpr size_t kPageSize = 10 * 1024;

// The server of the run, on a free port of 127.0.0.1: "/page/<n>" is a 10 KB page.
class PageServer {
public:
    PageServer() {
        server_.Get(R"(/page/(\d+))", [](const httplib::Request&, httplib::Response& response) {
            static const std::string page(kPageSize, 'p');
            response.set_content(page, "text/html");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PageServer() {
        while (!server_.is_running())
            std::this_thread::yield();
        server_.stop();
        thread_.join();
    }
    std::string url(int page) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/page/" + std::to_string(page);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

PageServer* server = nullptr;

void BM_GetPage(benchmark::State& state) {
    CHttpReaderMFC reader;
    int page = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        if (reader.GetPage(server->url(page++ % kPages)) != 0) {
            state.SkipWithError(reader.ErrorText().c_str());
            break;
        }
        bytes += reader.Body().size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

size_t collect(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

void BM_LibcurlNewConnection(benchmark::State& state) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    int page = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        body.clear();
        const std::string url = server->url(page++ % kPages);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        if (curl_easy_perform(curl) != CURLE_OK) {
            state.SkipWithError("libcurl transfer failed");
            break;
        }
        bytes += body.size();
    }
    curl_easy_cleanup(curl);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Prints as usual and keeps each run's real and CPU time per benchmark, for the medians.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            Times& times = times_[run.run_name.function_name];
            times.real.push_back(run.GetAdjustedRealTime());
            times.cpu.push_back(run.GetAdjustedCPUTime());
        }
    }
    // Median real and CPU time of a benchmark's rounds; 0 when it did not run.
    std::pair<double, double> medians(const std::string& name) {
        Times& times = times_[name];
        return {median(times.real), median(times.cpu)};
    }

private:
    struct Times {
        std::vector<double> real;
        std::vector<double> cpu;
    };
    static double median(std::vector<double> values) {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
    std::map<std::string, Times> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    PageServer pageServer;
    server = &pageServer;
    for (int round = 0; round < kRounds; ++round) {
        // Alternate which goes first, so that neither always follows the other.
        if (round % 2 == 0)
            benchmark::RegisterBenchmark("BM_GetPage", BM_GetPage)->Iterations(kPages);
        benchmark::RegisterBenchmark("BM_LibcurlNewConnection", BM_LibcurlNewConnection)
            ->Iterations(kPages);
        if (round % 2 == 1)
            benchmark::RegisterBenchmark("BM_GetPage", BM_GetPage)->Iterations(kPages);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto [oursReal, oursCpu] = reporter.medians("BM_GetPage");
    const auto [peerReal, peerCpu] = reporter.medians("BM_LibcurlNewConnection");
    if (peerReal > 0 && peerCpu > 0)
        std::printf(
            "GetPage / libcurl with a new connection per request, median of %d rounds of %d "
            "pages: real time %.3f, CPU time %.3f\n",
            kRounds, kPages, oursReal / peerReal, oursCpu / peerCpu);
    server = nullptr;
    benchmark::Shutdown();
    return 0;
}
