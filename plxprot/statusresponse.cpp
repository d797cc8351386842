/*
 * Turns a bare status number into a complete small answer. A redirect is built on the status page,
 * which takes its wording from the phrase table, so the status, the page title and the heading
 * agree.
 */
#include "plxprot/statusresponse.h"

namespace plxprot {

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 416:
            return "Range Not Satisfiable";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        // A status not listed still gets a usable page: 404 gives "404 Not Found", 418 gives "418
        // Error".
        default:
            return "Error";
    }
}

void setStatusResponse(httplib::Response& res, int status) {
    // Goes into the markup unescaped, which works because it holds only digits and a fixed phrase.
    std::string title = std::to_string(status) + " " + reasonPhrase(status);
    res.status = status;
    res.set_content("<!DOCTYPE html>\n<html><head><title>" + title + "</title></head><body><h1>" +
                        title + "</h1></body></html>\n",
                    "text/html");
}

void setRedirectResponse(httplib::Response& res, const std::string& location) {
    // Gives the redirect a readable body for clients that do not follow the Location field.
    setStatusResponse(res, 301);
    res.set_header("Location", location);
}

}  // namespace plxprot
