// What tvxsearch answers: a search form in, a results page, an XML results document or a
// document with its hits marked out. The same for a CGI run and for the program's own server.
#pragma once

#include <functional>
#include <string>

#include "tvxsearch/formfields.h"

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
};

// Results per page of the HTML results, and the most an XML reply lists.
constexpr int kResultsPerPage = 10;
constexpr int kMaxResultsListed = 1000;

// Answers the form (fields of the query string and of a POST body together):
//   cmd=search (or no cmd)  a search for the words of "request" (or "q"), read as "match"
//                           says: all (the words), any, phrase, or request (the engine's
//                           syntax); without "match", "request" is in the engine's syntax and
//                           "q" is all the words unless written in that syntax (searchwords.h);
//                           returnXml=Yes for the XML results document, else the HTML page
//   cmd=view&doc=NAME       the found document NAME converted to HTML with its hits marked
//                           (the same request and options find it again; a name the search
//                           does not find is refused, so no other file can be read)
// Options: stemming, phonic, fuzzy (+ fuzziness 1..10), whole (whole words only: no stemming,
// phonic or fuzzy), searchFlags (the engine's flag bits, "0x48904" or decimal), sort=date,
// page (1-based) for the HTML page, start and count for the XML reply.
Reply answer(const ServiceSettings& settings, const FormFields& form);

}  // namespace tvxsearch
