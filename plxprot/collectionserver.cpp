#include "plxprot/collectionserver.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "plxprot/cgigateway.h"
#include "plxprot/collectionfiles.h"
#include "plxprot/connectionstream.h"
#include "plxprot/plxprot.h"
#include "plxprot/requestlog.h"
#include "plxprot/requestpath.h"
#include "plxprot/requestsecret.h"
#include "plxprot/statusresponse.h"

namespace plxprot {

namespace {

using Clock = std::chrono::steady_clock;

// Local redirects a cgi-bin program may chain before the answer is 502.
constexpr int kMaxLocalRedirects = 5;

// Start of the request the current worker thread is handling, for the request log.
thread_local Clock::time_point tRequestStart{};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// True when the request announces a body; the library reads one only for routed POSTs, so a
// refused request with a body must end its connection.
bool hasBody(const httplib::Request& req) {
    if (req.has_header("Transfer-Encoding")) {
        return true;
    }
    std::string length = req.get_header_value("Content-Length");
    return !length.empty() && length != "0";
}

}  // namespace

// The library's server with its listening socket in reach (for the backlog) and its
// connections served through ConnectionStream. The loop is the library's own keep-alive loop:
// requests on one connection until the client or the last allowed request closes it, the
// connection stays idle too long, or the server stops.
class CollectionServer::Listener : public httplib::Server {
public:
    int listeningSocket() const { return svr_sock_; }

private:
    bool process_and_close_socket(socket_t sock) override {
        bool served = false;
        try {
            ConnectionStream stream(sock, std::chrono::milliseconds(read_timeout_sec_ * 1000 +
                                                                    read_timeout_usec_ / 1000));
            for (size_t left = keep_alive_max_count_;
                 left > 0 &&
                 stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_), svr_sock_);
                 --left) {
                bool connectionClosed = false;
                served = process_request(stream, left == 1, connectionClosed, nullptr);
                served = stream.flush() && served;
                if (!served || connectionClosed) {
                    break;
                }
            }
        } catch (...) {
            served = false;  // nothing may leave a worker thread; the connection just ends
        }
        shutdown(sock, SHUT_RDWR);
        close(sock);
        return served;
    }
};

CollectionServer::CollectionServer(Options options) : options_(std::move(options)) {}

CollectionServer::~CollectionServer() {
    stop();
}

std::string CollectionServer::rootFolderOf(const std::string& dataFolder) {
    std::string folder = dataFolder;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : folder.substr(0, slash);
}

bool CollectionServer::start(std::string& error) {
    if (running_) {
        return true;
    }
    // Programs run in their own folder, so VIRTUAL_BASE and the folders must not be relative.
    if (!options_.dataFolder.empty() && options_.dataFolder[0] != '/') {
        char* current = getcwd(nullptr, 0);
        if (current != nullptr) {
            options_.dataFolder = std::string(current) + "/" + options_.dataFolder;
            std::free(current);
        }
    }
    files_ = std::make_unique<CollectionFiles>(options_.dataFolder, options_.defaultDocuments);
    if (!files_->valid()) {
        error = "the data folder " + options_.dataFolder + " is not a folder";
        return false;
    }
    if (options_.secret.empty()) {
        error = "no request secret";
        return false;
    }
    if (pipe2(cancelPipe_, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }

    listener_ = std::make_unique<Listener>();
    const size_t threads = options_.threadCount == 0 ? 1 : options_.threadCount;
    listener_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    listener_->set_tcp_nodelay(true);
    listener_->set_keep_alive_max_count(1000);
    listener_->set_keep_alive_timeout(5);
    listener_->set_socket_options([](socket_t sock) { fcntl(sock, F_SETFD, FD_CLOEXEC); });
    listener_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return screenRequest(req, res) ? httplib::Server::HandlerResponse::Handled
                                       : httplib::Server::HandlerResponse::Unhandled;
    });
    listener_->Post("[\\s\\S]*", [this](const httplib::Request& req, httplib::Response& res) {
        try {
            runProgram(req, "POST", RequestPath::parse(req.target), res);
        } catch (...) {
            res.headers.clear();
            setStatusResponse(res, 500);
        }
    });
    listener_->set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                        std::exception_ptr) { setStatusResponse(res, 500); });
    listener_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        logRequest(req, res);
    });

    port_ = listener_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) {
        error = "cannot bind 127.0.0.1";
        port_ = 0;
        listener_.reset();
        close(cancelPipe_[0]);
        close(cancelPipe_[1]);
        cancelPipe_[0] = cancelPipe_[1] = -1;
        return false;
    }
    // The library listens with a backlog of 5, which drops connections that a browser or a
    // load test opens at once.
    ::listen(listener_->listeningSocket(), SOMAXCONN);

    CgiGateway::Settings settings;
    settings.cgiFolder = rootFolderOf(options_.dataFolder) + "/cgi-bin";
    settings.dataFolder = options_.dataFolder;
    settings.timeLimit = options_.cgiTimeLimit;
    settings.cancelFd = cancelPipe_[0];
    settings.port = port_;
    gateway_ = std::make_unique<CgiGateway>(std::move(settings));

    thread_ = std::thread([this] {
        try {
            listener_->listen_after_bind();
        } catch (...) {
            // Nothing may leave the thread; the server is simply no longer serving.
        }
    });
    // stop() must not run before the library has begun listening, or it would be missed.
    for (int i = 0; i < 5000 && !listener_->is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running_ = true;
    return true;
}

