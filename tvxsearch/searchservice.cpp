/*
 * Answers a search form with an HTML page, an XML document or one found document with its hits
 * marked. SearchService settles which index to search and fills a Query from the form; the
 * function for each kind of reply passes it to runSearch and reads the finished job from the
 * Searched it gets back. The document calls on the results refer to the one last chosen with
 * GetNthDoc, so that call comes first. Form and document text must be escaped before it reaches
 * fillTemplate, which inserts values unchanged.
 */
#include "tvxsearch/searchservice.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/fileconverter.h"
#include "engine/jobstatushandler.h"
#include "engine/options.h"
#include "engine/reportjob.h"
#include "engine/searchjob.h"
#include "engine/searchresults.h"
#include "engine/server.h"
#include "platform/asciitext.h"
#include "tvxsearch/indexroot.h"
#include "tvxsearch/markup.h"
#include "tvxsearch/searchwords.h"

namespace tvxsearch {

namespace fs = std::filesystem;

namespace {

// The largest results page template read.
constexpr std::uintmax_t kMaxTemplateBytes = 256 * 1024;
// A search's time limit; one that takes half of it may have been cut by it.
constexpr int kSearchSeconds = 20;

// Used when no template file is set or it cannot be read. htmlResults cuts out what lies between
// the two item marks and repeats it for each result listed. Tokens such as Link and Snippet are
// therefore filled only there, and Script, Summary and Pages only outside.
const char* const kDefaultTemplate = R"(<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Search: %%Request%%</title></head>
<body>
<form method="get" action="%%Script%%"><input name="q" size="40" value="%%Request%%">
<label>Find <select name="match">%%MatchOptions%%</select></label>
<input type="submit" value="Search"></form>
%%Message%%
<p id="summary">%%Summary%%</p>
<ol id="results">
<!--item--><li class="hit" value="%%Rank%%"><a href="%%Link%%">%%Title%%</a>
<span class="where">%%Location%%, %%Date%%, %%Hits%% hits</span>
<a class="marked" href="%%ViewLink%%">hits marked</a><br><span class="snippet">%%Snippet%%</span></li>
<!--/item--></ol>
<p id="pages">%%Pages%%</p>
</body></html>
)";

// The search the form asks for.
struct Query {
    // The words as typed, how they are read, and the engine request made of them.
    std::string typed;
    WordsMode mode = WordsMode::kRequest;
    std::string request;
    std::string index;  // the index folder
    bool stemming = false;
    bool phonic = false;
    int fuzziness = 0;
    // Engine search flags from the form, less those that "whole" or the words mode rules out.
    int flags = 0;
    // Sorting by date happens after the search, so runSearch then fetches more than one page
    // needs.
    bool byDate = false;
    std::function<bool()> stopped;  // ServiceSettings::stopped
};

// Stops a search once its answer is no longer awaited.
class StopCheck : public tvxengine::JobStatusHandler {
public:
    // Keeps a reference, so the function must outlive the handler; runSearch passes the one in its
    // Query. An empty function would throw when called, so the handler is attached only when there
    // is one.
    explicit StopCheck(const std::function<bool()>& stopped) : stopped_(stopped) {}
    int CheckForAbort() override {
        if (stopped_()) {
            // Remembered, because runSearch must know that this search was really cut, not what
            // the function would say later.
            told_ = true;
            return -1;
        }
        return 0;
    }
    bool told() const { return told_; }

private:
    const std::function<bool()>& stopped_;
    bool told_ = false;
};

// A search that has run.
struct Searched {
    // Owned here because the results are read from it after runSearch has returned.
    std::unique_ptr<tvxengine::SearchJob> job;
    // It ran to its end: neither stopped nor near its time limit, and without an error.
    bool whole = false;
};

// The options of the form that page links carry over, encoded (the words and "match" aside).
std::string optionFields(const FormFields& form) {
    std::string out;
    // Each field begins with "&", so the text can follow any first parameter. Fields absent from
    // the form stay absent and keep their defaults. "page" and "cmd" are left out, as the links
    // set their own.
    for (const char* name :
         {"stemming", "phonic", "fuzzy", "fuzziness", "whole", "sort", "searchFlags", "index"}) {
        if (form.Has(name)) {
            out += "&" + std::string(name) + "=" + encodeFormValue(form.Get(name));
        }
    }
    return out;
}

// Runs the query and fetches up to the wanted number of results. The returned job must not be
// executed again: it may still point to the stop handler, which ends with this function.
Searched runSearch(tvxengine::Server& engine, const Query& query, int wanted) {
    auto job = engine.NewSearchJob();
    job->SetRequest(query.request);
    // Quoted, so that a folder with spaces in its path stays one entry.
    job->SetIndexesToSearch("\"" + query.index + "\"");
    job->SetStemming(query.stemming);
    job->SetPhonic(query.phonic);
    job->SetFuzziness(query.fuzziness);
    job->SetSearchFlags(query.flags);
    // Sorting a short list by date would order only the results fetched for that page and miss
    // newer documents further down, so the longest list is fetched.
    job->SetMaxFilesToRetrieve(query.byDate ? kMaxResultsListed : wanted);
    job->SetTimeoutSeconds(kSearchSeconds);
    StopCheck stopCheck(query.stopped);
    if (query.stopped) {
        job->SetStatusHandler(&stopCheck);
    }
    const auto start = std::chrono::steady_clock::now();
    job->Execute();  // the handler is asked only meanwhile
    const auto took = std::chrono::steady_clock::now() - start;
    // Sorted before anyone reads results by number, since ranks and pages count places in the
    // sorted list.
    if (query.byDate) {
        job->Results()->Sort(tvxengine::kSortByDate, "");
    }
    Searched searched;
    // Half of 20 seconds: a search that took 10 seconds or more does not count as whole, even if
    // it reported nothing.
    searched.whole = !stopCheck.told() && job->Errors().Count() == 0 &&
                     took < std::chrono::seconds(kSearchSeconds) / 2;
    searched.job = std::move(job);
    return searched;
}

// The characters that mean something inside the engine's double quotes, by its options.
RequestCharacters requestCharactersOf(tvxengine::Server& engine) {
    const auto options = engine.NewOptions();
    RequestCharacters characters;
    // Emptied first, so that only the characters of this engine's options count as marks.
    characters.marks.clear();
    for (const char c :
         {options->FuzzyChar(), options->PhonicChar(), options->StemmingChar(),
          options->SynonymChar(), options->WeightChar(), options->MatchDigitChar()}) {
        // A NUL stands for no character here and must not become a mark.
        if (c != '\0') {
            characters.marks += c;
        }
    }
    characters.macro = options->MacroChar();
    return characters;
}

// How the words are read: the form's "match"; without one (a link or form made before the field
// existed), "request" holds the engine's syntax (the web search server's clients), and "q" is read
// as all the words unless it is written in the engine's syntax.
WordsMode wordsModeOf(const FormFields& form, const std::string& typed,
                      const RequestCharacters& characters) {
    WordsMode mode = WordsMode::kAll;
    if (readWordsMode(form.Get("match"), mode)) {
        return mode;
    }
    if (form.Has("request") || looksLikeRequest(typed, characters)) {
        return WordsMode::kRequest;
    }
    return WordsMode::kAll;
}

// The <option> elements of the "match" field, the current mode selected.
std::string matchOptions(WordsMode current) {
    std::string out;
    // The name written as the value comes back in the form's "match" field and is read by
    // readWordsMode, so the two must agree.
    for (const WordsMode mode :
         {WordsMode::kAll, WordsMode::kAny, WordsMode::kPhrase, WordsMode::kRequest}) {
        out += std::string("<option value=\"") + wordsModeName(mode) + "\"" +
               (mode == current ? " selected" : "") + ">" + wordsModeLabel(mode) + "</option>";
    }
    return out;
}

// A link that runs a phrase or request that found nothing again as all the words; empty when
// that would be the same search.
std::string allWordsLink(const ServiceSettings& settings, const Query& query,
                         const FormFields& form, const RequestCharacters& characters) {
    if (query.mode != WordsMode::kPhrase && query.mode != WordsMode::kRequest) {
        return std::string();
    }
    std::string all;
    std::string error;
    // No link when the words cannot be read that way, when nothing is left of them, or when the
    // request would be the one that just found nothing.
    if (!requestFor(query.typed, WordsMode::kAll, characters, all, error) || all.empty() ||
        all == query.request) {
        return std::string();
    }
    const std::string_view word = platform::ascii::trim(query.typed, platform::ascii::isFormSpace);
    // For the typed word lamp the all-words request is the same word in quotes, which differs as
    // text but not as a search.
    if (query.mode == WordsMode::kRequest && all == "\"" + std::string(word) + "\"") {
        return std::string();  // one plain word: the same search
    }
    // Two layers in this order: the words are percent-encoded, so that "AT&T" does not start a new
    // field, and then the whole address is escaped for the attribute.
    return " <a class=\"rerun\" href=\"" +
           escapeMarkup(settings.scriptName + "?q=" + encodeFormValue(query.typed) + "&match=all" +
                        optionFields(form)) +
           "\">Search for all the words instead</a>";
}

// Up to three blocks of context around the hits of item `index`, escaped, hits in <mark>.
std::string snippetOf(const tvxengine::SearchResults& results, int index) {
    auto report = results.NewSearchReportJob();
    report->SelectItems(index, index);
    report->SetWordsOfContext(10);
    report->SetBeforeHit("\x01");
    report->SetAfterHit("\x02");
    report->SetContextHeader("\x03");
    report->SetOutputFormat(tvxengine::kReportOutputText);
    report->SetOutputToString(true);
    // Bounds the work per result. The cut can fall inside a hit, which the check after the loop
    // allows for.
    report->SetOutputStringMaxSize(16 * 1024);
    report->Execute();
    const std::string& text = report->OutputString();
    std::string out;
    int blocks = 0;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\x03') {
            // The header byte comes before its block, so the fourth one ends the loop and an
            // ellipsis goes before the second and third.
            if (++blocks > 3) {
                break;
            }
            if (blocks > 1) {
                out += " &hellip; ";
            }
        } else if (c == '\x01') {
            out += "<mark>";
            open = true;
        } else if (c == '\x02') {
            out += "</mark>";
            open = false;
        } else if (c == '\n' || c == '\r' || c == '\f' || c == '\t') {
            // A run of line breaks and tabs becomes one space, with none at the start or after
            // another space.
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            // One byte at a time is enough, as appendEscaped changes ASCII characters only.
            appendEscaped(out, std::string_view(&text[i], 1));
        }
    }
    // The text may have ended between a hit's two marks; an unclosed tag would mark the rest of
    // the page.
    if (open) {
        out += "</mark>";
    }
    return out;
}

