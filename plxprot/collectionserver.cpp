#include "plxprot/collectionserver.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/asciitext.h"
#include "platform/scopedfd.h"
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
// Connections open beyond those the workers serve; more are closed at once.
constexpr size_t kMaxWaitingConnections = 1024;

}  // namespace

// A connection and the request it is in, kept while the request passes from a poller to a
// worker.
struct CollectionServer::Client : PooledConnection {
    using PooledConnection::PooledConnection;

    enum class Stage {
        Head,     // the next request's head is to be read
        Answer,   // the head is read (or refused): the answer is to be made and sent
        Respond,  // the answer is made: it is to be sent
        Send,     // the answer is on its way; the rest waits for the client
        Drain,    // a refusal is sent: the connection ends once the client's rest is read
    };
    Stage stage = Stage::Head;
    bool headBegun = false;  // bytes of the next head came (perhaps only empty lines)
    int requestsLeft = kMaxRequestsPerConnection;
    Clock::time_point start;
    std::string head;
    int headStatus = 0;  // the status that refuses the head as it came, or 0
    HttpRequest req;
    HttpResponse res;
    ResponseFraming framing;
    bool keepOpen = false;
    uint64_t bytes = 0;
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
    portText_ = std::to_string(port_);

    CgiGateway::Settings settings;
    settings.cgiFolder = rootFolderOf(options_.dataFolder) + "/cgi-bin";
    settings.dataFolder = options_.dataFolder;
    settings.timeLimit = options_.cgiTimeLimit;
    settings.cancelFd = cancelPipe_[0];
    settings.port = port_;
    gateway_ = std::make_unique<CgiGateway>(std::move(settings));

