// DStemmer::stem and DStemmer::stemRoot throughput with the English sample rules, beside
// Snowball's English stemmer (libstemmer), on the same lower-cased word list.
//
// Words: the file named by TOLVENIX_BENCH_WORDS or the first argument (bench/run makes the
// 1,043,340-word list of ../shared/bench-data/words.py), else /usr/share/dict/words. Rules:
// samples/stemming/english.txt under TOLVENIX_SOURCE_DIR, else beside this source file.
#include <benchmark/benchmark.h>
#include <libstemmer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "text/dstemmer.h"

using text::DStemmer;

namespace {

// Set by main before the benchmarks run, because words() reads it just once, on its first call;
// empty means that no file was named.
std::string wordFileArgument;

// All words back to back, with their start offsets; one extra offset marks the end.
struct WordList {
    std::string text;
    std::vector<size_t> starts;

    // Relies on the extra end offset being present: without it the subtraction would wrap around
    // on an empty vector.
    size_t count() const { return starts.size() - 1; }
    // Words carry no separator or terminator, so the length comes from the next offset. With "cat"
    // and "horse", text is "cathorse" and starts is 0, 3, 8; word(1) takes 5 bytes from offset 3.
    // The view points into text and is valid only while the list is unchanged.
    std::string_view word(size_t i) const {
        return std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]);
    }
};

// The list is built on the first call and shared by all three benchmarks. Each fetches it before
// its timed loop, so reading and lower-casing the file are not measured.
const WordList& words() {
    static const WordList list = [] {
        std::string path = wordFileArgument;
        if (path.empty()) {
            const char* env = std::getenv("TOLVENIX_BENCH_WORDS");
            path = env != nullptr && *env != '\0' ? env : "/usr/share/dict/words";
        }
        std::string content;
        if (platform::readWholeFile(path, content) != 0) {
            std::fprintf(stderr, "stem_bench: cannot read the word list %s\n", path.c_str());
            std::exit(1);
        }
        WordList result;
        size_t start = 0;
        while (start < content.size()) {
            size_t end = content.find('\n', start);
            if (end == std::string::npos)
                end = content.size();
            // Blank lines are skipped, so no word is empty.
            if (end > start) {
                result.starts.push_back(result.text.size());
                for (size_t i = start; i < end; ++i) {
                    const char c = content[i];
                    // Only ASCII capitals move to lower case ('A' is 65, 'a' is 97); the bytes of
                    // other UTF-8 letters pass unchanged.
                    result.text.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
                }
            }
            start = end + 1;
        }
        result.starts.push_back(result.text.size());
        std::fprintf(stderr, "stem_bench: %zu words from %s\n", result.count(), path.c_str());
        return result;
    }();
    return list;
}

const DStemmer& englishStemmer() {
    static const std::unique_ptr<DStemmer> stemmer = [] {
        // Two steps up from bench/stem_bench.cpp lead to the source root. If the compiler was
        // given a relative path, the result depends on the working directory, which
        // TOLVENIX_SOURCE_DIR avoids.
        std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
        if (const char* env = std::getenv("TOLVENIX_SOURCE_DIR"); env != nullptr && *env != '\0')
            root = env;
        const std::string rules = (root / "samples/stemming/english.txt").string();
        auto result = std::make_unique<DStemmer>();
        if (result->load(rules) != 0) {
            std::fprintf(stderr, "stem_bench: cannot load %s\n", rules.c_str());
            std::exit(1);
        }
        return result;
    }();
    return *stemmer;
}

// An iteration is one pass over the list, so the total is words times passes, and kIsRate divides
// it by the measured time: 1,000 words in 50 passes over 2 seconds give 25,000 words/s.
void reportWords(benchmark::State& state, size_t perIteration) {
    state.counters["words/s"] = benchmark::Counter(
        static_cast<double>(perIteration) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_DStemmerStem(benchmark::State& state) {
    const WordList& list = words();
    const DStemmer& stemmer = englishStemmer();
    std::string word;
    word.reserve(256);
    size_t changed = 0;
    for (auto _ : state) {
        // Starting again on each pass keeps the count to a single pass, which is what the division
        // by list.count() below expects.
        changed = 0;
        for (size_t i = 0; i < list.count(); ++i) {
            const std::string_view original = list.word(i);
            // stem() works on the string in place, so each word needs a fresh copy; the copying is
            // part of the measured time. The reserved buffer spares an allocation for words up to
            // 256 bytes.
            word.assign(original);
            stemmer.stem(word);
            // Only the length is compared, so a word rewritten to the same length is not counted.
            changed += word.size() != original.size();
            benchmark::DoNotOptimize(word.data());
        }
    }
    reportWords(state, list.count());
    state.counters["shortened"] = static_cast<double>(changed) / static_cast<double>(list.count());
}
BENCHMARK(BM_DStemmerStem)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DStemmerStemRoot(benchmark::State& state) {
    const WordList& list = words();
    const DStemmer& stemmer = englishStemmer();
    std::string word;
    word.reserve(256);
    for (auto _ : state) {
        for (size_t i = 0; i < list.count(); ++i) {
            // Copied into the same kind of buffer as in BM_DStemmerStem, so both timings carry the
            // same overhead.
            word.assign(list.word(i));
            benchmark::DoNotOptimize(stemmer.stemRoot(word));
        }
    }
    reportWords(state, list.count());
}
BENCHMARK(BM_DStemmerStemRoot)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SnowballEnglish(benchmark::State& state) {
    const WordList& list = words();
    sb_stemmer* stemmer = sb_stemmer_new("english", "UTF_8");
    if (stemmer == nullptr) {
        state.SkipWithError("libstemmer has no English stemmer");
        return;
    }
    size_t changed = 0;
    for (auto _ : state) {
        changed = 0;
        for (size_t i = 0; i < list.count(); ++i) {
            const std::string_view word = list.word(i);
            // The result belongs to the stemmer and is overwritten by the next call, so its length
            // is read before moving on. The input goes in as pointer and length, without a copy.
            const sb_symbol* stem =
                sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(word.data()),
                                static_cast<int>(word.size()));
            benchmark::DoNotOptimize(stem);
            changed += static_cast<size_t>(sb_stemmer_length(stemmer)) != word.size();
        }
    }
    sb_stemmer_delete(stemmer);
    reportWords(state, list.count());
    state.counters["shortened"] = static_cast<double>(changed) / static_cast<double>(list.count());
}
BENCHMARK(BM_SnowballEnglish)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    // Must come before argv is read: it removes the benchmark library's own flags and lowers argc.
    benchmark::Initialize(&argc, argv);
    // A remaining argument is the word list.
    if (argc > 1)
        wordFileArgument = argv[1];
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
