/*
 * Drives the fetch of one page around a transfer that a derived class supplies. GetPage clears the
 * last outcome, checks the URL, then calls ReadPage in a loop, going round again for a redirect or
 * for new credentials, and finally settles the date and page address. ReadPage and the loop
 * communicate through the shared reply fields, above all the status and redirect target. SetError
 * and CheckAbort write to the same fields, so a failure recorded during a transfer is still there
 * when GetPage returns.
 */
#include "halvane/chttpreader.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "common/debuglogfunctions.h"
#include "common/dlogscope.h"
#include "platform/asciitext.h"
#include "xml/textutil.h"

using namespace common;

using xml::isBlank;

namespace {

using platform::ascii::startsWithIgnoringCase;

// The text for an error code, as SetError puts it after "<code>: ".
std::string errorDescription(int code, uint32_t timeLimit) {
    switch (code) {
        case 401:
        case 403:
        case 407:
            return "Access denied: ";
        case 404:
            return "Not found: ";
        case CHttpReader::kTimeLimitError:
            return "Timeout (limit = " + std::to_string(timeLimit) + "ms)";
        case CHttpReader::kInvalidUrlError:
            return "Invalid URL ";
        case CHttpReader::kConnectError:
            return "Unable to connect to ";
        default:
            return "Could not connect to ";
    }
}

// A decimal number as the C library's atoi reads it (an optional sign, then leading digits;
// none gives 0), stored into 16 bits the way an assignment to an unsigned 16-bit field does.
uint16_t leadingNumber(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Masking to 24 bits keeps the next step from overflowing and leaves the low 16 bits right:
    // "65537" gives 1. A sign wraps as well, so "-1" gives 65535, which the range checks on a date
    // refuse.
    uint32_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<uint32_t>(text[i] - '0')) & 0xFFFFFFu;
    return static_cast<uint16_t>(negative ? 0u - value : value);
}

}  // namespace

void CHttpReader::OnPageStart(const std::string& url) {
    if (observer_ != nullptr)
        observer_->OnPageStart(url);
}

void CHttpReader::OnPageDone(const std::string& url, size_t bodySize,
                             const std::string& contentType) {
    if (observer_ != nullptr)
        observer_->OnPageDone(url, bodySize, contentType);
}

void CHttpReader::OnProgress(const std::string& url, int64_t totalLength, int64_t received) {
    if (observer_ != nullptr)
        observer_->OnProgress(url, totalLength, received);
}

void CHttpReader::OnIdle() {
    if (observer_ != nullptr)
        observer_->OnIdle();
}

// Options, observer and cancel source are kept for the next page. The clock starts here once, so
// the time limit covers all redirects and retries of a GetPage together.
void CHttpReader::Reset() {
    errorText_.clear();
    body_.clear();
    pageUrl_.clear();
    contentType_.clear();
    lastModifiedText_.clear();
    redirectTarget_.clear();
    requestedUrl_.clear();
    errorCode_ = 0;
    status_ = 0;
    pageDate_ = SystemTimeRecord();
    cancelled_ = false;
    startTime_ = TickCount();
}

bool CHttpReader::IsHttpUrl(std::string_view url) {
    return url.size() >= 8 &&
           (startsWithIgnoringCase(url, "http://") || startsWithIgnoringCase(url, "https://"));
}

int CHttpReader::GetPage(const std::string& url) {
    DLogScope scope("CHttpReader::GetPage", url.c_str());
    Reset();
    requestedUrl_ = url;
    if (!IsHttpUrl(requestedUrl_))
        return SetError(kInvalidUrlError, nullptr);
    // Set before the loop and left alone by redirects, so following one does not carry the
    // credentials to a new origin.
    credentialOrigin_ = UrlOrigin(requestedUrl_);
    OnPageStart(requestedUrl_);
    int allowance = kRedirectAllowance;
    while (ReadPage(requestedUrl_) != 0) {
        if (status_ == 301 || status_ == 302 || status_ == 303 || status_ == 307) {
            // These endings record no error text; the caller sees -1 with the redirect status
            // still set. The comparison catches a page that redirects to itself at once, while
            // longer circles run until the allowance is used up.
            if (allowance <= 0 || isBlank(redirectTarget_) || redirectTarget_ == requestedUrl_)
                return -1;
            LogText("Redirect to: ", redirectTarget_.c_str());
            requestedUrl_ = redirectTarget_;
            --allowance;
            // A redirect may name any scheme; only web pages are fetched.
            if (!IsHttpUrl(requestedUrl_))
                return SetError(kInvalidUrlError, nullptr);
            continue;
        }
        // A failed connection leaves the status at 0, so its recorded error is returned as it
        // stands and not overwritten below.
        if (status_ < 400)
            return -1;
        // A nonzero answer means try again with the credentials the callback may have filled in.
        // No count limits this, so the callback must return 0 at some point to end it.
        if ((status_ == 401 || status_ == 403 || status_ == 407) &&
            options_.accessCallback != nullptr &&
            options_.accessCallback(options_.userData, requestedUrl_, status_,
                                    &options_.credentials) != 0) {
            credentialOrigin_ = UrlOrigin(requestedUrl_);
            continue;
        }
        return SetError(status_, nullptr);
    }
    if (!ParseHttpDate(lastModifiedText_, pageDate_))
        pageDate_ = SystemTimeRecord::currentUtc();
    if (isBlank(pageUrl_))
        pageUrl_ = requestedUrl_;
    OnPageDone(requestedUrl_, body_.size(), contentType_);
    LogUnsigned("Page size: ", body_.size());
    LogText("Page type: ", contentType_.c_str());
    // A transfer can succeed and still have been cancelled; the page is then announced as done,
    // but the result is -1.
    return cancelled_ ? -1 : 0;
}