    ConnectionPool::Settings pool;
    pool.workers = options_.threadCount == 0 ? 1 : options_.threadCount;
    pool.idleTime = kKeepAliveTime;
    pool.maxOpen = kMaxWaitingConnections + pool.workers;
    pool.cancelFd = cancelPipe_[0];
    pool_ = std::make_unique<ConnectionPool>(
        pool, [](int fd) { return std::make_unique<Client>(fd); },
        [this](PooledConnection& client, bool mayWait) {
            return serve(static_cast<Client&>(client), mayWait);
        });
    if (!pool_->start(listeningFd_, error)) {
        pool_.reset();
        gateway_.reset();
        close(listeningFd_);
        listeningFd_ = -1;
        close(cancelPipe_[0]);
        close(cancelPipe_[1]);
        cancelPipe_[0] = cancelPipe_[1] = -1;
        port_ = 0;
        return false;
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
    pool_->stop();
    pool_.reset();
    close(listeningFd_);
    listeningFd_ = -1;
    gateway_.reset();
    files_.reset();
    close(cancelPipe_[0]);
    close(cancelPipe_[1]);
    cancelPipe_[0] = cancelPipe_[1] = -1;
    port_ = 0;
}

ConnectionPool::Next CollectionServer::serve(Client& client, bool mayWait) {
    using Next = ConnectionPool::Next;
    HttpConnection& connection = client.connection;
    connection.setWaiting(mayWait);
    bool received = false;
    while (true) {
        bool sent = false;
        switch (client.stage) {
            case Client::Stage::Head: {
                if (!connection.hasInput() && !client.headBegun) {
                    // A worker gives the connection back to wait; a poller reads what woke it,
                    // once.
                    if (mayWait || received) {
                        return Next::WaitForRequest;
                    }
                    received = true;
                    if (!connection.receiveAvailable()) {
                        return connection.wouldBlock() ? Next::WaitForRequest : Next::Close;
                    }
                }
                if (!mayWait && !connection.headIsBuffered()) {
                    // The head comes in pieces, or only empty lines came so far: a worker reads
                    // the rest within the time for a head.
                    client.headBegun = true;
                    return Next::ContinueInWorker;
                }
                client.headBegun = false;
                client.start = Clock::now();
                const HttpConnection::HeadResult read =
                    connection.readHead(client.head, HttpConnection::Limits());
                if (read == HttpConnection::HeadResult::Closed) {
                    return Next::Close;
                }
                client.req = HttpRequest();
                client.res = HttpResponse();
                client.framing = ResponseFraming();
                client.framing.closeAfter = true;
                client.keepOpen = false;
                if (read == HttpConnection::HeadResult::RequestLineTooLong) {
                    client.headStatus = 414;
                } else if (read == HttpConnection::HeadResult::HeadTooLarge) {
                    client.headStatus = 431;
                } else {
                    client.headStatus = parseRequestHead(client.head, client.req);
                }
                client.head.clear();
                client.stage = Client::Stage::Answer;
                [[fallthrough]];
            }
            case Client::Stage::Answer: {
                if (client.headStatus != 0) {
                    setStatusResponse(client.res, client.headStatus);
                } else {
                    client.req.remoteAddress = connection.remoteAddress();
                    Outcome outcome;
                    try {
                        outcome = answer(connection, client.req, client.res, mayWait);
                    } catch (...) {
                        client.res = HttpResponse();
                        setStatusResponse(client.res, 500);
                        outcome = Outcome::Close;
                    }
                    if (outcome == Outcome::NeedsWaiting) {
                        return Next::ContinueInWorker;
                    }
                    client.keepOpen = outcome == Outcome::KeepOpen;
                    client.framing.headOnly = client.req.method == "HEAD";
                    client.framing.chunkedAllowed = client.req.version == "HTTP/1.1";
                    client.framing.closeAfter = !client.keepOpen || client.requestsLeft == 1 ||
                                                wantsClose(client.req) || pool_->stopping();
                }
                client.stage = Client::Stage::Respond;
                // A file that is not in memory is read on a worker, so that a slow disk does not
                // hold up the other connections.
                if (!mayWait && client.res.file && !client.framing.headOnly &&
                    !CollectionFiles::readsAtOnce(client.res.file->get(), client.res.fileOffset)) {
                    return Next::ContinueInWorker;
                }
                [[fallthrough]];
            }
            case Client::Stage::Respond: {
                // Before the answer goes out, so that whoever gets it can already know its
                // status.
                if (!client.req.target.empty()) {
                    RequestLog::reportStatus(client.req.target, client.res.status);
                }
                sent = sendResponse(connection, client.res, client.framing, client.bytes);
                if (!sent && connection.wouldBlock()) {
                    client.stage = Client::Stage::Send;
                    return Next::WaitToSend;
                }
                break;
            }
            case Client::Stage::Send:
                // The client can take more of the answer. A request that came meanwhile is
                // seen once the connection waits for requests again.
                received = true;
                sent = connection.flush();
                if (!sent && connection.wouldBlock()) {
                    return Next::WaitToSend;
                }
                break;
            case Client::Stage::Drain:
                connection.closeAfterRefusal();
                return Next::Close;
        }
        // The answer has gone out, or the connection failed on the way.
        if (client.res.file && !client.framing.headOnly) {
            client.bytes = connection.fileBytesSent();
        }
        logRequest(client.req, client.res.status, client.bytes, client.start);
        client.res = HttpResponse();  // closes a file sent
        if (sent && !client.keepOpen) {
            client.stage = Client::Stage::Drain;
            if (!mayWait) {
                return Next::ContinueInWorker;
            }
            connection.closeAfterRefusal();
            return Next::Close;
        }
        if (!sent || client.framing.closeAfter) {
            return Next::Close;
        }
        --client.requestsLeft;
        client.stage = Client::Stage::Head;
    }
}

CollectionServer::Outcome CollectionServer::answer(HttpConnection& connection, HttpRequest& req,
                                                   HttpResponse& res, bool mayWait) {
    if (!isAuthorized(req)) {
        setStatusResponse(res, 403);
        return Outcome::Close;
    }
    const BodyFraming body = bodyFramingOf(req);
    if (body.error != 0) {
        setStatusResponse(res, body.error);
        return Outcome::Close;
    }
    const bool withBody = body.kind != BodyFraming::Kind::None;
    const std::string& method = req.method;
    const bool head = method == "HEAD";
    if (method != "GET" && !head && method != "POST") {
        setStatusResponse(res, 405);
        res.setHeader("Allow", "GET, HEAD, POST");
        return Outcome::Close;
    }
    RequestPath path = RequestPath::parse(req.target);
    if (path.verdict() != RequestPath::Verdict::Ok) {
        setStatusResponse(res, path.verdict() == RequestPath::Verdict::Forbidden ? 403 : 400);
        return Outcome::Close;
    }
    const bool program = !path.segments().empty() && path.segments()[0] == "cgi-bin";
    if (!mayWait && (program || method == "POST")) {
        return Outcome::NeedsWaiting;  // a body to read or a program to run
    }
    if (method == "POST" && !program) {
        setStatusResponse(res, 405);
        res.setHeader("Allow", "GET, HEAD");
        return Outcome::Close;
    }
    if (method == "POST" && withBody) {
        if (body.kind == BodyFraming::Kind::Length && body.length > options_.maxBodySize) {
            setStatusResponse(res, 413);
            return Outcome::Close;
        }
        if (equalsIgnoringCase(req.header("Expect"), "100-continue") &&
            !connection.write("HTTP/1.1 100 Continue\r\n\r\n")) {
            return Outcome::Close;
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
                return Outcome::Close;
            case HttpConnection::BodyResult::Malformed:
                setStatusResponse(res, 400);
                return Outcome::Close;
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
    return method == "POST" || !withBody ? Outcome::KeepOpen : Outcome::Close;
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
        if (name.substr(colon + 1) != portText_) {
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
