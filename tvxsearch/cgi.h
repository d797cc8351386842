// One request through the Common Gateway Interface, and the same for the program's own server.
#pragma once

#include <string>

#include "tvxsearch/collection.h"
#include "tvxsearch/searchservice.h"

namespace tvxsearch {

struct HttpAnswer {
    Reply reply;
};

// The form of `method` ("GET", "POST", "HEAD") on `target` ("/path?query"), with a POST's body
// and its content type: the fields of the query and of a url-encoded body. False, with the
// plain-text reply to send instead: 405 for another method, 400 for a broken form, 413 for a
// body over kMaxFormBytes.
bool readHttpForm(const std::string& method, const std::string& target,
                  const std::string& contentType, const std::string& body, FormFields& form,
                  Reply& refusal);

// Answers `method` on `target` with `service` (the form of readHttpForm); a HEAD gets no body.
HttpAnswer answerHttp(const SearchService& service, const std::string& method,
                      const std::string& target, const std::string& contentType,
                      const std::string& body);

// Reads the request from the CGI environment (REQUEST_METHOD, QUERY_STRING, CONTENT_LENGTH,
// CONTENT_TYPE, SCRIPT_NAME) and standard input, answers it, writes the reply with its
// Status and Content-Type header lines to standard output. A collection whose pages are newer
// than its index is brought up to date first. Returns the exit code (0 once a reply is out).
int runCgi(ProgramSettings settings);

}  // namespace tvxsearch
