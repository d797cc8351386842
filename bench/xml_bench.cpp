// DXmlReader::load throughput beside libxml2's SAX parser on the same in-memory document.
//
// The document is the one bench/run generates (TOLVENIX_BENCH_XML, about 50 MB: nested
// elements, entities, CDATA, comments, no attributes). Both parsers see the same bytes; the SAX
// handler collects element text, which is the work DXmlReader also does.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "xml/dxmlreader.h"

using xml::DXmlReader;

namespace {

const std::string& document() {
    static const std::string text = [] {
        const char* path = std::getenv("TOLVENIX_BENCH_XML");
        std::string content;
        if (path == nullptr || platform::readWholeFile(path, content) != 0) {
            // A small stand-in so that the program still runs without the generated file.
            for (int i = 0; i < 20000; ++i) {
                content +=
                    "<item><title>Title &amp; more</title><body>Some text, caf\xC3\xA9 "
                    "<![CDATA[a < b]]></body><!-- c --></item>\n";
            }
            content = "<corpus>" + content + "</corpus>";
        }
        return content;
    }();
    return text;
}

void BM_DXmlReaderLoad(benchmark::State& state) {
    const std::string& text = document();
    DXmlReader reader;
    for (auto _ : state) {
        reader.load(text, "corpus");
        benchmark::DoNotOptimize(reader.count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["elements"] = reader.count();
}
BENCHMARK(BM_DXmlReaderLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

struct SaxCounts {
    long elements = 0;
    std::string text;
};

void onStart(void* context, const xmlChar*, const xmlChar**) {
    auto* counts = static_cast<SaxCounts*>(context);
    ++counts->elements;
    counts->text.clear();
}

void onCharacters(void* context, const xmlChar* chars, int length) {
    static_cast<SaxCounts*>(context)->text.append(reinterpret_cast<const char*>(chars),
                                                  static_cast<size_t>(length));
}

void BM_Libxml2Sax(benchmark::State& state) {
    const std::string& text = document();
    xmlSAXHandler handler{};
    handler.startElement = onStart;
    handler.characters = onCharacters;
    handler.cdataBlock = onCharacters;
    SaxCounts counts;
    for (auto _ : state) {
        counts = SaxCounts{};
        xmlSAXUserParseMemory(&handler, &counts, text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(counts.elements);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["elements"] = static_cast<double>(counts.elements);
}
BENCHMARK(BM_Libxml2Sax)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
