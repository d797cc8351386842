#include "halvane/chttpreadermfc.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <string>

#include "platform/asciitext.h"
#include "platform/environmentvariable.h"
#include "xml/textutil.h"

using xml::isBlank;

namespace {

// libcurl's process-wide start, once.
void initialiseLibcurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool libcurlUsesOpenSsl() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info != nullptr && info->ssl_version != nullptr &&
           std::string_view(info->ssl_version).starts_with("OpenSSL");
}

// Owners of libcurl handles.
struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
struct UrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// "scheme://authority/" of a URL that IsHttpUrl accepted.
std::string serverPart(std::string_view url) {
    const size_t authorityStart = url.find("://") + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    return std::string(url.substr(0, std::min(authorityEnd, url.size()))) + "/";
}

// `reference` resolved against `base` (RFC 3986); the reference as it is when either does not
// parse.
std::string resolveReference(const std::string& base, const std::string& reference) {
    UrlHandle url(curl_url());
    char* resolved = nullptr;
    if (url == nullptr || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &resolved, 0) != CURLUE_OK)
        return reference;
    std::string result(resolved);
    curl_free(resolved);
    return result;
}

// Adds the certificate authorities of the PEM file `path` to those libcurl loaded.
CURLcode addCertificateAuthorities(CURL*, void* sslContext, void* path) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (store == nullptr || X509_STORE_load_file(store, static_cast<const char*>(path)) != 1)
        return CURLE_SSL_CACERT_BADFILE;
    return CURLE_OK;
}

uint32_t elapsedSince(uint32_t start, uint32_t now) {
    return now - start;
}

}  // namespace

// libcurl's handles, kept from one transfer to the next (their connections are not).
struct CHttpReaderMFC::Handles {
    std::unique_ptr<CURLM, MultiDeleter> multi;
    std::unique_ptr<CURL, EasyDeleter> easy;
};

// The state of one transfer, shared with libcurl's callbacks.
struct CHttpReaderMFC::Transfer {
    CHttpReaderMFC* reader = nullptr;
    CURL* easy = nullptr;
    std::string url;
    // The announced length of the current reply's body; read when its first data arrives.
    bool lengthKnown = false;
    curl_off_t contentLength = -1;
    int64_t received = 0;
    // The connection is up and the request on its way; the time of the last byte of the reply.
    bool connected = false;
    bool replyStarted = false;
    uint32_t lastActivity = 0;
    // Set when the reader itself ended the transfer (announced length reached, CheckAbort).
    bool stoppedByReader = false;
    // Set when the body outgrew the options' maxBodySize.
    bool tooLarge = false;
    // libcurl's text for a failure.
    char errorText[CURL_ERROR_SIZE] = {};
    // Set when an exception left a callback; libcurl is told to stop instead.
    bool unexpectedException = false;
};

CHttpReaderMFC::CHttpReaderMFC() {
    initialiseLibcurl();
}

CHttpReaderMFC::~CHttpReaderMFC() = default;

std::unique_ptr<CHttpReader> CHttpReaderMFC::Create() {
    return std::unique_ptr<CHttpReader>(new (std::nothrow) CHttpReaderMFC);
}

int CHttpReaderMFC::ReadPage(const std::string& url) {
    body_.clear();
    try {
        return Perform(url);
    } catch (...) {
        // The handles may be in the middle of a transfer; the next one starts with new ones.
        handles_.reset();
        SetError(kUnknownError, "Unknown Exception");
        return -1;
    }
}