// Gives false for a file that is missing, over the bound or cannot be opened; the constructor then
// takes the built-in page. The size is tested before the file is read into memory.
bool readTemplate(const std::string& path, std::string& text) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxTemplateBytes) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return static_cast<bool>(in);
}

// The address of a found document: its path under the documents folder for a collection,
// else a file URL.
std::string linkOf(const ServiceSettings& settings, const std::string& name) {
    if (!settings.documentsFolder.empty()) {
        std::error_code ec;
        // Both paths have their links resolved, so they compare even when one was reached through
        // a link. With the folder "/www/docs", the file "/www/docs/lights/a b.html" gives
        // "/lights/a%20b.html".
        const fs::path base = fs::weakly_canonical(settings.documentsFolder, ec);
        const fs::path file = fs::weakly_canonical(name, ec);
        const fs::path relative = file.lexically_relative(base);
        // A first part of ".." means the file lies outside the documents folder, where no site
        // address fits it, so it gets the file URL.
        if (!relative.empty() && *relative.begin() != "..") {
            return "/" + encodePath(relative.generic_string());
        }
    }
    return "file://" + encodePath(name);
}

// Where a found document is: its folder in the collection ("/lights"), else its folder.
std::string locationOf(const ServiceSettings& settings, const std::string& name,
                       const tvxengine::SearchResults& results) {
    const std::string link = linkOf(settings, name);
    // linkOf starts with "/" only for a document of the collection. "/lights/a.html" gives
    // "/lights", and "/a.html" gives "/".
    if (link.rfind("/", 0) == 0) {
        const size_t slash = link.rfind('/');
        return slash == 0 ? "/" : link.substr(0, slash);
    }
    return results.DocDetailItem("_location");
}

