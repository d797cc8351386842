// CHttpReaderObserver: is told of a page reader's progress. Every operation does nothing
// unless overridden; none may be relied on to run on another thread than the reader's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CHttpReaderObserver {
public:
    virtual ~CHttpReaderObserver() = default;

    // A page fetch begins (once per GetPage, not per redirect).
    virtual void OnPageStart(const std::string& /*url*/) {}
    // Raised only by owners that call CHttpReader::OnIdle themselves.
    virtual void OnIdle() {}
    // A block of the body arrived: `totalLength` as the server announced it, `received` so far.
    virtual void OnProgress(const std::string& /*url*/, int64_t /*totalLength*/,
                            int64_t /*received*/) {}
    // The page was fetched: its body size in bytes and its content type.
    virtual void OnPageDone(const std::string& /*url*/, size_t /*bodySize*/,
                            const std::string& /*contentType*/) {}
};
