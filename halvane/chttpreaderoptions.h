// CHttpReaderOptions: the settings of a page reader, set by its owner before GetPage.
//
// Times are milliseconds; 0 leaves the network library's own behaviour (no time-out of ours).
#pragma once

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
    // Longest wait for a connection to be made (TCP and TLS handshake).
    uint32_t connectTimeout = 0;
    // Longest wait for the next byte of the reply, while waiting for it and between blocks.
    uint32_t receiveTimeout = 0;
    // Longest wait for the request to be sent. The request goes out in one write right after
    // connecting, so this time is added to the receive time-out until the reply's first byte.
    uint32_t sendTimeout = 0;
    // Longest time one GetPage may run, checked between body blocks; 0 means no limit.
    uint32_t timeLimit = 0;
    // Sent to the server of the page asked for (and to one the access callback supplied them
    // for), only when the server asks for them.
    CHttpReaderCredentials credentials;
    CHttpAccessCallback accessCallback = nullptr;
    // Handed back to the access callback.
    uintptr_t userData = 0;
    // The User-Agent of every request.
    std::string userAgent = "TolvenixSpider";
};
