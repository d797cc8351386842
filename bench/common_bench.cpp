// The common library's strings, string lists and UTF-8/UTF-16 converter.
//
// The converter runs beside glibc's iconv on the same text: about 4 MB of mixed-script UTF-8
// (English, accented Latin, Greek, Cyrillic, Arabic, CJK and emoji words, made from a fixed
// seed). Both sides return a newly allocated result of the same kind, and their outputs are
// compared once before timing. DString and DStringList are shown beside std::string and
// std::vector<std::string> doing the same work.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/dstring.h"
#include "common/dstringlist.h"
#include "common/textencoding.h"

using namespace common;

namespace {

// A fixed pseudo-random sequence, so that every run sees the same text.
class Sequence {
public:
    uint32_t next() {
        // A linear congruential step: the product and sum wrap modulo 2^64, which is well defined
        // for unsigned arithmetic.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // Keeps the top 31 bits, because the low bits of such a generator repeat with short
        // periods and callers reduce the result with %. Results lie below 2^31.
        return static_cast<uint32_t>(state_ >> 33);
    }

private:
    uint64_t state_ = 20070721;
};

// Built on the first call and kept for the rest of the run, so callers may hold the reference. The
// converter benchmarks first reach it before their timed loops, which keeps the cost of building
// it out of the figures.
const std::string& mixedScriptText() {
    static const std::string text = [] {
        struct Pool {
            int weight;
            std::vector<const char*> words;
        };
        // Weights are relative shares of words, not of bytes. They add up to 100 here, but the
        // total is summed below, so a weight can be changed without touching the rest.
        const std::vector<Pool> pools = {
            {50,
             {"the", "search", "index", "document", "collection", "results", "of", "and", "browser",
              "page", "query", "words", "engine", "file", "folder"}},
            {15,
             {"caf\u00e9", "Stra\u00dfe", "na\u00efve", "\u00fcber", "\u00e9l\u00e8ve", "a\u00f1o",
              "gar\u00e7on", "K\u00f6ln"}},
            {8,
             {"\u03b1\u03bd\u03b1\u03b6\u03ae\u03c4\u03b7\u03c3\u03b7",
              "\u03b5\u03c5\u03c1\u03b5\u03c4\u03ae\u03c1\u03b9\u03bf", "\u03ba\u03b1\u03b9"}},
            {12,
             {"\u043f\u043e\u0438\u0441\u043a", "\u0434\u043e\u043a\u0443\u043c\u0435\u043d\u0442",
              "\u0438\u043d\u0434\u0435\u043a\u0441", "\u0438"}},
            {3, {"\u0628\u062d\u062b", "\u0645\u0644\u0641"}},
            {10, {"\u691c\u7d22", "\u6587\u66f8", "\u7d22\u5f15", "\u4e2d\u6587\u6587\u672c"}},
            {2, {"\U0001F600", "\U0001F50D", "\U0001F4C4"}},
        };
        int total = 0;
        for (const Pool& pool : pools)
            total += pool.weight;
        Sequence random;
        std::string out;
        int wordsOnLine = 0;
        // The size is tested before a word is added, so the text passes 4,194,304 bytes by less
        // than one word and its separator and does not end inside a UTF-8 sequence.
        while (out.size() < 4u << 20) {
            // Weighted choice: pick is below the total, and the loop takes off the weight of each
            // pool it passes. A pick of 70 becomes 20 after the first pool and 5 after the second,
            // which is below 8, so the Greek pool is used. As pick starts below the sum of the
            // weights, p cannot run past the last pool.
            int pick = static_cast<int>(random.next() % static_cast<uint32_t>(total));
            size_t p = 0;
            while (pick >= pools[p].weight)
                pick -= pools[p++].weight;
            out += pools[p].words[random.next() % pools[p].words.size()];
            // Every twelfth word ends its line; the others are followed by a space.
            out += ++wordsOnLine % 12 == 0 ? '\n' : ' ';
        }
        return out;
    }();
    return text;
}

// Made by the converter under test, so this input of the reverse direction can be relied on once
// checkSameOutput has compared that conversion with iconv's.
const std::u16string& mixedScriptUtf16() {
    static const std::u16string text = utf8ToUtf16(mixedScriptText());
    return text;
}

// glibc's converter, producing a new string as utf8ToUtf16 and utf16ToUtf8 do.
class Iconv {
public:
    // iconv_open takes the target encoding first, and the parameters here follow that order.
    // Naming UTF-16LE rather than UTF-16 matters, since glibc puts a byte order mark in front of
    // plain UTF-16 output and the comparison would then differ.
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            std::fprintf(stderr, "iconv_open(%s, %s) failed\n", to, from);
            std::exit(1);
        }
    }
    ~Iconv() { iconv_close(cd_); }

    // bytes measures the input, while outUnits counts elements of Out and must be an upper bound
    // for the whole result, as the buffer does not grow during conversion.
    template <typename Out>
    Out convert(const void* data, size_t bytes, size_t outUnits) {
        Out out;
        out.resize(outUnits);
        char* source = const_cast<char*>(static_cast<const char*>(data));
        size_t left = bytes;
        char* target = reinterpret_cast<char*>(out.data());
        size_t room = outUnits * sizeof(typename Out::value_type);
        // Puts the descriptor back in its initial shift state, because one object converts many
        // times.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // Moves source and target forward and lowers left and room by the bytes consumed and
        // written.
        iconv(cd_, &source, &left, &target, &room);
        // room is now the unused space in bytes. With outUnits 10 and char16_t elements it starts
        // at 20; writing 3 units leaves 14, and 10 - 14 / 2 gives 3.
        out.resize(outUnits - room / sizeof(typename Out::value_type));
        return out;
    }

