// CSearchRequest: one search sent to a web search server, for one press of Search.
//
// It builds a GET URL from the chosen library item and the request, fetches it with its own
// page reader and keeps the reply body exactly as received:
//   ServerUrl "http://srv/search", ServerPath "idx", request "apple pie", flags 0x48904 =>
//   "http://srv/search?cmd=search&index=idx&returnXml=Yes&request=apple%20pie&searchFlags=0x48904"
// Texts are UTF-8; the item's UTF-16 texts convert with the engine's conversion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "halvane/chttpreader.h"
#include "xml/dindexlibraryitem.h"

class CSearchRequest {
public:
    // The flags halvane sends with every search.
    static constexpr uint32_t kHalvaneSearchFlags = 0x48904;
    // The bit that also sends the fields "fuzzy" and "fuzziness".
    static constexpr uint32_t kFuzzyFlag = 0x1;

    // `reader` (owned) fetches the search URL; a null reader fails every send.
    explicit CSearchRequest(std::unique_ptr<CHttpReader> reader);

    void setRequest(std::string request) { request_ = std::move(request); }
    void setFileConditions(std::string text) { fileConditions_ = std::move(text); }
    void setBooleanConditions(std::string text) { booleanConditions_ = std::move(text); }
    void setSearchFlags(uint32_t flags) { searchFlags_ = flags; }
    void setFuzziness(int32_t fuzziness) { fuzziness_ = fuzziness; }
    void setItem(xml::DIndexLibraryItem item) { item_ = std::move(item); }

    const std::string& request() const { return request_; }
    uint32_t searchFlags() const { return searchFlags_; }
    const xml::DIndexLibraryItem& item() const { return item_; }
    // The reply body as received, whatever the fetch returned.
    const std::string& reply() const { return reply_; }
    // The page reader; null when none could be made.
    CHttpReader* reader() const { return reader_.get(); }

    // Sets `url` to the item's ServerUrl (as it is) + "?cmd=search" and the form fields
    // SearchForm, index, returnXml=Yes, request, fileConditions, booleanConditions, fuzzy=Yes
    // and fuzziness (with the fuzzy flag), searchFlags=0x<hex>; blank values are left out.
    void buildQuery(std::string& url) const;

    // Builds the URL, fetches it and keeps the body as the reply. Returns what GetPage
    // returned (-1 without a reader).
    int send();

    // Appends "&name=" + urlEscape(value) unless the value is blank.
    static void addFormField(std::string& url, std::string_view name, std::string_view value);

    // Every byte but ASCII letters and digits as "%" and two lowercase hex digits:
    //   "apple pie" => "apple%20pie";  "caf\xC3\xA9" => "caf%c3%a9";  "a+b" => "a%2bb"
    static std::string urlEscape(std::string_view value);

private:
    std::string request_;
    std::string fileConditions_;
    std::string booleanConditions_;
    uint32_t searchFlags_ = 0;
    int32_t fuzziness_ = 0;
    xml::DIndexLibraryItem item_;
    std::string reply_;
    std::unique_ptr<CHttpReader> reader_;
};