// Does not use the page template. The text is escaped because messages quote names and commands
// from the form.
Reply errorPage(int status, const std::string& text) {
    Reply reply;
    reply.status = status;
    reply.body =
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Search "
        "error</title></head><body><p class=\"error\">" +
        escapeMarkup(text) + "</p></body></html>\n";
    return reply;
}

// Uses the same root element as xmlResults, so a client finds Error in the same place in both.
Reply xmlError(int status, const std::string& text) {
    Reply reply;
    reply.status = status;
    reply.contentType = "application/xml; charset=utf-8";
    reply.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SearchResults>\n  <Error>" +
                 escapeMarkup(text) + "</Error>\n</SearchResults>\n";
    return reply;
}

std::string errorsOf(const tvxengine::SearchJob& job) {
    std::string text;
    for (int i = 0; i < job.Errors().Count(); ++i) {
        text += (text.empty() ? "" : "; ") + job.Errors().Item(i);
    }
    return text;
}

Reply xmlResults(const Query& query, const std::string& indexName, const FormFields& form,
                 tvxengine::Server& engine) {
    // Counts from 0, while ranks count from 1: start=20 with count=10 asks for 30 results and
    // writes ranks 21 to 30, if that many are found.
    const int start = static_cast<int>(form.Number("start", 0, 0, kMaxResultsListed));
    const int count = static_cast<int>(form.Number("count", 100, 1, kMaxResultsListed));
    const Searched searched = runSearch(engine, query, std::min(start + count, kMaxResultsListed));
    const auto& job = searched.job;
    auto results = job->Results();
    Reply reply;
    reply.contentType = "application/xml; charset=utf-8";
    // A search that was cut short or had errors must not stand as the answer for later requests.
    reply.repeatable = searched.whole;
    std::string& x = reply.body;
    x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SearchResults request=\"" +
        escapeMarkup(query.typed) + "\" index=\"" + escapeMarkup(indexName) + "\" count=\"" +
        std::to_string(results->Count()) + "\" totalHits=\"" +
        std::to_string(results->TotalHits()) + "\" start=\"" + std::to_string(start) + "\">\n";
    // Errors do not replace the results: what was found is still listed after them.
    if (job->Errors().Count() > 0) {
        x += "  <Error>" + escapeMarkup(errorsOf(*job)) + "</Error>\n";
    }
    // A start beyond the results leaves the list empty, and the root element still carries the
    // counts.
    const int end = std::min(results->Count(), start + count);
    for (int i = start; i < end; ++i) {
        results->GetNthDoc(i);
        x += "  <Document rank=\"" + std::to_string(i + 1) + "\">\n";
        const auto element = [&x](const char* tag, const std::string& value) {
            x += std::string("    <") + tag + ">" + escapeMarkup(value) + "</" + tag + ">\n";
        };
        element("Name", results->DocName());
        element("Title", results->DocDetailItem("_title"));
        element("Location", results->DocDetailItem("_location"));
        element("Date", results->DocDetailItem("_date"));
        element("Size", results->DocDetailItem("_size"));
        element("Type", results->DocDetailItem("_type"));
        x += "    <Hits count=\"" + std::to_string(results->DocHitCount()) + "\">" +
             results->DocHits() + "</Hits>\n";
        // The snippet is already HTML, with mark tags and a named entity that plain XML does not
        // define. Escaping it once more makes it text, which the client gets back as HTML after
        // parsing.
        x += "    <Snippet>" + escapeMarkup(snippetOf(*results, i)) + "</Snippet>\n";
        x += "  </Document>\n";
    }
    x += "</SearchResults>\n";
    return reply;
}

