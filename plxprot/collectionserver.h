// The local collection server: an HTTP/1.1 server on 127.0.0.1 at an ephemeral port that
// answers from a collection's data folder (CollectionFiles) and runs the programs of its root
// folder's cgi-bin folder (CgiGateway).
//
// Every request is checked before anything else: it must carry the per-run secret in the
// PLX_SECRET_HEADER field and a Host of "localhost" or "127.0.0.1", with this server's port or
// none; otherwise 403. Methods other than GET, HEAD and POST get 405, POST is accepted only by
// cgi-bin programs, and a target that could leave its folder gets 403 (see RequestPath).
// Responses are never compressed, since on the loopback interface compression costs more time
// than it saves.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace plxprot {

class CgiGateway;
class CollectionFiles;
class RequestPath;

class CollectionServer {
public:
    struct Options {
        std::string dataFolder;  // the root of the site
        std::vector<std::string> defaultDocuments;
        std::string secret;  // the value every request must carry in PLX_SECRET_HEADER
        std::chrono::milliseconds cgiTimeLimit{30000};
        // Worker threads. A connection keeps its worker while it stays open, so this bounds
        // the connections served at once; more wait for a free worker.
        size_t threadCount = 64;
    };

    explicit CollectionServer(Options options);
    ~CollectionServer();
    CollectionServer(const CollectionServer&) = delete;
    CollectionServer& operator=(const CollectionServer&) = delete;

    // Binds 127.0.0.1 at an ephemeral port and starts serving. Returns false, with a reason in
    // `error`, when the data folder is not a folder or no port can be bound.
    bool start(std::string& error);

    // Stops serving: running cgi-bin programs are killed and the threads joined. Harmless
    // when not started or already stopped.
    void stop();

    // The port being listened on; 0 before start.
    int port() const { return port_; }

    // The collection's root folder, where "cgi-bin" lies: `dataFolder` without its last
    // component ("/c/data" => "/c", "/c/data/" => "/c", "data" => ".", "/data" => "/").
    static std::string rootFolderOf(const std::string& dataFolder);

private:
    class Listener;

    // Runs before the library routes a request; answers everything except a POST to a
    // cgi-bin program. Returns true when `res` is the answer.
    bool screenRequest(const httplib::Request& req, httplib::Response& res);
    bool isAuthorized(const httplib::Request& req) const;
    void runProgram(const httplib::Request& req, const std::string& method, const RequestPath& path,
                    httplib::Response& res);
    void logRequest(const httplib::Request& req, const httplib::Response& res);

    Options options_;
    std::unique_ptr<CollectionFiles> files_;
    std::unique_ptr<CgiGateway> gateway_;
    std::unique_ptr<Listener> listener_;
    std::thread thread_;
    int port_ = 0;
    int cancelPipe_[2] = {-1, -1};
    bool running_ = false;
};

}  // namespace plxprot
