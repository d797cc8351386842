// Runs the programs of the collection's cgi-bin folder by CGI/1.1 for requests to
// "/cgi-bin/NAME[/PATH_INFO][?QUERY]".
//
// NAME is one path segment naming a file directly in the cgi-bin folder (after symbolic
// links, still inside it) that the user may execute. The program gets the standard
// meta-variables, the request's header fields as HTTP_* (except the secret header and Proxy,
// which programs would take for a proxy setting), VIRTUAL_BASE (the data folder) and the
// server's own environment as it was at start; its output is read as a CGI response.
//
//   "/cgi-bin/search?q=a+b" => runs cgi-bin/search with QUERY_STRING "q=a+b", PATH_INFO ""
//   "/cgi-bin/search/x/y"   => runs cgi-bin/search with PATH_INFO "/x/y"
//   "/cgi-bin/missing"      => 404;  "/cgi-bin/notexecutable" => 403
//   output without a header block => 502; still running at the time limit => 504
//
// The body of the program's answer is not gathered: once its header block is read, the rest
// of its output goes to the client as the program writes it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "plxprot/folderboundary.h"
#include "plxprot/httpmessage.h"
#include "plxprot/requestpath.h"

namespace plxprot {

class CgiGateway {
public:
    struct Settings {
        std::string cgiFolder;   // the root folder's "cgi-bin"; need not exist
        std::string dataFolder;  // handed to programs as VIRTUAL_BASE
        std::chrono::milliseconds timeLimit{30000};
        int cancelFd = -1;  // readable once the server stops; running programs are killed then
        int port = 0;       // SERVER_PORT
    };

    explicit CgiGateway(Settings settings);

    // Runs the program that `path` names (its first segment is "cgi-bin") for a request with
    // `method` ("GET", "HEAD" or "POST") and `req`'s header fields; `req`'s body goes to the
    // program when `withBody` is set. Fills `res`, whose body then streams the program's
    // output (so `req` must outlive `res`), or, when the program answers with a local
    // Location, leaves `res` alone and sets `localRedirect` to that target.
    void run(const HttpRequest& req, const std::string& method, const RequestPath& path,
             bool withBody, HttpResponse& res, std::string& localRedirect) const;

    // The name of the CGI meta-variable for a header field ("User-Agent" => "HTTP_USER_AGENT");
    // empty for a name that cannot become one.
    static std::string metaVariableName(const std::string& fieldName);

private:
    std::vector<std::string> environmentFor(const HttpRequest& req, const std::string& method,
                                            const RequestPath& path, bool withBody) const;

    Settings settings_;
    FolderBoundary boundary_;
    std::vector<std::string> inheritedEnvironment_;
};

}  // namespace plxprot
