#include "plxprot/collectionserver.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/asciitext.h"
#include "plxprot/cgigateway.h"
#include "plxprot/collectionfiles.h"
#include "plxprot/httpconnection.h"
#include "plxprot/httpmessage.h"
#include "plxprot/plxprot.h"
#include "plxprot/requesthead.h"
#include "plxprot/requestlog.h"
#include "plxprot/requestpath.h"
#include "plxprot/requestsecret.h"
#include "plxprot/responsewriter.h"
#include "plxprot/statusresponse.h"

namespace plxprot {

namespace {

using Clock = std::chrono::steady_clock;
using platform::ascii::equalsIgnoringCase;

// Local redirects a cgi-bin program may chain before the answer is 502.
constexpr int kMaxLocalRedirects = 5;
// Requests served on one connection before it is closed.
constexpr int kMaxRequestsPerConnection = 1000;
// How long an open connection may wait for its next request.
constexpr std::chrono::milliseconds kKeepAliveTime{5000};
// How long one receive or send may wait for the client.
constexpr int kSocketTimeoutSeconds = 5;
// Connections accepted but not yet taken by a worker; more are closed at once.
constexpr size_t kMaxWaitingConnections = 1024;

void setSocketTimeouts(int fd) {
    timeval timeout{kSocketTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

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
    listeningFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listeningFd_ < 0 ||
        bind(listeningFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listeningFd_, SOMAXCONN) != 0 ||
        getsockname(listeningFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        pipe2(cancelPipe_, O_CLOEXEC) != 0) {
        error = "cannot bind 127.0.0.1";
        if (listeningFd_ >= 0) {
            close(listeningFd_);
        }
        listeningFd_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);

    CgiGateway::Settings settings;
    settings.cgiFolder = rootFolderOf(options_.dataFolder) + "/cgi-bin";
    settings.dataFolder = options_.dataFolder;
    settings.timeLimit = options_.cgiTimeLimit;
    settings.cancelFd = cancelPipe_[0];
    settings.port = port_;
    gateway_ = std::make_unique<CgiGateway>(std::move(settings));

    stopping_ = false;
    const size_t threads = options_.threadCount == 0 ? 1 : options_.threadCount;
    for (size_t i = 0; i < threads; ++i) {
        workers_.emplace_back([this] { serveConnections(); });
    }
    acceptThread_ = std::thread([this] { acceptConnections(); });
    running_ = true;
    return true;
}

void CollectionServer::stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
    }
    queueReady_.notify_all();
    char byte = 1;
    if (write(cancelPipe_[1], &byte, 1) != 1) {
        // The pipe cannot be full with one byte; running programs then end at their limit.
    }
    acceptThread_.join();
    for (std::thread& worker : workers_) {
        worker.join();
    }
    workers_.clear();
    for (int fd : waiting_) {
        close(fd);
    }
    waiting_.clear();
    close(listeningFd_);
    listeningFd_ = -1;
    gateway_.reset();
    files_.reset();
    close(cancelPipe_[0]);
    close(cancelPipe_[1]);
    cancelPipe_[0] = cancelPipe_[1] = -1;
    port_ = 0;
}

void CollectionServer::acceptConnections() {
    while (true) {
        pollfd entries[2] = {{listeningFd_, POLLIN, 0}, {cancelPipe_[0], POLLIN, 0}};
        if (poll(entries, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        if (entries[1].revents != 0) {
            return;  // the server stops
        }
        if (entries[0].revents == 0) {
            continue;
        }
        int fd = accept4(listeningFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) {
                poll(nullptr, 0, 10);  // out of descriptors: let the workers close some
            }
            continue;
        }
        setSocketTimeouts(fd);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            if (waiting_.size() < kMaxWaitingConnections) {
                waiting_.push_back(fd);
                fd = -1;
            }
        }
        if (fd >= 0) {
            close(fd);
        } else {
            queueReady_.notify_one();
        }
    }
}

void CollectionServer::serveConnections() {
    HttpConnection::blockBrokenPipeSignal();  // files are sent with sendfile
    while (true) {
        int fd;
        {
            std::unique_lock<std::mutex> lock(queueMutex_);
            queueReady_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (stopping_) {
                return;
            }
            fd = waiting_.front();
            waiting_.pop_front();
        }
        try {
            serveConnection(fd);
        } catch (...) {
            // Nothing may leave a worker thread; the connection has ended with its object.
        }
    }
}

void CollectionServer::serveConnection(int fd) {
    HttpConnection connection(fd);
    const HttpConnection::Limits limits;
    for (int left = kMaxRequestsPerConnection;
         left > 0 && connection.waitForRequest(kKeepAliveTime, stopping_); --left) {
        const Clock::time_point start = Clock::now();
        std::string head;
        HttpConnection::HeadResult read = connection.readHead(head, limits);
        if (read == HttpConnection::HeadResult::Closed) {
            return;
        }
        HttpRequest req;
        HttpResponse res;
        ResponseFraming framing;
        framing.closeAfter = true;
        bool keepOpen = false;
        if (read == HttpConnection::HeadResult::RequestLineTooLong) {
            setStatusResponse(res, 414);
        } else if (read == HttpConnection::HeadResult::HeadTooLarge) {
            setStatusResponse(res, 431);
        } else if (int status = parseRequestHead(head, req)) {
            setStatusResponse(res, status);
        } else {
            req.remoteAddress = connection.remoteAddress();
            try {
                keepOpen = answer(connection, req, res);
            } catch (...) {
                res = HttpResponse();
                setStatusResponse(res, 500);
                keepOpen = false;
            }
            framing.headOnly = req.method == "HEAD";
            framing.chunkedAllowed = req.version == "HTTP/1.1";
            framing.closeAfter = !keepOpen || left == 1 || wantsClose(req) || stopping_.load();
        }
        head.clear();
        // Before the answer goes out, so that whoever gets it can already know its status.
        if (!req.target.empty()) {
            RequestLog::reportStatus(req.target, res.status);
        }
        uint64_t bytes = 0;
        const bool sent = sendResponse(connection, res, framing, bytes);
        logRequest(req, res.status, bytes, start);
        if (sent && !keepOpen) {
            connection.closeAfterRefusal();
        }
        if (!sent || framing.closeAfter) {
            return;
        }
    }
}

bool CollectionServer::answer(HttpConnection& connection, HttpRequest& req, HttpResponse& res) {
    if (!isAuthorized(req)) {
        setStatusResponse(res, 403);
        return false;
    }
    const BodyFraming body = bodyFramingOf(req);
    if (body.error != 0) {
        setStatusResponse(res, body.error);
        return false;
    }
    const bool withBody = body.kind != BodyFraming::Kind::None;
    const std::string& method = req.method;
    const bool head = method == "HEAD";
    if (method != "GET" && !head && method != "POST") {
        setStatusResponse(res, 405);
        res.setHeader("Allow", "GET, HEAD, POST");
        return false;
    }
    RequestPath path = RequestPath::parse(req.target);
    if (path.verdict() != RequestPath::Verdict::Ok) {
        setStatusResponse(res, path.verdict() == RequestPath::Verdict::Forbidden ? 403 : 400);
        return false;
    }
    const bool program = !path.segments().empty() && path.segments()[0] == "cgi-bin";
    if (method == "POST" && !program) {
        setStatusResponse(res, 405);
        res.setHeader("Allow", "GET, HEAD");
        return false;
    }
    if (method == "POST" && withBody) {
        if (body.kind == BodyFraming::Kind::Length && body.length > options_.maxBodySize) {
            setStatusResponse(res, 413);
            return false;
        }
        if (equalsIgnoringCase(req.header("Expect"), "100-continue") &&
            !connection.write("HTTP/1.1 100 Continue\r\n\r\n")) {
            return false;
        }
        HttpConnection::BodyResult read =
            body.kind == BodyFraming::Kind::Length
                ? connection.readBody(body.length, req.body)
                : connection.readChunkedBody(options_.maxBodySize, req.body);
        switch (read) {
            case HttpConnection::BodyResult::Ok:
                break;
            case HttpConnection::BodyResult::TooLarge:
                setStatusResponse(res, 413);
                return false;
            case HttpConnection::BodyResult::Malformed:
                setStatusResponse(res, 400);
                return false;
            case HttpConnection::BodyResult::Failed:
                throw std::runtime_error("the body did not arrive");
        }
    }
    if (program) {
        runProgram(req, method, path, res);
    } else {
        files_->serve(path, req.header("Range"), res);
    }
    // A body that was not read would be taken for the next request.
    return method == "POST" || !withBody;
}

bool CollectionServer::isAuthorized(const HttpRequest& req) const {
    if (req.headerCount(PLX_SECRET_HEADER) != 1 ||
        !secretMatches(req.header(PLX_SECRET_HEADER), options_.secret)) {
        return false;
    }
    if (req.headerCount("Host") != 1) {
        return false;
    }
    std::string host = req.header("Host");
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

void CollectionServer::runProgram(const HttpRequest& req, const std::string& method,
                                  const RequestPath& path, HttpResponse& res) {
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
            files_->serve(current, std::string(), res);
            return;
        }
    }
    setStatusResponse(res, 502);
}

void CollectionServer::logRequest(const HttpRequest& req, int status, uint64_t bytes,
                                  Clock::time_point start) {
    if (!RequestLog::enabled()) {
        return;
    }
    try {
        const double milliseconds =
            std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::string path = req.target.substr(0, req.target.find('?'));
        char timing[32];
        std::snprintf(timing, sizeof timing, "%.2f", milliseconds);
        RequestLog::write("plxProt: " + (req.method.empty() ? std::string("-") : req.method) + " " +
                          path + " " + std::to_string(status) + " " + std::to_string(bytes) +
                          " bytes " + timing + " ms");
    } catch (...) {
        // Logging never fails a request.
    }
}

}  // namespace plxprot
