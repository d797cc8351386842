/*
 * Turns a failed load of the web engine, known by its error number or by the name on its error
 * page, into a browser status code. NetworkErrorForName gives the number for a name, and
 * BrowserStatusForNetworkError gives the status for a number, first by exact table row and then by
 * range. Stopped or blocked loads have no row in the status table and would come out as download
 * failures, so callers need IsAbortedNavigation to tell them apart. The tables are constant and no
 * state is kept between calls.
 */
#include "plexor/browserstatuscode.h"

#include <span>

namespace {

// Browser status codes (the INET_E_ family).
constexpr uint32_t kInvalidUrl = 0x800C0002;
constexpr uint32_t kCannotConnect = 0x800C0004;
constexpr uint32_t kResourceNotFound = 0x800C0005;
constexpr uint32_t kObjectNotFound = 0x800C0006;
constexpr uint32_t kDataNotAvailable = 0x800C0007;
constexpr uint32_t kDownloadFailure = 0x800C0008;
constexpr uint32_t kConnectionTimeout = 0x800C000B;
constexpr uint32_t kInvalidRequest = 0x800C000C;
constexpr uint32_t kUnknownProtocol = 0x800C000D;
constexpr uint32_t kSecurityProblem = 0x800C000E;
constexpr uint32_t kRedirectFailed = 0x800C0014;

// One row serves both directions: the name leads to the number and the number to the status. The
// rows of kAborted carry status 0, which no function here returns.
struct Mapping {
    int networkError;
    uint32_t status;
    const char* name;  // without the "ERR_" of the web engine's error pages
};

// Chromium's net::Error numbers (net/base/net_error_list.h).
constexpr Mapping kMappings[] = {
    {-6, kObjectNotFound, "FILE_NOT_FOUND"},
    {-7, kConnectionTimeout, "TIMED_OUT"},
    {-10, kObjectNotFound, "ACCESS_DENIED"},
    {-100, kCannotConnect, "CONNECTION_CLOSED"},
    {-101, kCannotConnect, "CONNECTION_RESET"},
    {-102, kCannotConnect, "CONNECTION_REFUSED"},
    {-104, kCannotConnect, "CONNECTION_FAILED"},
    {-105, kResourceNotFound, "NAME_NOT_RESOLVED"},
    {-106, kCannotConnect, "INTERNET_DISCONNECTED"},
    {-109, kCannotConnect, "ADDRESS_UNREACHABLE"},
    {-118, kConnectionTimeout, "CONNECTION_TIMED_OUT"},
    {-137, kResourceNotFound, "NAME_RESOLUTION_FAILED"},
    {-300, kInvalidUrl, "INVALID_URL"},
    {-301, kUnknownProtocol, "DISALLOWED_URL_SCHEME"},
    {-302, kUnknownProtocol, "UNKNOWN_URL_SCHEME"},
    {-310, kRedirectFailed, "TOO_MANY_REDIRECTS"},
    {-311, kRedirectFailed, "UNSAFE_REDIRECT"},
    {-320, kDataNotAvailable, "INVALID_RESPONSE"},
    {-324, kDataNotAvailable, "EMPTY_RESPONSE"},
    {-330, kDataNotAvailable, "CONTENT_DECODING_FAILED"},
};

// Failures that are no failure of the page (IsAbortedNavigation).
constexpr Mapping kAborted[] = {
    {-3, 0, "ABORTED"},
    {-20, 0, "BLOCKED_BY_CLIENT"},
    {-27, 0, "BLOCKED_BY_RESPONSE"},
};

// Further names the error pages show whose numbers the ranges above map.
constexpr Mapping kOtherNames[] = {
    {-312, kInvalidRequest, "UNSAFE_PORT"},
};

// Has no row in kMappings and lies in no range, so it ends as kDownloadFailure.
constexpr int kFailed = -2;
constexpr int kFirstCertificateError = -200;

}  // namespace

int NetworkErrorForName(std::string_view name) {
    constexpr std::string_view prefix = "ERR_";
    // substr stops at the end of a shorter text, so an empty name simply compares unequal and
    // gives kFailed. The comparison is case-sensitive.
    if (name.substr(0, prefix.size()) != prefix)
        return kFailed;
    name.remove_prefix(prefix.size());
    // Spans let tables of different lengths share one loop. kOtherNames is searched only here; its
    // number -312 gets its status from the range check in BrowserStatusForNetworkError.
    for (const std::span<const Mapping> table :
         {std::span<const Mapping>(kMappings), std::span<const Mapping>(kAborted),
          std::span<const Mapping>(kOtherNames)}) {
        for (const Mapping& mapping : table) {
            if (name == mapping.name)
                return mapping.networkError;
        }
    }
    // The exact kind of certificate error is not kept: "ERR_CERT_DATE_INVALID" becomes -200, which
    // the range check turns into kSecurityProblem.
    if (name.substr(0, 5) == "CERT_")
        return kFirstCertificateError;
    return kFailed;
}

bool IsAbortedNavigation(int networkError) {
    for (const Mapping& mapping : kAborted) {
        if (mapping.networkError == networkError)
            return true;
    }
    return false;
}

uint32_t BrowserStatusForNetworkError(int networkError) {
    // Exact rows must come before the ranges: -310 is kRedirectFailed here, but the range below
    // would make it kInvalidRequest.
    for (const Mapping& mapping : kMappings) {
        if (mapping.networkError == networkError)
            return mapping.status;
    }
    // Certificate errors (-200 to -299) are security failures; the other failures of HTTP
    // itself (-300 to -399) make the request invalid.
    if (networkError <= -200 && networkError > -300)
        return kSecurityProblem;
    // For example, -312 has no row above and gives 0x800C000C, while -400 falls through to the
    // download failure.
    if (networkError <= -300 && networkError > -400)
        return kInvalidRequest;
    return kDownloadFailure;
}
