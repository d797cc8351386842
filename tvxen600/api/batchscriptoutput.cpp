// The batch-script commands that write found documents out: "convert" and "report".
#include <charconv>
#include <sstream>

#include "engine/fileconverter.h"
#include "engine/reportjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "platform/asciitext.h"
#include "tvxen600/api/batchscript.h"

namespace tvxengine::detail {

namespace {

// The leading pieces of `arguments` as numbers or words, and the rest (the file name, its
// surrounding double quotes dropped).
struct Arguments {
    // Holds fewer pieces than asked for when the text runs out, so callers check the count before
    // indexing.
    std::vector<std::string> pieces;
    std::string file;
};

// Takes `count` words off the front and treats what is left of the line as one file name, so a
// name may hold spaces with or without quotes. With count 2, the text 3 html "My File.htm" gives
// the pieces 3 and html and the file My File.htm. When the words use up the text, the file stays
// empty, which callers report as a missing argument.
Arguments split(const std::string& arguments, size_t count) {
    Arguments out;
    std::istringstream in(arguments);
    std::string piece;
    while (out.pieces.size() < count && in >> piece) {
        out.pieces.push_back(piece);
    }
    std::string rest;
    std::getline(in, rest);
    rest = std::string(platform::ascii::trim(rest, platform::ascii::isLineSpace));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        rest = rest.substr(1, rest.size() - 2);
    }
    out.file = rest;
    return out;
}

// True only when the whole text is one decimal int: "12x" stops early at x, and an empty text or
// one out of range fails in from_chars. A leading minus is accepted, so callers check the range
// themselves. Use `value` only after true, since "12x" still stores 12.
bool toNumber(const std::string& text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

// An absent setting and an empty one look the same to the caller. The name must match the map's
// key exactly, case included.
std::string setting(const std::map<std::string, std::string>& settings, const char* name) {
    const auto it = settings.find(name);
    return it == settings.end() ? std::string() : it->second;
}

// "text", "rtf", "html" or the engine's numbers 202, 212, 226; 0 when it is none of them.
int formatOf(const std::string& text) {
    // Lower-casing first lets "HTML" and "html" choose the same format; digits are unaffected.
    const std::string name = platform::ascii::toLower(text);
    if (name == "text" || name == "202") {
        return kConvertToText;
    }
    if (name == "rtf" || name == "212") {
        return kConvertToRtf;
    }
    if (name == "html" || name == "226") {
        return kConvertToHtml;
    }
    return 0;
}

}  // namespace

// Checks the arguments from the cheapest test to the one that touches the results, then hands the
// document to a fresh converter. For "2 html out.htm" it selects document 1, counted from 0, and
// writes it as HTML to out.htm.
std::vector<std::string> BatchScript::Convert(const std::string& arguments,
                                              const Settings& settings) {
    const Arguments args = split(arguments, 2);
    int item = 0;
    if (args.pieces.size() < 2 || args.file.empty() || !toNumber(args.pieces[0], item)) {
        return {"\"convert\" needs a result number, a format (text, rtf, html) and a file"};
    }
    const int format = formatOf(args.pieces[1]);
    if (format == 0) {
        return {"\"convert\" knows the formats text, rtf and html, not \"" + args.pieces[1] + "\""};
    }
    // GetNthDoc also makes the document current, and the DocName, DocHits and DocDetailItem calls
    // below read that current document, so this must come before them. Before the first search
    // lastResults_ is null and the test stops there.
    if (!lastResults_ || !lastResults_->GetNthDoc(item - 1)) {
        return {"\"convert\" needs a result " + std::to_string(item) +
                " of an earlier \"search\" (results are counted from 1)"};
    }
    auto converter = server_.NewFileConverter();
    converter->SetInputFile(lastResults_->DocName());
    converter->SetHits(lastResults_->DocHits());
    converter->SetDocIndexPath(lastResults_->DocDetailItem("_indexPath"));
    converter->SetBeforeHit(setting(settings, "beforehit"));
    converter->SetAfterHit(setting(settings, "afterhit"));
    converter->SetHeader(setting(settings, "header"));
    converter->SetFooter(setting(settings, "footer"));
    converter->SetOutputFormat(format);
    converter->SetOutputFile(args.file);
    const bool done = converter->Execute();
    // Calling an empty std::function throws, hence the test of output_.message.
    if (done && output_.message) {
        output_.message("Converted " + lastResults_->DocName() + " to " + args.file);
    }
    // Returned after a success too: a hit position that matches no word adds an error although the
    // file was written.
    return converter->Errors().Items();
}

std::vector<std::string> BatchScript::Report(const std::string& arguments,
                                             const Settings& settings) {
    const Arguments args = split(arguments, 2);
    int from = 0;
    int to = 0;
    if (args.pieces.size() < 2 || args.file.empty() || !toNumber(args.pieces[0], from) ||
        !toNumber(args.pieces[1], to)) {
        return {"\"report\" needs the first and last result numbers and a file"};
    }
    if (!lastResults_) {
        return {"\"report\" needs the results of an earlier \"search\""};
    }
    // Only the start has to lie within the results; the end may go past the last one. With 5
    // results, 4 to 9 passes and 6 to 9 is refused.
    if (from < 1 || from > to || from > lastResults_->Count()) {
        return {"\"report\": no result between " + std::to_string(from) + " and " +
                std::to_string(to) + " (results are counted from 1)"};
    }
    auto job = lastResults_->NewSearchReportJob();
    job->SelectItems(from - 1, to - 1);
    int amount = 0;
    // Paragraphs win over words when both are set. An unset or non-numeric value fails toNumber
    // and falls through, and if neither is a number the job keeps its own default.
    if (toNumber(setting(settings, "paragraphsofcontext"), amount)) {
        job->SetParagraphsOfContext(amount);
    } else if (toNumber(setting(settings, "wordsofcontext"), amount)) {
        job->SetWordsOfContext(amount);
    }
    job->SetBeforeHit(setting(settings, "beforehit"));
    job->SetAfterHit(setting(settings, "afterhit"));
    job->SetContextHeader(setting(settings, "contextheader"));
    job->SetFileHeader(setting(settings, "fileheader"));
    job->SetFileFooter(setting(settings, "filefooter"));
    // The last four characters of the file name choose the format: notes.TXT gives text, while
    // page.htm or a name shorter than four characters gives HTML.
    const std::string extension = platform::ascii::toLower(
        args.file.size() >= 4 ? args.file.substr(args.file.size() - 4) : std::string());
    job->SetOutputFormat(extension == ".txt" ? kReportOutputText : kReportOutputHtml);
    job->SetOutputFile(args.file);
    const bool done = job->Execute();
    if (done && output_.message) {
        // Takes the count from the job, since the requested range may reach past the last result.
        output_.message("Reported " + std::to_string(job->SelectedCount()) + " documents to " +
                        args.file);
    }
    return job->Errors().Items();
}

// Sends its findings through the message callback alone; without one, a valid number returns no
// errors and prints nothing. Like "convert", it leaves the chosen document current in
// lastResults_.
std::vector<std::string> BatchScript::Hits(const std::string& arguments) {
    int item = 0;
    const std::string number(platform::ascii::trim(arguments, platform::ascii::isLineSpace));
    if (!toNumber(number, item)) {
        return {"\"hits\" needs a result number"};
    }
    if (!lastResults_ || !lastResults_->GetNthDoc(item - 1)) {
        return {"\"hits\" needs a result " + std::to_string(item) +
                " of an earlier \"search\" (results are counted from 1)"};
    }
    if (output_.message) {
        output_.message("Hits in " + lastResults_->DocName() + ": " + lastResults_->DocHits());
        // One "offset length" pair per line; each becomes a line of its own.
        std::istringstream offsets(lastResults_->DocHitByteOffsets());
        for (std::string line; std::getline(offsets, line);) {
            output_.message("  bytes " + line);
        }
        std::istringstream pdf(lastResults_->PdfHighlightData());
        for (std::string line; std::getline(pdf, line);) {
            output_.message("  pdf " + line);
        }
    }
    return {};
}

}  // namespace tvxengine::detail
