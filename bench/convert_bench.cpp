// Conversion speed of the engine's FileConverter: a 10 MB text file with 10,000 hits to HTML
// with every hit marked, as a program converts a found document for its document window
// (markers with hit numbers, anchors, header and footer), written to a file and kept in a
// string; and the same words as a 10 MB HTML document, whose own markup is kept with the hits
// marked in place. Figures are MB of input per second (bytes_per_second).
//
// No peer runs beside it: no other library converts a document with hit positions from an
// index into marked HTML, so the figure stands on its own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/fileconverter.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 10 * 1024 * 1024;
constexpr int kHits = 10000;

const char* const kWords[] = {
    "database", "index",  "query",   "transaction", "lock",   "table",  "column", "select",
    "insert",   "update", "trigger", "optimizer",   "vacuum", "schema", "view",   "key",
    "foreign",  "join",   "commit",  "rollback",    "cursor", "row",    "page",   "buffer"};

// A folder with the benchmark's files, removed at exit.
struct Inputs {
    fs::path folder;
    std::string textFile;
    std::string htmlFile;
    std::string hits;  // kHits positions spread over the document
    Inputs() {
        folder = fs::temp_directory_path() /
                 ("tolvenix-convert-bench-" + std::to_string(std::random_device()()));
        fs::create_directories(folder);
        std::mt19937 random(42);
        std::string text;
        std::string html = "<html><head><title>Bench</title></head><body>\n<p>";
        size_t words = 0;
        while (text.size() < kFileBytes) {
            const std::string word = kWords[random() % std::size(kWords)];
            text += word;
            html += word;
            ++words;
            text += words % 12 == 0 ? "\n" : " ";
            html += words % 120 == 0 ? "</p>\n<p>" : words % 30 == 0 ? " <b>&amp;</b> " : " ";
        }
        html += "</p></body></html>\n";
        textFile = (folder / "bench.txt").string();
        htmlFile = (folder / "bench.html").string();
        std::ofstream(textFile, std::ios::binary) << text;
        std::ofstream(htmlFile, std::ios::binary) << html;
        const size_t step = words / kHits;
        for (int i = 0; i < kHits; ++i) {
            hits += std::to_string(1 + static_cast<size_t>(i) * step) + " ";
        }
    }
    ~Inputs() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

// A converter set up as a program sets one up for its document window.
void setUp(tvxengine::FileConverter& converter, const std::string& file) {
    converter.SetInputFile(file);
    converter.SetHits(inputs().hits);
    converter.SetBeforeHit(
        "<A NAME=hit%%ThisHit%%></A><A HREF=\"javascript:gotoHit('hit%%PrevHit%%')\">&lt;&lt;</A>");
    converter.SetAfterHit(
        "<A NAME=hit%%ThisHit%%></A><A HREF=\"javascript:gotoHit('hit%%NextHit%%')\">&gt;&gt;</A>");
    converter.SetHeader("<HR><A Name=hit0></A><A HREF=\"#hit1\">Click here for first hit</A>");
    converter.SetFooter("<HR>Converted");
    converter.SetConvertFlags(tvxengine::kConvertHitAnchors);
}

void run(benchmark::State& state, const std::string& file, bool toString) {
    const std::string output = (inputs().folder / "out.html").string();
    const auto bytes = static_cast<int64_t>(fs::file_size(file));
    for (auto _ : state) {
        tvxengine::FileConverter converter;
        setUp(converter, file);
        if (toString) {
            converter.SetOutputToString(true);
        } else {
            converter.SetOutputFile(output);
        }
        if (!converter.Execute() || converter.Errors().Count() != 0) {
            state.SkipWithError(converter.Errors().Item(0).c_str());
            return;
        }
        benchmark::DoNotOptimize(converter.OutputString().size());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel("10000 hits; no peer");
}

void BM_ConvertTextToHtmlFile(benchmark::State& state) {
    run(state, inputs().textFile, false);
}
void BM_ConvertTextToHtmlString(benchmark::State& state) {
    run(state, inputs().textFile, true);
}
void BM_ConvertHtmlToHtmlFile(benchmark::State& state) {
    run(state, inputs().htmlFile, false);
}

}  // namespace

BENCHMARK(BM_ConvertTextToHtmlFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertTextToHtmlString)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ConvertHtmlToHtmlFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