int CHttpReaderMFC::Perform(const std::string& url) {
    if (handles_ == nullptr) {
        handles_ = std::make_unique<Handles>();
        handles_->multi.reset(curl_multi_init());
        handles_->easy.reset(curl_easy_init());
    }
    UrlHandle parsedUrl(curl_url());
    if (parsedUrl == nullptr || handles_->multi == nullptr || handles_->easy == nullptr) {
        handles_.reset();
        return SetError(kConnectError, "Unable to open server");
    }
    if (curl_url_set(parsedUrl.get(), CURLUPART_URL, serverPart(url).c_str(), 0) != CURLUE_OK)
        return SetError(kConnectError, "Unable to open server");
    if (curl_url_set(parsedUrl.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return SetError(kConnectError, "Unable to open file");

    CURLM* multi = handles_->multi.get();
    CURL* handle = handles_->easy.get();
    // Nothing of the last transfer stays but the handle itself: options start from their
    // defaults, and the connection is a new one that is closed when the transfer ends.
    curl_easy_reset(handle);
    Transfer transfer;
    transfer.reader = this;
    transfer.easy = handle;
    transfer.url = url;
    curl_easy_setopt(handle, CURLOPT_CURLU, parsedUrl.get());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(handle, CURLOPT_USERAGENT, options_.userAgent.c_str());
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(handle, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(handle, CURLOPT_DNS_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(options_.connectTimeout != 0
                                           ? options_.connectTimeout
                                           : CHttpReaderOptions::kSystemConnectTimeout));
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.errorText);
    const CHttpReaderCredentials& credentials = options_.credentials;
    if (!credentials.userName.empty() && CredentialsApplyTo(url)) {
        curl_easy_setopt(handle, CURLOPT_USERNAME, credentials.userName.c_str());
        curl_easy_setopt(handle, CURLOPT_PASSWORD, credentials.password.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    std::string extraCaFile;
    if (platform::environmentVariable(kExtraCaVariable, extraCaFile) && !extraCaFile.empty()) {
        if (libcurlUsesOpenSsl()) {
            curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, &addCertificateAuthorities);
            curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, extraCaFile.c_str());
        } else {
            curl_easy_setopt(handle, CURLOPT_CAINFO, extraCaFile.c_str());
        }
    }
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HeaderCallback);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteCallback);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, &PrereqCallback);
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, &transfer);

    // The multi interface lets the receive and send time-outs be kept to the millisecond.
    if (curl_multi_add_handle(multi, handle) != CURLM_OK)
        return SetError(kConnectError, "Unable to open file");
    CURLcode result = CURLE_OK;
    bool timedOut = false;
    bool multiFailed = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            multiFailed = true;
            break;
        }
        if (running == 0)
            break;
        int waitMs = 1000;
        uint32_t limit = options_.receiveTimeout != 0 ? options_.receiveTimeout
                                                      : CHttpReaderOptions::kSystemReceiveTimeout;
        if (!transfer.replyStarted)
            limit += options_.sendTimeout;
        if (transfer.connected) {
            const uint32_t waited = elapsedSince(transfer.lastActivity, TickCount());
            if (waited >= limit) {
                timedOut = true;
                break;
            }
            waitMs = static_cast<int>(std::min<uint32_t>(limit - waited, 1000));
        }
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &pending)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    long responseCode = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &responseCode);
    if (responseCode > 0)
        status_ = static_cast<int32_t>(responseCode);
    curl_multi_remove_handle(multi, handle);
    // The options point into this call's URL and texts.
    curl_easy_reset(handle);

    if (transfer.unexpectedException || result == CURLE_OUT_OF_MEMORY || multiFailed) {
        SetError(kUnknownError, "Unknown Exception");
    } else if (timedOut) {
        SetError(kConnectError, nullptr);
    } else if (transfer.tooLarge) {
        const std::string text =
            "Reply larger than " + std::to_string(options_.maxBodySize) + " bytes";
        SetError(kUnknownError, text.c_str());
    } else if (result == CURLE_WRITE_ERROR && transfer.stoppedByReader) {
        // the reader took what it wanted
    } else if (result == CURLE_PARTIAL_FILE) {
        // The server closed the connection before the end it announced.
        SetError(kUnknownError,
                 transfer.errorText[0] != '\0' ? transfer.errorText : curl_easy_strerror(result));
    } else if (result != CURLE_OK) {
        SetError(kConnectError, nullptr);
    }
    return status_ > 299 || errorCode_ != 0 ? -1 : 0;
}

void CHttpReaderMFC::OnHeaderLine(Transfer& transfer, std::string_view line) {
    transfer.replyStarted = true;
    transfer.lastActivity = TickCount();
    // Each reply (an interim one, or the one after an authentication round) starts afresh.
    if (line.starts_with("HTTP/")) {
        contentType_.clear();
        pageUrl_.clear();
        lastModifiedText_.clear();
        redirectTarget_.clear();
        body_.clear();
        transfer.lengthKnown = false;
        transfer.received = 0;
        return;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    using platform::ascii::equalsIgnoringCase;
    using platform::ascii::isFormSpace;
    using platform::ascii::trim;
    const std::string_view name = trim(line.substr(0, colon), isFormSpace);
    const std::string value(trim(line.substr(colon + 1), isFormSpace));
    if (equalsIgnoringCase(name, "Content-Type"))
        contentType_ = value;
    else if (equalsIgnoringCase(name, "Content-Location"))
        pageUrl_ = value;
    else if (equalsIgnoringCase(name, "Last-Modified"))
        lastModifiedText_ = value;
    else if (equalsIgnoringCase(name, "Location"))
        redirectTarget_ = isBlank(value) ? value : resolveReference(transfer.url, value);
}

bool CHttpReaderMFC::OnBodyData(Transfer& transfer, const char* data, size_t size) {
    transfer.lastActivity = TickCount();
    if (!transfer.lengthKnown) {
        curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                          &transfer.contentLength);
        transfer.lengthKnown = true;
    }
    // Without an announced length the body runs to the end of the connection or the last
    // chunk.
    const bool announced = transfer.contentLength >= 0;
    size_t offset = 0;
    while (offset < size) {
        const int64_t remaining =
            announced ? transfer.contentLength - transfer.received : INT64_MAX;
        if (remaining <= 0 || CheckAbort() != 0) {
            transfer.stoppedByReader = true;
            return false;
        }
        if (body_.size() >= options_.maxBodySize) {
            transfer.tooLarge = true;
            transfer.stoppedByReader = true;
            return false;
        }
        const size_t block =
            std::min({size - offset, kBlockSize, options_.maxBodySize - body_.size(),
                      static_cast<size_t>(remaining)});
        body_.append(data + offset, block);
        offset += block;
        transfer.received += static_cast<int64_t>(block);
        OnProgress(transfer.url, transfer.contentLength, transfer.received);
    }
    return true;
}

size_t CHttpReaderMFC::HeaderCallback(char* data, size_t size, size_t count, void* transfer) {
    Transfer& state = *static_cast<Transfer*>(transfer);
    try {
        state.reader->OnHeaderLine(state, std::string_view(data, size * count));
        return size * count;
    } catch (...) {
        state.unexpectedException = true;
        return 0;
    }
}

size_t CHttpReaderMFC::WriteCallback(char* data, size_t size, size_t count, void* transfer) {
    Transfer& state = *static_cast<Transfer*>(transfer);
    try {
        return state.reader->OnBodyData(state, data, size * count) ? size * count : 0;
    } catch (...) {
        state.unexpectedException = true;
        return 0;
    }
}

int CHttpReaderMFC::PrereqCallback(void* transfer, char*, char*, int, int) {
    Transfer& state = *static_cast<Transfer*>(transfer);
    state.connected = true;
    state.lastActivity = TickCount();
    return CURL_PREREQFUNC_OK;
}
