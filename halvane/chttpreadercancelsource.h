// CHttpReaderCancelSource: answers whether a page reader must stop. The reader asks between
// body blocks on its own thread, so an answer that another thread changes must be kept in a
// thread-safe way (an atomic flag, for instance).
#pragma once

class CHttpReaderCancelSource {
public:
    virtual ~CHttpReaderCancelSource() = default;

    // True when the transfer must stop now.
    virtual bool ShouldStop() = 0;
};