int CHttpReader::SetError(int code, const char* message) {
    errorCode_ = code;
    errorText_ = std::to_string(code) + ": " + errorDescription(code, options_.timeLimit);
    // Every code between 200 and 600 is a status of the server's (404, access denied, or an
    // error it reported), so the status follows it.
    if (code > 200 && code < 600)
        status_ = code;
    errorText_ += pageUrl_;
    if (message != nullptr) {
        errorText_ += ' ';
        errorText_ += message;
        errorText_ += '\n';
    }
    LogText("CHttpReader error: ", errorText_.c_str());
    return -1;
}

int CHttpReader::CheckAbort() {
    // Once stopped, later calls return at once and do not record the error again.
    if (cancelled_)
        return -1;
    bool limitRanOut = false;
    // A limit of 0 means none. The timeout is recorded before the cancel source is asked, so its
    // text is kept even when both want to stop.
    if (options_.timeLimit != 0) {
        const uint32_t now = TickCount();
        if (now > startTime_ && now - startTime_ > options_.timeLimit) {
            SetError(kTimeLimitError, nullptr);
            limitRanOut = true;
        }
    }
    if (cancelSource_ != nullptr && cancelSource_->ShouldStop()) {
        cancelled_ = true;
        return -1;
    }
    if (limitRanOut) {
        cancelled_ = true;
        return -1;
    }
    return 0;
}

bool CHttpReader::ParseHttpDate(std::string_view text, SystemTimeRecord& date) {
    std::vector<std::string_view> tokens;
    size_t start = 0;
    // Running one step past the end closes the last token, and the length test drops the empty
    // ones between neighbouring separators, as after "Sun,".
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() ||
            std::string_view(" :,.\r\n\t").find(text[i]) != std::string_view::npos) {
            if (i > start)
                tokens.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // The standard form gives eight tokens, but the zone is not read, so seven will do. The RFC
    // 850 form gives six and fails here; asctime gives seven but has the day where the month name
    // belongs.
    if (tokens.size() < 7)
        return false;
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string_view monthName = tokens[2];
    uint16_t month = 0;
    for (size_t m = 0; m < kMonths.size(); ++m) {
        // A prefix is enough, so "November" counts as "nov".
        if (startsWithIgnoringCase(monthName, kMonths[m])) {
            month = static_cast<uint16_t>(m + 1);
            break;
        }
    }
    if (month == 0)
        return false;
    SystemTimeRecord parsed;
    parsed.day = leadingNumber(tokens[1]);
    parsed.month = month;
    parsed.year = leadingNumber(tokens[3]);
    parsed.hour = leadingNumber(tokens[4]);
    parsed.minute = leadingNumber(tokens[5]);
    parsed.second = leadingNumber(tokens[6]);
    if (parsed.day < 1 || parsed.day > 31 || parsed.year < 1980 || parsed.year > 4000 ||
        parsed.hour > 24 || parsed.minute > 59 || parsed.second > 59)
        return false;
    date = parsed;
    return true;
}

bool CHttpReader::CredentialsApplyTo(const std::string& url) const {
    return !credentialOrigin_.empty() && UrlOrigin(url) == credentialOrigin_;
}

std::string CHttpReader::UrlOrigin(std::string_view url) {
    if (!IsHttpUrl(url))
        return {};
    const bool secure = platform::ascii::toLower(url[4]) == 's';
    std::string_view rest = url.substr(secure ? 8 : 7);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // User name and password before "@" are not part of the origin. The last "@" is taken, so one
    // inside the password does no harm.
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    std::string_view host = authority;
    std::string_view port;
    // In "[::1]:8080" no bracket follows the last colon, so 8080 is the port; in "[::1]" one does,
    // and the default port is used.
    const size_t colon = authority.rfind(':');
    // A colon inside "[...]" belongs to an IPv6 address.
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    std::string origin = secure ? "https://" : "http://";
    for (char c : host)
        origin += platform::ascii::toLower(c);
    origin += ':';
    origin += port.empty() ? (secure ? "443" : "80") : std::string(port);
    return origin;
}

uint32_t CHttpReader::TickCount() {
    using namespace std::chrono;
    // The cast drops the high bits, so the count starts again from 0 after about 49.7 days.
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
