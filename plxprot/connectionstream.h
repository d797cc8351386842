// One client connection as the HTTP library's Stream, buffered in both directions: a whole
// response (header block and body) leaves in one send, and reads come from a buffer filled by
// one recv. The library's own stream polls the socket before every read and twice before
// every write and looks up both socket addresses for every request; at the rates the browser
// and the benchmark ask for, those calls cost more than serving the file.
//
// Time-outs are the socket's SO_RCVTIMEO and SO_SNDTIMEO, which the library sets on every
// connection it accepts. Pending output is sent before any read that must wait for the client
// (so that "100 Continue" reaches it) and by flush() after each response.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

namespace plxprot {

class ConnectionStream : public httplib::Stream {
public:
    // `readTimeout` bounds is_readable(); the socket stays open (the caller closes it).
    ConnectionStream(socket_t sock, std::chrono::milliseconds readTimeout);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return sock_; }

    // Sends everything written so far. False when the connection has failed.
    bool flush();

    // Waits for the first bytes of the next request: true when they are there, false after
    // `idle` without any, or once `listening` is no longer a socket (the server stops).
    bool waitForRequest(std::chrono::milliseconds idle, const std::atomic<socket_t>& listening);

private:
    bool sendAll(const char* data, size_t size);

    socket_t sock_;
    std::chrono::milliseconds readTimeout_;
    bool failed_ = false;
    std::string output_;
    char input_[16384];
    size_t inputStart_ = 0;
    size_t inputEnd_ = 0;
    mutable bool addressesKnown_ = false;
    mutable std::string remoteIp_;
    mutable int remotePort_ = -1;
    mutable std::string localIp_;
    mutable int localPort_ = -1;
};

}  // namespace plxprot
