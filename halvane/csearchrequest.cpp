/*
 * Sends one search and keeps its answer: the setters fill in the fields, send() has buildQuery()
 * join them into a URL through addFormField() and urlEscape(), and the page reader fetches it.
 * Fields set after send() has started its fetch have no effect on that search.
 */
#include "halvane/csearchrequest.h"

#include <cstdio>

#include "common/debuglogfunctions.h"
#include "halvane/enginetextconversion.h"
#include "xml/textutil.h"

using namespace common;

using xml::isBlank;

CSearchRequest::CSearchRequest(std::unique_ptr<CHttpReader> reader) : reader_(std::move(reader)) {}

void CSearchRequest::buildQuery(std::string& url) const {
    url = engineUtf16ToUtf8(item_.serverUrl);
    url += "?cmd=search";
    addFormField(url, "SearchForm", engineUtf16ToUtf8(item_.searchForm));
    addFormField(url, "index", engineUtf16ToUtf8(item_.serverPath));
    addFormField(url, "returnXml", "Yes");
    addFormField(url, "request", request_);
    addFormField(url, "fileConditions", fileConditions_);
    addFormField(url, "booleanConditions", booleanConditions_);
    if (searchFlags_ & kFuzzyFlag) {
        addFormField(url, "fuzzy", "Yes");
        addFormField(url, "fuzziness", std::to_string(fuzziness_));
    }
    // The longest text is "0x" with eight hex digits and the terminator, 11 bytes, so 16 suffice.
    char flags[16];
    std::snprintf(flags, sizeof flags, "0x%x", static_cast<unsigned>(searchFlags_));
    addFormField(url, "searchFlags", flags);
}

int CSearchRequest::send() {
    reply_.clear();
    std::string url;
    buildQuery(url);
    LogText("Sending query...", url.c_str());
    if (reader_ == nullptr)
        return -1;
    const int result = reader_->GetPage(url);
    // Copied even when GetPage failed, so a server's error page or a partial body still reaches
    // the caller.
    reply_ = reader_->Body();
    return result;
}

void CSearchRequest::addFormField(std::string& url, std::string_view name, std::string_view value) {
    if (isBlank(value))
        return;
    url += '&';
    url += name;
    url += '=';
    url += urlEscape(value);
}

std::string CSearchRequest::urlEscape(std::string_view value) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(value.size() * 3);
    for (char c : value) {
        // A plain char may be negative, and the shift and mask below would then index outside
        // kHexDigits.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9')) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHexDigits[byte >> 4];
            escaped += kHexDigits[byte & 0xF];
        }
    }
    return escaped;
}
