/*
 * Runs a cgi-bin program for one request and turns its output into the response. The constructor
 * copies the server's environment once; for each request run() resolves the program inside the
 * folder, starts it with that copy plus the variables environmentFor() adds, and reads until the
 * header block is complete. CgiResponse then parses what was read. The outcome is an error status,
 * a local redirect left to the caller, or a response whose stream callback reads the rest from the
 * same process, so the program can outlive the call.
 */
#include "plxprot/cgigateway.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/asciitext.h"
#include "plxprot/cgiprocess.h"
#include "plxprot/cgiresponse.h"
#include "plxprot/plxprot.h"
#include "plxprot/statusresponse.h"

extern char** environ;

namespace plxprot {

namespace {

// Meta-variables this gateway sets; inherited values of these names are dropped.
constexpr std::string_view kOwnNames[] = {
    "AUTH_TYPE",       "CONTENT_LENGTH",  "CONTENT_TYPE", "GATEWAY_INTERFACE", "PATH_INFO",
    "PATH_TRANSLATED", "QUERY_STRING",    "REMOTE_ADDR",  "REMOTE_HOST",       "REMOTE_IDENT",
    "REMOTE_USER",     "REQUEST_METHOD",  "SCRIPT_NAME",  "SERVER_NAME",       "SERVER_PORT",
    "SERVER_PROTOCOL", "SERVER_SOFTWARE", "VIRTUAL_BASE",
};

// `entry` has the form NAME=value. HTTP_* names are dropped as a group, so that a variable of the
// server's cannot pass for a request header field.
bool isOwnOrHeaderName(std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    if (name.substr(0, 5) == "HTTP_") {
        return true;
    }
    return std::find(std::begin(kOwnNames), std::end(kOwnNames), name) != std::end(kOwnNames);
}

using platform::ascii::equalsIgnoringCase;

// The program's header block may be at most this long; a longer one is answered 502.
constexpr size_t kHeaderBlockLimit = 64 * 1024;
// Output is read and passed on in pieces of this size.
constexpr size_t kOutputPiece = 64 * 1024;

// Header fields that do not become HTTP_* variables: the body's own (CONTENT_*), the secret,
// and Proxy, which programs would read as HTTP_PROXY, their proxy setting.
bool isWithheldField(std::string_view name) {
    return equalsIgnoringCase(name, "Content-Type") || equalsIgnoringCase(name, "Content-Length") ||
           equalsIgnoringCase(name, PLX_SECRET_HEADER) || equalsIgnoringCase(name, "Proxy");
}

std::string parentFolder(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

}  // namespace

// `boundary_` takes the folder from `settings_`, not from the parameter, which is moved from by
// then; this relies on `settings_` being declared first in the class.
CgiGateway::CgiGateway(Settings settings)
    : settings_(std::move(settings)), boundary_(settings_.cgiFolder) {
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        if (text.find('=') != std::string_view::npos && !isOwnOrHeaderName(text)) {
            inheritedEnvironment_.emplace_back(text);
        }
    }
}

std::string CgiGateway::metaVariableName(const std::string& fieldName) {
    if (fieldName.empty()) {
        return std::string();
    }
    std::string name = "HTTP_";
    for (char c : fieldName) {
        if (c == '-') {
            name += '_';
        } else if (platform::ascii::isAlnum(c)) {
            name += platform::ascii::toUpper(c);
        } else {
            // Underscores and other marks would let two different fields share one name.
            return std::string();
        }
    }
    return name;
}

// Needs a path of at least two segments, which run() checks before calling.
std::vector<std::string> CgiGateway::environmentFor(const HttpRequest& req,
                                                    const std::string& method,
                                                    const RequestPath& path, bool withBody) const {
    std::vector<std::string> environment = inheritedEnvironment_;
    std::string host = req.header("Host");
    // Drops the port: "Example.org:8080" => "example.org".
    std::string serverName = platform::ascii::toLower(host.substr(0, host.find(':')));
    auto add = [&environment](const std::string& name, const std::string& value) {
        environment.push_back(name + "=" + value);
    };
    add("GATEWAY_INTERFACE", "CGI/1.1");
    add("SERVER_PROTOCOL", req.version.empty() ? "HTTP/1.1" : req.version);
    add("SERVER_SOFTWARE", "plxProt/6.0");
    add("SERVER_NAME", serverName.empty() ? "127.0.0.1" : serverName);
    add("SERVER_PORT", std::to_string(settings_.port));
    add("REQUEST_METHOD", method);
    add("SCRIPT_NAME", "/cgi-bin/" + path.segments()[1]);
    add("PATH_INFO", path.joinedFrom(2));
    add("QUERY_STRING", path.query());
    add("REMOTE_ADDR", req.remoteAddress);
    add("VIRTUAL_BASE", settings_.dataFolder);
    if (withBody && req.hasHeader("Content-Type")) {
        add("CONTENT_TYPE", req.header("Content-Type"));
    }
    if (withBody) {
        // Counted from the body that run() hands to the program, not copied from the request's own
        // field.
        add("CONTENT_LENGTH", std::to_string(req.body.size()));
    }

    // Repeated fields are joined into one variable, whatever their case: "Accept: a" and "accept:
    // b" give "HTTP_ACCEPT=a, b".
    std::map<std::string, std::string> fields;
    for (const auto& [name, value] : req.headers) {
        if (isWithheldField(name)) {
            continue;
        }
        std::string variable = metaVariableName(name);
        if (variable.empty()) {
            continue;
        }
        auto [slot, added] = fields.try_emplace(variable, value);
        if (!added) {
            slot->second += ", " + value;
        }
    }
    for (const auto& [variable, value] : fields) {
        add(variable, value);
    }
    return environment;
}

void CgiGateway::run(const HttpRequest& req, const std::string& method, const RequestPath& path,
                     bool withBody, HttpResponse& res, std::string& localRedirect) const {
    if (path.segments().size() < 2 || !boundary_.valid()) {
        setStatusResponse(res, 404);
        return;
    }
    std::string program;
    switch (boundary_.resolve(boundary_.folder() + "/" + path.segments()[1], program)) {
        case FolderBoundary::Result::Inside:
            break;
        case FolderBoundary::Result::Missing:
            setStatusResponse(res, 404);
            return;
        case FolderBoundary::Result::Outside:
        case FolderBoundary::Result::Denied:
            setStatusResponse(res, 403);
            return;
    }
    // A folder can pass the X_OK test as well, where it means search permission, so the file type
    // is checked too.
    struct stat info;
    if (stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        access(program.c_str(), X_OK) != 0) {
        setStatusResponse(res, 403);
        return;
    }

    int error = 0;
    // Shared, because the stream callback below keeps the process after run() returns. On an early
    // return the last reference goes, and the destructor kills the program's group if its output
    // had not ended.
    std::shared_ptr<CgiProcess> process = CgiProcess::start(
        program, parentFolder(program), environmentFor(req, method, path, withBody),
        withBody ? std::string_view(req.body) : std::string_view(), settings_.timeLimit,
        settings_.cancelFd, error);
    if (!process) {
        setStatusResponse(res, 500);
        return;
    }
    std::string output;
    CgiProcess::ReadResult read = CgiProcess::ReadResult::Data;
    size_t emptyLine = 0;
    for (size_t searched = 0;
         findHeaderBlockEnd(output, searched, emptyLine) == std::string::npos;) {
        // Checked only while the end of the block is not found, so body bytes that arrive in the
        // same piece as that end are not counted against the limit.
        if (output.size() > kHeaderBlockLimit) {
            setStatusResponse(res, 502);
            return;
        }
        // Backs up two bytes, so that an empty line split between reads is still found: with
        // "\n\r" at the end of 100 bytes and "\n" coming next, the search resumes at 98.
        searched = output.size() < 2 ? 0 : output.size() - 2;
        read = process->read(output, kOutputPiece);
        // read() reports a failed read this way too, so 504 covers both.
        if (read == CgiProcess::ReadResult::TimedOut) {
            setStatusResponse(res, 504);
            return;
        }
        if (read == CgiProcess::ReadResult::Cancelled) {
            setStatusResponse(res, 503);
            return;
        }
        // No end was found, but parse() still judges the text and refuses it when no empty line
        // ends the header, which gives 502.
        if (read == CgiProcess::ReadResult::End) {
            break;
        }
    }
    std::optional<CgiResponse> response = CgiResponse::parse(std::move(output));
    if (!response) {
        setStatusResponse(res, 502);
        return;
    }
    if (response->isLocalRedirect()) {
        // The program finishes its work before the target is served, as without a redirect.
        std::string ignored;
        // Returning at once would destroy the process with its output still open, and so kill the
        // program.
        while (process->read(ignored, kOutputPiece) == CgiProcess::ReadResult::Data) {
            ignored.clear();
        }
        localRedirect = response->location();
        return;
    }
    res.status = response->status();
    // Appended one by one, so repeated fields such as Set-Cookie all survive.
    for (const auto& [name, value] : response->headers()) {
        res.headers.emplace_back(name, value);
    }
    // Called once run() has returned. `start` holds the body bytes read along with the header
    // block and must go out before anything read later. A refused write returns with the output
    // unended, so dropping the callback then kills the program.
    res.stream = [process, start = std::move(response->body())](BodySink& sink) {
        if (!start.empty() && !sink.write(start.data(), start.size())) {
            return false;
        }
        std::string piece;
        while (true) {
            piece.clear();
            switch (process->read(piece, kOutputPiece)) {
                case CgiProcess::ReadResult::Data:
                    if (!sink.write(piece.data(), piece.size())) {
                        return false;
                    }
                    break;
                case CgiProcess::ReadResult::End:
                    return true;
                case CgiProcess::ReadResult::TimedOut:
                case CgiProcess::ReadResult::Cancelled:
                    return false;  // the answer is cut short; the connection ends
            }
        }
    };
}

}  // namespace plxprot
