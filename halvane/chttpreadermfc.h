// CHttpReaderMFC: the page reader's one implementation, on libcurl (the name stays that of
// the reader built on the system's Internet classes, whose role it takes).
//
// Every ReadPage makes a new connection and closes it when the transfer ends; no connection and
// no name lookup is kept between transfers (libcurl's handles are, reset to their defaults).
// libcurl never follows a redirect itself and fetches only "http" and "https" URLs. The scheme
// decides TLS ("https", default port 443); TLS certificates and host names are always verified
// against the system's certificate authorities, plus those of the PEM file named by the environment
// variable TOLVENIX_HTTP_CA_FILE when it is set (tests use it for their own authority). Credentials
// are offered only when the server asks for them.
//
// A body is read to its end: never more than the reply announces, and to the end of the
// connection (or the last chunk) when it announces no length. A connection the server closes
// before the announced length fails the fetch with -1 and libcurl's text, keeping the part
// received; so does a body longer than the options' maxBodySize. A URL whose server part
// libcurl cannot parse fails with "Unable to open server", one whose path or query it cannot
// parse (a blank in it, for instance) with "Unable to open file"; no connection, no reply, a
// failed TLS check or a time-out (the options' or the system's) give -1005 without a message.
#pragma once

#include <memory>
#include <string>

#include "halvane/chttpreader.h"

class CHttpReaderMFC : public CHttpReader {
public:
    // The environment variable naming extra certificate authorities (a PEM file).
    static constexpr const char* kExtraCaVariable = "TOLVENIX_HTTP_CA_FILE";

    CHttpReaderMFC();
    ~CHttpReaderMFC() override;

    // A new reader, or null when memory runs out.
    static std::unique_ptr<CHttpReader> Create();

    int ReadPage(const std::string& url) override;
    const char* ReaderName() const override { return "CHttpReaderMFC"; }

private:
    struct Handles;
    struct Transfer;

    // ReadPage's work; may throw, which ReadPage turns into error -1.
    int Perform(const std::string& url);
    // Called by libcurl's callbacks.
    void OnHeaderLine(Transfer& transfer, std::string_view line);
    bool OnBodyData(Transfer& transfer, const char* data, size_t size);

    static size_t HeaderCallback(char* data, size_t size, size_t count, void* transfer);
    static size_t WriteCallback(char* data, size_t size, size_t count, void* transfer);
    static int PrereqCallback(void* transfer, char* primaryIp, char* localIp, int primaryPort,
                              int localPort);

    std::unique_ptr<Handles> handles_;
};