private:
    iconv_t cd_;
};

// The library may call a benchmark function several times while it settles the iteration count, so
// the flag limits the comparison to the first call in the process.
void checkSameOutput() {
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    const std::string& utf8 = mixedScriptText();
    Iconv toUtf16("UTF-16LE", "UTF-8");
    Iconv toUtf8("UTF-8", "UTF-16LE");
    const std::u16string theirs16 =
        toUtf16.convert<std::u16string>(utf8.data(), utf8.size(), utf8.size());
    // UTF-8 needs at most 3 bytes per UTF-16 unit: a character in one unit takes up to 3 bytes,
    // and a surrogate pair takes 4 bytes for its two units.
    const std::string theirs8 =
        toUtf8.convert<std::string>(theirs16.data(), theirs16.size() * 2, theirs16.size() * 3);
    // Checks both directions against iconv, and also that iconv's round trip gives back the
    // original text.
    if (theirs16 != utf8ToUtf16(utf8) || theirs8 != utf16ToUtf8(mixedScriptUtf16()) ||
        theirs8 != utf8) {
        std::fprintf(stderr, "converters disagree on the benchmark text\n");
        std::exit(1);
    }
}

void BM_Utf8ToUtf16_Tolvenix(benchmark::State& state) {
    checkSameOutput();
    const std::string& utf8 = mixedScriptText();
    for (auto _ : state)
        benchmark::DoNotOptimize(utf8ToUtf16(utf8));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8ToUtf16_Tolvenix)->Unit(benchmark::kMillisecond);

void BM_Utf8ToUtf16_Iconv(benchmark::State& state) {
    checkSameOutput();
    const std::string& utf8 = mixedScriptText();
    // Opened outside the loop, so the timing covers conversion and allocation of the result but
    // not iconv_open.
    Iconv converter("UTF-16LE", "UTF-8");
    for (auto _ : state) {
        // One output unit per input byte is enough, since no UTF-8 sequence yields more UTF-16
        // units than it has bytes.
        benchmark::DoNotOptimize(
            converter.convert<std::u16string>(utf8.data(), utf8.size(), utf8.size()));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * utf8.size()));
}
BENCHMARK(BM_Utf8ToUtf16_Iconv)->Unit(benchmark::kMillisecond);

// Throughput counted in bytes of the UTF-8 side, so both directions compare directly.
void BM_Utf16ToUtf8_Tolvenix(benchmark::State& state) {
    checkSameOutput();
    const std::u16string& utf16 = mixedScriptUtf16();
    for (auto _ : state)
        benchmark::DoNotOptimize(utf16ToUtf8(utf16));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedScriptText().size()));
}
BENCHMARK(BM_Utf16ToUtf8_Tolvenix)->Unit(benchmark::kMillisecond);

void BM_Utf16ToUtf8_Iconv(benchmark::State& state) {
    checkSameOutput();
    const std::u16string& utf16 = mixedScriptUtf16();
    Iconv converter("UTF-8", "UTF-16LE");
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            converter.convert<std::string>(utf16.data(), utf16.size() * 2, utf16.size() * 3));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * mixedScriptText().size()));
}
BENCHMARK(BM_Utf16ToUtf8_Iconv)->Unit(benchmark::kMillisecond);