Reply htmlResults(const ServiceSettings& settings, const std::string& pageTemplate,
                  const Query& query, const FormFields& form, tvxengine::Server& engine,
                  const RequestCharacters& characters, const std::string& formError) {
    std::string page = pageTemplate;
    std::string itemTemplate;
    const size_t itemStart = page.find("<!--item-->");
    const size_t itemEnd = page.find("<!--/item-->");
    // Without both marks in the right order, a plain built-in item is used, and the list then
    // appears only where the template itself has %%Results%%.
    if (itemStart != std::string::npos && itemEnd != std::string::npos && itemStart < itemEnd) {
        // 11 and 12 are the lengths of the opening and closing marks. The whole block gives way to
        // one Results token, filled at the end.
        itemTemplate = page.substr(itemStart + 11, itemEnd - itemStart - 11);
        page.replace(itemStart, itemEnd + 12 - itemStart, "%%Results%%");
    } else {
        itemTemplate = "<p><a href=\"%%Link%%\">%%Title%%</a> %%Snippet%%</p>\n";
    }
    const int pageNumber = static_cast<int>(form.Number("page", 1, 1, kMaxResultsListed));
    // Counts from 0: at ten results a page, page 3 would begin at 20.
    const int first = (pageNumber - 1) * kResultsPerPage;
    std::string message;
    std::string summary;
    std::string list;
    std::string pages;
    bool whole = false;
    // After a form error or with no words no search runs, and the reply is not marked repeatable.
    if (!formError.empty()) {
        message = "<p class=\"error\">" + escapeMarkup(formError) + "</p>";
    } else if (query.request.empty()) {
        summary = "Type one or more words into the search form.";
    } else {
        const Searched searched =
            runSearch(engine, query, std::min(first + kResultsPerPage + 1, kMaxResultsListed));
        const auto& job = searched.job;
        whole = searched.whole;
        auto results = job->Results();
        if (job->Errors().Count() > 0) {
            message = "<p class=\"error\">" + escapeMarkup(errorsOf(*job)) + "</p>";
        }
        const int found = results->Count();
        const int last = std::min(found, first + kResultsPerPage);
        // Starts with "&" because each link puts its own field first. The mode is written out even
        // if the form had none, so the linked page reads the words the same way.
        const std::string carried = "&q=" + encodeFormValue(query.typed) +
                                    "&match=" + wordsModeName(query.mode) + optionFields(form);
        for (int i = first; i < last; ++i) {
            results->GetNthDoc(i);
            const std::string name = results->DocName();
            std::string title = results->DocDetailItem("_title");
            if (title.empty()) {
                title = results->DocDetailItem("_shortName");
            }
            // Snippet goes in as it is, because snippetOf has escaped it already; escaping it here
            // would show its tags as text.
            list += fillTemplate(itemTemplate,
                                 {{"Rank", std::to_string(i + 1)},
                                  {"Link", escapeMarkup(linkOf(settings, name))},
                                  {"ViewLink", escapeMarkup(settings.scriptName + "?cmd=view&doc=" +
                                                            encodeFormValue(name) + carried)},
                                  {"Title", escapeMarkup(title)},
                                  {"Location", escapeMarkup(locationOf(settings, name, *results))},
                                  {"Date", escapeMarkup(results->DocDetailItem("_date"))},
                                  {"Size", escapeMarkup(results->DocDetailItem("_size"))},
                                  {"Hits", std::to_string(results->DocHitCount())},
                                  {"Snippet", snippetOf(*results, i)}});
        }
        if (found == 0) {
            summary = "No document matches <strong>" + escapeMarkup(query.typed) + "</strong>." +
                      allWordsLink(settings, query, form, characters);
        } else {
            // Unless sorted by date, the search stops one past the page, so a larger count is only
            // a lower bound. Hence "of more than" while results remain, and an exact number on the
            // last page.
            summary = "Documents " + std::to_string(first + 1) + " to " + std::to_string(last) +
                      (found > last ? " of more than " + std::to_string(last)
                                    : " of " + std::to_string(found)) +
                      " for <strong>" + escapeMarkup(query.typed) + "</strong>";
        }
        if (pageNumber > 1) {
            pages += "<a rel=\"prev\" href=\"" +
                     escapeMarkup(settings.scriptName + "?page=" + std::to_string(pageNumber - 1) +
                                  carried) +
                     "\">Previous</a> ";
        }
        if (found > last) {
            pages += "<a rel=\"next\" href=\"" +
                     escapeMarkup(settings.scriptName + "?page=" + std::to_string(pageNumber + 1) +
                                  carried) +
                     "\">Next</a>";
        }
    }
    // The filled items go in as a value and are not scanned again, so a document title that
    // contains "%%Request%%" stays as written.
    page = fillTemplate(page, {{"Script", escapeMarkup(settings.scriptName)},
                               {"Message", message},
                               {"Summary", summary},
                               {"Pages", pages},
                               {"Results", list},
                               {"Request", escapeMarkup(query.typed)},
                               {"Match", wordsModeName(query.mode)},
                               {"MatchOptions", matchOptions(query.mode)}});
    Reply reply;
    reply.body = std::move(page);
    reply.repeatable = whole;
    return reply;
}

