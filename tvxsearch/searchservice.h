// What tvxsearch answers: a search form in, a results page, an XML results document or a
// document with its hits marked out. The same for a CGI run and for the program's own server.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tvxsearch/formfields.h"
#include "tvxsearch/searchwords.h"

namespace tvxengine {
class Server;
}

namespace tvxsearch {

struct ServiceSettings {
    // A collection's search: its one index, the folder of its pages (a page's link is its path
    // under this folder), and the results page template. Empty index: a web search server.
    std::string indexFolder;
    std::string documentsFolder;
    std::string templateFile;
    // A web search server: index names of the "index" field are folders under this root.
    std::string indexRoot;
    // The address of this program, for links back to it ("/cgi-bin/search").
    std::string scriptName;
    // When set, asked between the documents a search finds: true stops the search (the program's
    // own server: the client has gone).
    std::function<bool()> stopped;
};

struct Reply {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    // True for the results of a search that ran to its end without an error: the same form
    // gets the same reply while the index stays as it is. False for a search that was stopped,
    // that may have been cut by its time limit, or that could not read the index, and for
    // every other reply.
    bool repeatable = false;
};

// The index a form's search reads: its folder, and the name the form gave it (empty for a
// collection's one index).
struct SearchIndex {
    std::string folder;
    std::string name;
};

// Results per page of the HTML results, and the most an XML reply lists.
constexpr int kResultsPerPage = 10;
constexpr int kMaxResultsListed = 1000;

// What a search program keeps from one request to the next: its settings, one engine (whose
// options and configuration files are read once) and the results page template, read once
// (a template that cannot be read, or is larger than 256 KB, gives the built-in page).
// answer() may be called from several threads at once.
class SearchService {
public:
    explicit SearchService(ServiceSettings settings);
    ~SearchService();
    SearchService(const SearchService&) = delete;
    SearchService& operator=(const SearchService&) = delete;

    const ServiceSettings& settings() const { return settings_; }

    // The index that the form's search reads: the collection's one index, or the form's
    // "index" under the index root. False, with the reply to send instead (403 for a name
    // outside the root, 404 for a folder that holds no index; XML when the form asks for XML).
    bool indexOf(const FormFields& form, SearchIndex& index, Reply& refusal) const;

    // Answers the form (fields of the query string and of a POST body together):
    //   cmd=search (or no cmd)  a search for the words of "request" (or "q"), read as "match"
    //                           says: all (the words), any, phrase, or request (the engine's
    //                           syntax); without "match", "request" is in the engine's syntax
    //                           and "q" is all the words unless written in that syntax
    //                           (searchwords.h); returnXml=Yes for the XML results document,
    //                           else the HTML page
    //   cmd=view&doc=NAME       the found document NAME converted to HTML with its hits marked
    //                           (the same request and options find it again; a name the search
    //                           does not find is refused, so no other file can be read)
    // Options: stemming, phonic, fuzzy (+ fuzziness 1..10), whole (whole words only: no
    // stemming, phonic or fuzzy), searchFlags (the engine's flag bits, "0x48904" or decimal),
    // sort=date, page (1-based) for the HTML page, start and count for the XML reply.
    // `stopped` (else the settings' own) is asked between the documents a search finds.
    Reply answer(const FormFields& form, const std::function<bool()>& stopped = {}) const;
    // The same, for the index that indexOf gave for this form.
    Reply answer(const FormFields& form, const SearchIndex& index,
                 const std::function<bool()>& stopped) const;

private:
    ServiceSettings settings_;
    std::unique_ptr<tvxengine::Server> engine_;
    RequestCharacters characters_;
    std::string page_;  // the results page template
};

// Answers one form with a SearchService made for it (a CGI run answers one request).
Reply answer(const ServiceSettings& settings, const FormFields& form);

}  // namespace tvxsearch
