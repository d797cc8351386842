// DCrashHandler: the program's error report on a fatal signal.
//
// One object per program, made after the application object and kept to the end; it puts
// the previous signal dispositions back when destroyed. It catches SIGSEGV, SIGBUS, SIGILL,
// SIGFPE and SIGABRT (platform/crashsignals.h) and, for each of the first kMaxReports of
// them, appends a report (dcrashreport.h) to "Tolvenix_error.txt" in the user's temporary
// folder. After the first report that could be written it shows the message box and opens
// the report with the shell, both from a detached child process (platform/crashnotifier.h),
// and waits until the message box is closed. Then the signal goes on to the previous
// disposition, which normally ends the program by that signal.
//
// The message box is a program the GUI names: the constructor's `messageCommand` (program
// and first arguments), run without a shell, with messageText() added as its last argument;
// it shows that text with the caption "Tolvenix" and a warning icon. Without a command there
// is no message box and the report is only opened.
//
// Everything the handler needs is prepared here: the report path, the loaded modules and
// their sections, the time zone, the message and the programs. The handler itself only makes
// async-signal-safe calls; it may run in several threads at once: their reports are written
// one after another, and a thread whose report is done waits (up to ten seconds) until the
// others' are, before the signal ends the process.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/crashclock.h"
#include "platform/crashnotifier.h"
#include "platform/crashsignals.h"
#include "platform/elfmoduletable.h"

namespace common {

class DCrashHandler {
public:
    static constexpr int kMaxReports = 3;
    static constexpr size_t kReportPathSize = 4096;

    // Installs the handler. `messageCommand`: see the header comment.
    explicit DCrashHandler(const std::vector<std::string>& messageCommand = {});
    ~DCrashHandler();
    DCrashHandler(const DCrashHandler&) = delete;
    DCrashHandler& operator=(const DCrashHandler&) = delete;

    // Whether the handler is installed (false when another one is, or a system call failed).
    bool isInstalled() const { return installed_; }

    // The report file's path; "" when the temporary folder cannot be used (then no report
    // is written).
    const char* reportPath() const { return reportPath_; }

    // The support address of this build (TOLVENIX_SUPPORT_ADDRESS).
    static const char* supportAddress();

    // The text of the message box for a report at `reportPath`.
    static std::string messageText(const std::string& reportPath);

private:
    static void onCrash(const platform::CrashEvent& event, void* handler);
    void handle(const platform::CrashEvent& event);
    bool writeReport(const platform::CrashEvent& event);

    char reportPath_[kReportPathSize] = {};
    platform::ElfModuleTable modules_;
    platform::CrashClock clock_;
    platform::CrashNotifier notifier_;
    platform::CrashSignals signals_;
    bool installed_ = false;
    std::atomic<int> calls_{0};
    std::atomic<int> reportsInProgress_{0};
    std::atomic<bool> writing_{false};
    std::atomic<bool> messageShown_{false};
};

}  // namespace common