// Runs the search again, both to get the hits to mark and because only a document among its
// results is shown. The link must therefore carry the same words and options as the results page
// did.
Reply viewDocument(const ServiceSettings& settings, const Query& query, const FormFields& form,
                   tvxengine::Server& engine) {
    const std::string name = form.Get("doc");
    // The document may stand at any rank, and the link does not say which, so the longest list is
    // fetched.
    const Searched searched = runSearch(engine, query, kMaxResultsListed);
    auto results = searched.job->Results();
    for (int i = 0; i < results->Count(); ++i) {
        results->GetNthDoc(i);
        if (results->DocName() != name) {
            continue;
        }
        // The index can be older than the files, so the name it holds is checked against the disk
        // just before the file is opened.
        if (!readableDocument(name, settings.documentsFolder)) {
            return errorPage(403,
                             "The document is no longer a file of the indexed folders: " + name);
        }
        auto converter = engine.NewFileConverter();
        converter->SetInputFile(name);
        converter->SetHits(results->DocHits());
        converter->SetDocIndexPath(results->DocDetailItem("_indexPath"));
        // Relative links and images in the shown page then resolve as they would at the document's
        // own address.
        converter->SetBaseHref(linkOf(settings, name));
        converter->SetConvertFlags(tvxengine::kConvertHitAnchors);
        // The tokens here are left for the converter and do not pass through fillTemplate. The ids
        // must stay "hit" plus the number, because the neighbouring hits and the header's link to
        // "#hit1" refer to them.
        converter->SetBeforeHit(
            "<a id=\"hit%%ThisHit%%\" href=\"#hit%%PrevHit%%\" class=\"prev-hit\">&lt;&lt;</a>"
            "<mark>");
        converter->SetAfterHit(
            "</mark><a href=\"#hit%%NextHit%%\" class=\"next-hit\">&gt;&gt;</a>");
        converter->SetHeader("<p class=\"hits\"><a href=\"#hit1\">First hit</a> of " +
                             std::to_string(results->DocHitCount()) + "</p>");
        converter->SetOutputFormat(tvxengine::kConvertToHtml);
        converter->SetOutputToString(true);
        converter->SetOutputStringMaxSize(64 * 1024 * 1024);
        if (!converter->Execute()) {
            return errorPage(500, "The document cannot be shown: " + converter->Errors().Item(0));
        }
        Reply reply;
        reply.body = converter->OutputString();
        return reply;
    }
    return errorPage(404, "The search does not find that document: " + name);
}

}  // namespace