constexpr int kPieces = 100000;
// 16 characters without the terminating null; the byte counts below use that 16 and must change
// with it.
constexpr const char kPiece[] = "0123456789abcdef";

void BM_DStringAppend(benchmark::State& state) {
    for (auto _ : state) {
        // A new string per iteration makes growth from empty part of the measured work.
        DString text;
        for (int i = 0; i < kPieces; ++i)
            text.append(kPiece);
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetBytesProcessed(state.iterations() * kPieces * 16);
}
BENCHMARK(BM_DStringAppend);

void BM_StdStringAppend(benchmark::State& state) {
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < kPieces; ++i)
            text.append(kPiece);
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetBytesProcessed(state.iterations() * kPieces * 16);
}
BENCHMARK(BM_StdStringAppend);

void BM_DStringAppendChar(benchmark::State& state) {
    for (auto _ : state) {
        DString text;
        // Appends the same 1,600,000 bytes as BM_DStringAppend, one character at a time, so the
        // two throughputs can be compared.
        for (int i = 0; i < kPieces * 16; ++i)
            text.appendChar(static_cast<char>('a' + i % 26));
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetBytesProcessed(state.iterations() * kPieces * 16);
}
BENCHMARK(BM_DStringAppendChar);

void BM_DStringAppendNumberForm(benchmark::State& state) {
    for (auto _ : state) {
        DString text;
        for (int i = 0; i < 10000; ++i)
            text.appendSignedNumberForm(i * 7919);
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DStringAppendNumberForm);

// An error page of 256 KB with 2,000 tokens in mixed case, filled as the browser does.
void BM_DStringReplaceToken(benchmark::State& state) {
    std::string page;
    for (int i = 0; page.size() < 256 * 1024; ++i) {
        page += "<p>Some text of the page, line ";
        page += std::to_string(i);
        if (i % 4 == 0)
            page += i % 8 == 0 ? " %%URL%% " : " %%url%% ";
        page += "</p>\n";
    }
    const DString original(page);
    for (auto _ : state) {
        // The replacement works on a fresh copy, so each iteration finds the tokens in place; the
        // copy is included in the time.
        DString text(original);
        benchmark::DoNotOptimize(
            text.replaceTokenNoCase("%%URL%%", "http://localhost/manuals/chapter%201.htm"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_DStringReplaceToken)->Unit(benchmark::kMicrosecond);

std::vector<std::string> listItems(int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back("VARIABLE_" + std::to_string(i) + "=value");
    return items;
}

void BM_DStringListAppend(benchmark::State& state) {
    const std::vector<std::string> items = listItems(10000);
    for (auto _ : state) {
        DStringList list;
        for (const std::string& item : items)
            list.append(item);
        benchmark::DoNotOptimize(list.buffer());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DStringListAppend);

void BM_StdVectorAppend(benchmark::State& state) {
    const std::vector<std::string> items = listItems(10000);
    for (auto _ : state) {
        std::vector<std::string> list;
        for (const std::string& item : items)
            list.push_back(item);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StdVectorAppend);

void BM_DStringListItemAsNumber(benchmark::State& state) {
    DStringList list;
    for (int i = 0; i < 10000; ++i)
        list.append(std::to_string(i * 31) + " pages");
    // Random positions keep the lookups from walking the list in order; drawing the number is
    // timed too.
    Sequence random;
    int64_t sum = 0;
    for (auto _ : state)
        sum += list.itemAsNumber(static_cast<int>(random.next() % 10000));
    // Using the sum after the loop keeps the compiler from dropping the lookups.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DStringListItemAsNumber);

void BM_DStringListIndexOfNoCase(benchmark::State& state) {
    const std::vector<std::string> items = listItems(1000);
    DStringList list;
    for (const std::string& item : items)
        list.append(item);
    Sequence random;
    for (auto _ : state) {
        std::string wanted = items[random.next() % items.size()];
        // The stored items begin with a capital V, so an exact comparison would not find this one
        // and the search has to ignore case.
        wanted[0] = 'v';
        benchmark::DoNotOptimize(list.indexOfNoCase(wanted));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DStringListIndexOfNoCase);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which runs the benchmarks
// registered above.
BENCHMARK_MAIN();
