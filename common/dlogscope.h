// DLogScope: a trace scope on the current diagnostic log.
//
// Made on the stack at the start of a function, it writes "<Name detail>" and indents the
// lines logged until it goes out of scope, when it writes "</Name detail>":
//
//   void CLocalBrowser::ExecuteCommand() {
//       DLogScope scope("CLocalBrowser::ExecuteCommand");
//       ...
//
// The detail is a text (cut to 255 bytes) or a number in decimal, kept in a 256-byte buffer
// inside the object. A scope that found the log off writes no closing line either, so that a
// log switched on meanwhile keeps its indentation balanced. `name` must outlive the scope (it
// is normally a literal).
#pragma once

#include <cstdint>

namespace common {

class DLogScope {
public:
    static constexpr int kDetailSize = 256;

    explicit DLogScope(const char* name, const char* detail = nullptr);
    DLogScope(const char* name, int32_t number);
    ~DLogScope();
    DLogScope(const DLogScope&) = delete;
    DLogScope& operator=(const DLogScope&) = delete;

    const char* Name() const { return name_; }
    const char* Detail() const { return detail_; }

private:
    const char* name_;
    char detail_[kDetailSize];
    bool entered_ = false;
};

}  // namespace common
