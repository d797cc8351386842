// GuardQtEntry: the fence at every place where Qt calls into the program (slots, event
// handlers, the web engine's questions), so that no exception unwinds through Qt's frames.
//
// An exception that escapes `work` is written to the diagnostic log with `where` and goes no
// further; nothing is shown to the user, and the call returns `fallback`. This guards against
// programmer errors and exhausted memory only: the program's own errors are status values.
//
//   void CPlxView::handleTitleChanged(const QString& title) {
//       GuardQtEntry("CPlxView::handleTitleChanged", [&] { ... });
//   }
//   bool accepted = GuardQtEntry("CPlxPage::acceptNavigationRequest", false, [&] { ... });
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "common/debuglogfunctions.h"

namespace qtentryguard {

// Writes the escaped exception to the diagnostic log; never throws.
inline void LogEscaped(const char* where) noexcept {
    try {
        std::string what = "unknown exception";
        try {
            throw;
        } catch (const std::exception& error) {
            what = error.what();
        } catch (...) {
        }
        common::LogText(("Exception stopped at " + std::string(where) + ":").c_str(), what.c_str());
    } catch (...) {
        // The log itself failed; there is nowhere left to report to.
    }
}

}  // namespace qtentryguard

template <typename Work>
void GuardQtEntry(const char* where, Work&& work) noexcept {
    try {
        std::forward<Work>(work)();
    } catch (...) {
        qtentryguard::LogEscaped(where);
    }
}

template <typename Result, typename Work>
Result GuardQtEntry(const char* where, Result fallback, Work&& work) noexcept {
    try {
        return std::forward<Work>(work)();
    } catch (...) {
        qtentryguard::LogEscaped(where);
        return fallback;
    }
}
