#include "plxprot/cgigateway.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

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

bool isOwnOrHeaderName(std::string_view entry) {
    std::string_view name = entry.substr(0, entry.find('='));
    if (name.substr(0, 5) == "HTTP_") {
        return true;
    }
    return std::find(std::begin(kOwnNames), std::end(kOwnNames), name) != std::end(kOwnNames);
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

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
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            // Underscores and other marks would let two different fields share one name.
            return std::string();
        }
    }
    return name;
}

std::vector<std::string> CgiGateway::environmentFor(const httplib::Request& req,
                                                    const std::string& method,
                                                    const RequestPath& path, bool withBody) const {
    std::vector<std::string> environment = inheritedEnvironment_;
    std::string host = req.get_header_value("Host");
    std::string serverName = host.substr(0, host.find(':'));
    std::transform(serverName.begin(), serverName.end(), serverName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
    add("REMOTE_ADDR", req.remote_addr);
    add("VIRTUAL_BASE", settings_.dataFolder);
    if (withBody && req.has_header("Content-Type")) {
        add("CONTENT_TYPE", req.get_header_value("Content-Type"));
    }
    if (withBody) {
        add("CONTENT_LENGTH", std::to_string(req.body.size()));
    }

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

void CgiGateway::run(const httplib::Request& req, const std::string& method,
                     const RequestPath& path, bool withBody, httplib::Response& res,
                     std::string& localRedirect) const {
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
    struct stat info;
    if (stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        access(program.c_str(), X_OK) != 0) {
        setStatusResponse(res, 403);
        return;
    }

    CgiProcess::Result result =
        CgiProcess::run(program, parentFolder(program), environmentFor(req, method, path, withBody),
                        withBody ? std::string_view(req.body) : std::string_view(),
                        settings_.timeLimit, settings_.cancelFd);
    switch (result.outcome) {
        case CgiProcess::Outcome::Finished:
            break;
        case CgiProcess::Outcome::TimedOut:
            setStatusResponse(res, 504);
            return;
        case CgiProcess::Outcome::Cancelled:
            setStatusResponse(res, 503);
            return;
        case CgiProcess::Outcome::StartFailed:
            setStatusResponse(res, 500);
            return;
    }
    std::optional<CgiResponse> response = CgiResponse::parse(std::move(result.output));
    if (!response) {
        setStatusResponse(res, 502);
        return;
    }
    if (response->isLocalRedirect()) {
        localRedirect = response->location();
        return;
    }
    res.status = response->status();
    for (const auto& [name, value] : response->headers()) {
        res.headers.emplace(name, value);
    }
    res.body = std::move(response->body());
}

}  // namespace plxprot