// The engine must exist before its characters can be read. The template is read once here, so a
// changed template file takes effect only in a new service.
SearchService::SearchService(ServiceSettings settings)
    : settings_(std::move(settings)), engine_(std::make_unique<tvxengine::Server>()) {
    characters_ = requestCharactersOf(*engine_);
    if (settings_.templateFile.empty() || !readTemplate(settings_.templateFile, page_)) {
        page_ = kDefaultTemplate;
    }
}

// Defined here, where tvxengine::Server is a complete type, which unique_ptr needs in order to
// delete it.
SearchService::~SearchService() = default;

bool SearchService::indexOf(const FormFields& form, SearchIndex& index, Reply& refusal) const {
    const bool xml = form.IsOn("returnXml");
    // A configured folder settles the matter: the form's "index" is ignored and the name stays
    // empty.
    if (!settings_.indexFolder.empty()) {
        index.folder = settings_.indexFolder;
        index.name.clear();
        return true;
    }
    index.name = form.Get("index");
    std::string why;
    // The name is resolved before the disk is searched for an index, so a name that leads outside
    // the root gets 403 whether or not an index is there.
    if (!resolveIndexName(settings_.indexRoot, index.name, index.folder, why)) {
        refusal = xml ? xmlError(403, why) : errorPage(403, why);
        return false;
    }
    if (!holdsIndex(index.folder)) {
        const std::string text = "There is no index named " + index.name;
        refusal = xml ? xmlError(404, text) : errorPage(404, text);
        return false;
    }
    return true;
}

