/*
 * Builds small HTML answers that consist of nothing but a status: the numeric code is turned into
 * its phrase, the two together become both title and heading of the page, and a redirect is the
 * 301 page with a Location field added.
 */
#include "plxprot/statusresponse.h"

namespace plxprot {

// Returns string literals, so the pointer stays valid for the whole run and is never null, which
// the string concatenation in setStatusResponse relies on.
const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 202:
            return "Accepted";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 409:
            return "Conflict";
        case 410:
            return "Gone";
        case 413:
            return "Content Too Large";
        case 414:
            return "URI Too Long";
        case 416:
            return "Range Not Satisfiable";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        case 505:
            return "HTTP Version Not Supported";
        default:
            // A code without a case still gets a usable text: 418 gives the title "418 Error".
            return "Error";
    }
}

void setStatusResponse(HttpResponse& res, int status) {
    // Holds only digits and fixed phrases, so it goes into the HTML without escaping; 404 gives
    // "404 Not Found".
    std::string title = std::to_string(status) + " " + reasonPhrase(status);
    res.status = status;
    // Replaces whatever body, stream or file `res` held before.
    res.setContent("<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body><h1>" +
                       title + "</h1></body></html>\n",
                   "text/html");
}

// `location` goes into the header field as given and does not appear in the page.
void setRedirectResponse(HttpResponse& res, const std::string& location) {
    setStatusResponse(res, 301);
    res.setHeader("Location", location);
}

}  // namespace plxprot
