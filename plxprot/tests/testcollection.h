// Test support: a collection built in a temporary folder (root/data, root/cgi-bin) and an HTTP
// client on raw sockets, so that request lines reach the server exactly as written.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/tempfolder.h"

namespace plxprot::test {

// root/ with data/ and cgi-bin/ in a fresh temporary folder, removed again at destruction.
class TempCollection {
public:
    TempCollection() : root_("plxprot") {
        std::filesystem::create_directories(data());
        std::filesystem::create_directories(cgiBin());
    }

    std::string root() const { return root_.string(); }
    std::string data() const { return root() + "/data"; }
    std::string cgiBin() const { return root() + "/cgi-bin"; }

    // Writes `content` to `path` below the root, creating folders on the way.
    void write(const std::string& path, const std::string& content, bool executable = false) {
        std::filesystem::path full = root_.write(path, content);
        if (executable) {
            chmod(full.c_str(), 0755);
        }
    }

    void symlink(const std::string& target, const std::string& path) {
        std::filesystem::create_symlink(target, root() + "/" + path);
    }

private:
    testsupport::TempFolder root_;
};

// True while `pid` names a process that has not ended (a zombie counts as ended).
inline bool isRunning(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Waits up to `limit` for `pid` to end; the kernel may take a moment after a kill.
inline bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (isRunning(pid) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !isRunning(pid);
}

// Bytes 0..size-1 of a recognisable pattern, so that any slice can be checked.
inline std::string patternBytes(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    return bytes;
}

struct HttpReply {
    int status = 0;                                   // 0: no answer (connection refused or closed)
    std::multimap<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string header(const std::string& lowerCaseName) const {
        auto found = headers.find(lowerCaseName);
        return found == headers.end() ? std::string() : found->second;
    }
};

// A connected socket to 127.0.0.1:`port`, or -1.
inline int connectTo(int port) {
    int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(sock);
        return -1;
    }
    return sock;
}

inline void sendText(int sock, const std::string& text) {
    size_t sent = 0;
    while (sent < text.size()) {
        ssize_t n = send(sock, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
}

// Everything the server sends until it closes the connection.
inline std::string receiveAll(int sock) {
    std::string raw;
    char buffer[65536];
    ssize_t got;
    while ((got = recv(sock, buffer, sizeof buffer, 0)) > 0) {
        raw.append(buffer, static_cast<size_t>(got));
    }
    return raw;
}

// Reads one reply (status line, header fields, body of Content-Length bytes, chunked, or the
// rest when there is no length) from the front of `raw` and removes it from there. A reply to HEAD
// (`head`) has no body whatever its Content-Length says.
inline HttpReply takeReply(std::string& raw, bool head = false) {
    HttpReply reply;
    size_t end = raw.find("\r\n\r\n");
    if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) {
        return reply;
    }
    reply.status = std::atoi(raw.c_str() + 9);
    size_t line = raw.find("\r\n") + 2;
    while (line < end) {
        size_t next = raw.find("\r\n", line);
        std::string field = raw.substr(line, next - line);
        size_t colon = field.find(':');
        std::string name = field.substr(0, colon);
        for (char& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        size_t value = field.find_first_not_of(' ', colon + 1);
        reply.headers.emplace(name, value == std::string::npos ? "" : field.substr(value));
        line = next + 2;
    }
    if (!head && reply.header("transfer-encoding") == "chunked") {
        // Chunks up to the last, empty one; a body cut short leaves what came.
        size_t position = end + 4;
        while (position < raw.size()) {
            size_t lineEnd = raw.find("\r\n", position);
            if (lineEnd == std::string::npos) {
                break;
            }
            size_t size = std::stoul(raw.substr(position, lineEnd - position), nullptr, 16);
            position = lineEnd + 2;
            if (size == 0) {
                position = raw.find("\r\n", position);  // the trailer ends with an empty line
                position = position == std::string::npos ? raw.size() : position + 2;
                break;
            }
            reply.body += raw.substr(position, size);
            position = std::min(raw.size(), position + size + 2);
        }
        raw.erase(0, position);
        return reply;
    }
    std::string length = reply.header("content-length");
    size_t bodyLength = head ? 0 : length.empty() ? raw.size() - end - 4 : std::stoul(length);
    reply.body = raw.substr(end + 4, bodyLength);
    raw.erase(0, end + 4 + reply.body.size());
    return reply;
}

// Sends `request` as it stands to 127.0.0.1:`port` and reads the reply until the server
// closes the connection (requests are made with "Connection: close").
inline HttpReply httpExchange(int port, const std::string& request) {
    int sock = connectTo(port);
    if (sock < 0) {
        return HttpReply();
    }
    sendText(sock, request);
    std::string raw = receiveAll(sock);
    close(sock);
    return takeReply(raw);
}

// A request with the given secret and Host (each left out when empty), extra header lines
// ("Name: value") and body.
inline std::string makeRequest(const std::string& method, const std::string& target,
                               const std::string& secret, const std::string& host,
                               const std::vector<std::string>& extraHeaders = {},
                               const std::string& body = std::string()) {
    std::string request = method + " " + target + " HTTP/1.1\r\n";
    if (!host.empty()) {
        request += "Host: " + host + "\r\n";
    }
    if (!secret.empty()) {
        request += "X-Plx-Secret: " + secret + "\r\n";
    }
    for (const std::string& header : extraHeaders) {
        request += header + "\r\n";
    }
    if (!body.empty() || method == "POST") {
        request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    }
    request += "Connection: close\r\n\r\n" + body;
    return request;
}

}  // namespace plxprot::test
