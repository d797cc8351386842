// A real HTTP or HTTPS server on 127.0.0.1 for the tests, on cpp-httplib (a test program that
// includes this links the cpp-httplib package and OpenSSL): routes are added to
// server() before start(); the server runs on a thread of its own until the object goes.
#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

class LocalHttpServer {
public:
    // A plain HTTP server.
    LocalHttpServer() : server_(std::make_unique<httplib::Server>()) {}
    // An HTTPS server with the PEM certificate chain and key of these files.
    LocalHttpServer(const std::string& certificateFile, const std::string& keyFile)
        : server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())),
          secure_(true) {}
    ~LocalHttpServer() { stop(); }
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    httplib::Server& server() { return *server_; }

    // Listens on `port` of 127.0.0.1 (0: a free port of the system's choice). False when the
    // port cannot be bound.
    bool start(int port = 0) {
        if (port == 0)
            port_ = server_->bind_to_any_port("127.0.0.1");
        else if (server_->bind_to_port("127.0.0.1", port))
            port_ = port;
        if (port_ <= 0)
            return false;
        // The socket listens already, so requests queue until the thread serves them.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        return true;
    }

    void stop() {
        if (thread_.joinable()) {
            // stop() only ends a loop that has begun; one that has not would run on.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!server_->is_running() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            server_->stop();
            thread_.join();
        }
    }

    int port() const { return port_; }

    // "http://127.0.0.1:<port><path>" (https for a TLS server).
    std::string url(const std::string& path) const {
        return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    bool secure_ = false;
    int port_ = 0;
    std::thread thread_;
};