void CollectionServer::stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    char byte = 1;
    if (write(cancelPipe_[1], &byte, 1) != 1) {
        // The pipe cannot be full with one byte; running programs then end at their limit.
    }
    listener_->stop();
    if (thread_.joinable()) {
        thread_.join();
    }
    listener_.reset();
    gateway_.reset();
    files_.reset();
    close(cancelPipe_[0]);
    close(cancelPipe_[1]);
    cancelPipe_[0] = cancelPipe_[1] = -1;
    port_ = 0;
}

bool CollectionServer::isAuthorized(const httplib::Request& req) const {
    if (req.get_header_value_count(PLX_SECRET_HEADER) != 1 ||
        !secretMatches(req.get_header_value(PLX_SECRET_HEADER), options_.secret)) {
        return false;
    }
    if (req.get_header_value_count("Host") != 1) {
        return false;
    }
    std::string host = req.get_header_value("Host");
    std::string_view name = host;
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        if (host.substr(colon + 1) != std::to_string(port_)) {
            return false;
        }
        name = name.substr(0, colon);
    }
    return equalsIgnoringCase(name, "localhost") || name == "127.0.0.1";
}

bool CollectionServer::screenRequest(const httplib::Request& req, httplib::Response& res) {
    tRequestStart = Clock::now();
    try {
        // The library would apply the Range field and the Accept-Encoding field once more to
        // the answers built here (slicing a 206 again, compressing a part); they are answered
        // here instead. The request object is the library's own, not a constant.
        auto& request = const_cast<httplib::Request&>(req);
        const std::string range = req.get_header_value("Range");
        request.ranges.clear();
        request.headers.erase("Accept-Encoding");

        const bool withBody = hasBody(req);
        auto refuse = [&res, withBody](int status) {
            setStatusResponse(res, status);
            if (withBody) {
                res.set_header("Connection", "close");
            }
            return true;
        };
        if (!isAuthorized(req)) {
            return refuse(403);
        }
        const std::string& method = req.method;
        const bool head = method == "HEAD";
        if (method != "GET" && !head && method != "POST") {
            refuse(405);
            res.set_header("Allow", "GET, HEAD, POST");
            return true;
        }
        RequestPath path = RequestPath::parse(req.target);
        if (path.verdict() != RequestPath::Verdict::Ok) {
            return refuse(path.verdict() == RequestPath::Verdict::Forbidden ? 403 : 400);
        }
        if (!path.segments().empty() && path.segments()[0] == "cgi-bin") {
            if (method == "POST") {
                return false;  // routed to the POST handler once the library has the body
            }
            runProgram(req, method, path, res);
        } else if (method == "POST") {
            refuse(405);
            res.set_header("Allow", "GET, HEAD");
        } else {
            files_->serve(path, range, head, res);
        }
        if (withBody) {
            res.set_header("Connection", "close");
        }
    } catch (...) {
        res.headers.clear();
        setStatusResponse(res, 500);
    }
    return true;
}

void CollectionServer::runProgram(const httplib::Request& req, const std::string& method,
                                  const RequestPath& path, httplib::Response& res) {
    RequestPath current = path;
    std::string currentMethod = method;
    bool withBody = method == "POST";
    for (int hop = 0; hop <= kMaxLocalRedirects; ++hop) {
        std::string redirect;
        gateway_->run(req, currentMethod, current, withBody, res, redirect);
        if (redirect.empty()) {
            return;
        }
        // A local redirect is answered as a GET of the new target, without the body.
        current = RequestPath::parse(redirect);
        if (current.verdict() != RequestPath::Verdict::Ok) {
            setStatusResponse(res, 502);
            return;
        }
        currentMethod = method == "HEAD" ? "HEAD" : "GET";
        withBody = false;
        if (current.segments().empty() || current.segments()[0] != "cgi-bin") {
            files_->serve(current, std::string(), currentMethod == "HEAD", res);
            return;
        }
    }
    setStatusResponse(res, 502);
}

void CollectionServer::logRequest(const httplib::Request& req, const httplib::Response& res) {
    if (!RequestLog::enabled()) {
        return;
    }
    try {
        double milliseconds = 0;
        if (tRequestStart != Clock::time_point{}) {
            milliseconds =
                std::chrono::duration<double, std::milli>(Clock::now() - tRequestStart).count();
        }
        tRequestStart = Clock::time_point{};
        size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
        std::string path = req.target.substr(0, req.target.find('?'));
        char timing[32];
        std::snprintf(timing, sizeof timing, "%.2f", milliseconds);
        RequestLog::write("plxProt: " + req.method + " " + path + " " + std::to_string(res.status) +
                          " " + std::to_string(bytes) + " bytes " + timing + " ms");
    } catch (...) {
        // Logging never fails a request.
    }
}

}  // namespace plxprot