Reply SearchService::answer(const FormFields& form, const std::function<bool()>& stopped) const {
    SearchIndex index;
    Reply refusal;
    // A refusal already has the format the form asked for, so it is returned as it is.
    if (!indexOf(form, index, refusal)) {
        return refusal;
    }
    return answer(form, index, stopped);
}

Reply SearchService::answer(const FormFields& form, const SearchIndex& index,
                            const std::function<bool()>& stopped) const {
    const std::string command = form.Get("cmd", "search");
    const bool xml = form.IsOn("returnXml");
    Query query;
    // "request" wins over "q" whenever the form has it, even with an empty value.
    query.typed = form.Get("request", form.Get("q"));
    const bool whole = form.IsOn("whole");
    query.stemming = !whole && form.IsOn("stemming");
    query.phonic = !whole && form.IsOn("phonic");
    // 0 when off. Switched on without a number it is 1, and a number is held to 1 to 10, so
    // "fuzziness=25" gives 10.
    query.fuzziness =
        !whole && form.IsOn("fuzzy") ? static_cast<int>(form.Number("fuzziness", 1, 1, 10)) : 0;
    // The upper bound is the largest 32-bit int, so the cast loses nothing.
    query.flags = static_cast<int>(form.Number("searchFlags", 0, 0, 0x7fffffff));
    // The same three options can also arrive as bits of "searchFlags", so switching off the
    // separate fields is not enough.
    if (whole) {
        query.flags &=
            ~(tvxengine::kSearchFuzzy | tvxengine::kSearchPhonic | tvxengine::kSearchStemming);
    }
    query.byDate = form.Get("sort") == "date";
    // A function given with the call takes the place of the one in the settings.
    query.stopped = stopped ? stopped : settings_.stopped;
    query.index = index.folder;
    query.mode = wordsModeOf(form, query.typed, characters_);
    if (query.mode != WordsMode::kRequest) {
        query.flags &= ~tvxengine::kSearchRegularExpression;  // the words are words
    }
    std::string formError;
    // An HTML search goes on with the error, so that htmlResults shows it on the form page with
    // the typed words still there to correct. XML clients and "view" get a 400 instead.
    if (!requestFor(query.typed, query.mode, characters_, query.request, formError) &&
        (xml || command != "search")) {
        return xml ? xmlError(400, formError) : errorPage(400, formError);
    }
    if (command == "search") {
        return xml ? xmlResults(query, index.name, form, *engine_)
                   : htmlResults(settings_, page_, query, form, *engine_, characters_, formError);
    }
    if (command == "view") {
        return viewDocument(settings_, query, form, *engine_);
    }
    const std::string text = "Unknown command: " + command;
    return xml ? xmlError(400, text) : errorPage(400, text);
}

// Builds an engine and reads the template for this one form. A caller with many forms to answer
// saves that by keeping a SearchService.
Reply answer(const ServiceSettings& settings, const FormFields& form) {
    return SearchService(settings).answer(form);
}

}  // namespace tvxsearch
