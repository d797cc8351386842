// CHttpReader: fetches one web page by URL with an HTTP GET, over plain HTTP or TLS, following
// redirects itself, and keeps the body with the reply's status, content type, page address and
// date. Failures become an error code and a one-line error text; nothing is thrown.
//
// The base class owns the protocol of GetPage: the URL check, up to 8 redirects (301, 302,
// 303, 307), asking the access callback again and again while it wants a retry after 401, 403
// or 407, the error texts, the time limit and the cancel source, the Last-Modified date and the
// notifications. A derived class performs one transfer (ReadPage) without following redirects.
//
// Error codes and texts (after "<code>: "):
//   401, 403, 407  "Access denied: "       the server refused access, no retry was asked for
//   404            "Not found: "
//   other >= 400   "Could not connect to "  the server reported an error
//   -1001          "Timeout (limit = <n>ms)" the time limit ran out
//   -1004          "Invalid URL "           not "http://" or "https://" (also a redirect target)
//   -1005          "Unable to connect to "  no connection, no reply, a failed TLS check
//   -1             "Could not connect to "  anything unexpected during a transfer
// The page URL (the reply's Content-Location, usually empty) follows, then " " + message + LF
// when there is a message: "-1005: Unable to connect to  Unable to open server\n".
//
// A reader serves one GetPage at a time on the caller's thread and blocks it until done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "halvane/chttpreadercancelsource.h"
#include "halvane/chttpreaderobserver.h"
#include "halvane/chttpreaderoptions.h"
#include "halvane/systemtimerecord.h"

class CHttpReader {
public:
    static constexpr int kTimeLimitError = -1001;
    static constexpr int kInvalidUrlError = -1004;
    static constexpr int kConnectError = -1005;
    static constexpr int kUnknownError = -1;
    // Redirects followed by one GetPage.
    static constexpr int kRedirectAllowance = 8;
    // The body is taken in blocks of at most this many bytes.
    static constexpr size_t kBlockSize = 1024;

    CHttpReader() = default;
    CHttpReader(const CHttpReader&) = delete;
    CHttpReader& operator=(const CHttpReader&) = delete;

    virtual ~CHttpReader() = default;
    // One transfer of `url`, redirects not followed: fills the reply's fields and the body
    // (only a body of announced length, never more than announced). Returns 0, or -1 when the
    // status is above 299 or an error was recorded.
    virtual int ReadPage(const std::string& url) = 0;
    // The implementation's name.
    virtual const char* ReaderName() const = 0;
    // The notifications, passed on to the observer when there is one.
    virtual void OnPageStart(const std::string& url);
    virtual void OnPageDone(const std::string& url, size_t bodySize,
                            const std::string& contentType);
    virtual void OnProgress(const std::string& url, int64_t totalLength, int64_t received);
    virtual void OnIdle();

    // Fetches `url`. Returns 0 on success; -1 on failure or when the transfer was cancelled,
    // with the fields telling why. The body may hold data even then (a server's error page).
    int GetPage(const std::string& url);

    // Records an error (see the table above) and returns -1. `message` may be null.
    int SetError(int code, const char* message);

    // Between body blocks: -1 when the transfer must stop (time limit, cancel source, or
    // stopped before), else 0.
    int CheckAbort();

    // Reads an RFC 1123 date ("Sun, 06 Nov 1994 08:49:37 GMT"): tokens split at blanks, ":",
    // ",", "." and line breaks; day, month name, year, hour, minute, second after the weekday.
    // Accepts day 1-31, year 1980-4000, hour <= 24, minute and second <= 59. False otherwise
    // (the RFC 850 and asctime forms among them), leaving `date` unchanged.
    static bool ParseHttpDate(std::string_view text, SystemTimeRecord& date);

    // True for a URL of 8 characters or more beginning "http://" or "https://" (any case).
    static bool IsHttpUrl(std::string_view url);

    const std::string& ErrorText() const { return errorText_; }
    int32_t ErrorCode() const { return errorCode_; }
    const std::string& Body() const { return body_; }
    // The reply's Content-Location; after success the requested URL when there was none.
    const std::string& PageUrl() const { return pageUrl_; }
    const std::string& ContentType() const { return contentType_; }
    // Last-Modified, or the time of the fetch (UTC) when it is missing or not understood.
    const SystemTimeRecord& PageDate() const { return pageDate_; }
    const std::string& LastModifiedText() const { return lastModifiedText_; }
    // HTTP status of the last reply; 0 before any reply.
    int32_t Status() const { return status_; }
    // The last reply's Location, made absolute against the URL it answered.
    const std::string& RedirectTarget() const { return redirectTarget_; }
    // The URL being fetched: the one asked for, then each redirect target followed.
    const std::string& RequestedUrl() const { return requestedUrl_; }
    bool Cancelled() const { return cancelled_; }

    CHttpReaderOptions& Options() { return options_; }
    const CHttpReaderOptions& Options() const { return options_; }
    // Neither is owned; either may be null.
    void SetObserver(CHttpReaderObserver* observer) { observer_ = observer; }
    void SetCancelSource(CHttpReaderCancelSource* source) { cancelSource_ = source; }

protected:
    // True when the configured credentials may go with a request for `url`: it has the scheme,
    // host and port of the page asked for, or of the page the access callback supplied them
    // for. So a redirect to another server does not receive them.
    bool CredentialsApplyTo(const std::string& url) const;

    // "scheme://host:port", in lower case with the scheme's default port filled in; empty
    // for a text that is not an HTTP URL.
    static std::string UrlOrigin(std::string_view url);

    // Milliseconds of a steady clock, wrapping as a 32-bit tick count does.
    static uint32_t TickCount();

    std::string errorText_;
    int32_t errorCode_ = 0;
    std::string body_;
    std::string pageUrl_;
    std::string contentType_;
    SystemTimeRecord pageDate_;
    std::string lastModifiedText_;
    int32_t status_ = 0;
    std::string redirectTarget_;
    std::string requestedUrl_;
    CHttpReaderOptions options_;
    CHttpReaderObserver* observer_ = nullptr;
    CHttpReaderCancelSource* cancelSource_ = nullptr;
    uint32_t startTime_ = 0;
    bool cancelled_ = false;

private:
    // Resets every field of the outcome for a new GetPage.
    void Reset();

    // Origin the credentials belong to (see CredentialsApplyTo).
    std::string credentialOrigin_;
};
