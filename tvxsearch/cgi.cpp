/*
 * Turns one HTTP request into a reply, either from arguments a caller passes or from the CGI
 * environment and standard input. readHttpForm gathers the query string's fields and then those of
 * a url-encoded body into one form, answerHttp hands that form to the search service, and runCgi
 * reads the process's input, calls answerHttp and prints the result. A refusal is a Reply like an
 * answer, so the printing at the end serves both.
 */
#include "tvxsearch/cgi.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tvxsearch {

namespace {

// An unset variable reads as empty; a std::string must not be made from the null that getenv
// returns for it.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

const char* reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        default:
            return "Internal Server Error";
    }
}

Reply plainError(int status, const std::string& text) {
    Reply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = text + "\n";
    return reply;
}

}  // namespace

bool readHttpForm(const std::string& method, const std::string& target,
                  const std::string& contentType, const std::string& body, FormFields& form,
                  Reply& refusal) {
    if (method != "GET" && method != "POST" && method != "HEAD") {
        refusal = plainError(405, "tvxsearch answers GET and POST");
        return false;
    }
    std::string error;
    const size_t question = target.find('?');
    // The query is parsed before the body and the first value of a name stays, so "?q=a" with a
    // body of "q=b" searches for a.
    if (question != std::string::npos && !form.Parse(target.substr(question + 1), error)) {
        refusal = plainError(400, error);
        return false;
    }
    // A prefix test, so "; charset=utf-8" may follow the type. A POST body of another type is
    // ignored, not refused.
    if (method == "POST" && contentType.rfind("application/x-www-form-urlencoded", 0) == 0 &&
        !form.Parse(body, error)) {
        // 413 is for a body over the bound by itself. A broken escape, too many fields, or a query
        // and body that pass the bound only together give 400.
        refusal = plainError(body.size() > kMaxFormBytes ? 413 : 400, error);
        return false;
    }
    return true;
}

HttpAnswer answerHttp(const SearchService& service, const std::string& method,
                      const std::string& target, const std::string& contentType,
                      const std::string& body) {
    HttpAnswer result;
    FormFields form;
    if (!readHttpForm(method, target, contentType, body, form, result.reply)) {
        return result;
    }
    result.reply = service.answer(form);
    // The search still runs for a HEAD, so its status and content type are those of the GET.
    if (method == "HEAD") {
        result.reply.body.clear();
    }
    return result;
}

int runCgi(ProgramSettings settings) {
    const std::string method = env("REQUEST_METHOD");
    settings.service.scriptName = env("SCRIPT_NAME");
    std::string body;
    HttpAnswer result;
    // A missing or non-numeric length reads as 0, and then no body is read.
    const long long length = std::atoll(env("CONTENT_LENGTH").c_str());
    if (length < 0 || static_cast<unsigned long long>(length) > kMaxFormBytes) {
        result.reply = plainError(413, "The search form is larger than 64 KB");
    } else {
        // The length was checked first, so this allocates at most kMaxFormBytes. The second resize
        // cuts the text to the bytes that really arrived.
        body.resize(static_cast<size_t>(length));
        body.resize(std::fread(body.data(), 1, body.size(), stdin));
        const ServiceSettings& service = settings.service;
        if (!service.indexFolder.empty() && !service.documentsFolder.empty() &&
            indexIsStale(service.indexFolder, service.documentsFolder)) {
            // Another search may be building at the same time; then this one reads the index
            // as it is.
            buildCollectionIndex(service.indexFolder, service.documentsFolder, settings.include,
                                 settings.exclude);
        }
        const std::string query = env("QUERY_STRING");
        // CGI gives the query without its "?", which readHttpForm looks for, so it is put back.
        result = answerHttp(SearchService(service), method, query.empty() ? "" : "?" + query,
                            env("CONTENT_TYPE"), body);
    }
    std::cout << "Status: " << result.reply.status << " " << reasonOf(result.reply.status)
              << "\r\nContent-Type: " << result.reply.contentType << "\r\n\r\n"
              << result.reply.body;
    std::cout.flush();
    return 0;
}

}  // namespace tvxsearch
