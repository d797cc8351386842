// CHttpReaderOptions: the settings of a page reader, set by its owner before GetPage.
//
// Times are milliseconds. A connect or receive time-out of 0 means the system's value:
// kSystemConnectTimeout (60 s) to make a connection, kSystemReceiveTimeout (60 s) without a
// byte of the reply. A reply's body is never held beyond maxBodySize bytes (64 MB unless set):
// a longer one fails the fetch with "Reply larger than <n> bytes".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A user name and password; the access callback may fill them in.
struct CHttpReaderCredentials {
    std::string userName;
    std::string password;
};

// Asked when a server answers 401, 403 or 407: `url` is the page being fetched. It may fill in
// `credentials` and returns non-zero to have the page fetched again, 0 to give up.
using CHttpAccessCallback = int (*)(uintptr_t userData, const std::string& url, int32_t status,
                                    CHttpReaderCredentials* credentials);

struct CHttpReaderOptions {
    static constexpr uint32_t kSystemConnectTimeout = 60000;
    static constexpr uint32_t kSystemReceiveTimeout = 60000;
    static constexpr size_t kDefaultMaxBodySize = size_t{64} << 20;

    // Longest wait for a connection to be made (TCP and TLS handshake); 0: the system's.
    uint32_t connectTimeout = 0;
    // Longest wait for the next byte of the reply, while waiting for it and between blocks;
    // 0: the system's.
    uint32_t receiveTimeout = 0;
    // Longest wait for the request to be sent. The request goes out in one write right after
    // connecting, so this time is added to the receive time-out until the reply's first byte.
    uint32_t sendTimeout = 0;
    // Longest time one GetPage may run, checked between body blocks; 0 means no limit.
    uint32_t timeLimit = 0;
    // Most bytes of a reply's body that are read.
    size_t maxBodySize = kDefaultMaxBodySize;
    // Sent to the server of the page asked for (and to one the access callback supplied them
    // for), only when the server asks for them.
    CHttpReaderCredentials credentials;
    CHttpAccessCallback accessCallback = nullptr;
    // Handed back to the access callback.
    uintptr_t userData = 0;
    // The User-Agent of every request.
    std::string userAgent = "TolvenixSpider";
};
