#include "common/dcrashhandler.h"

#include <cstring>

#include "common/dcrashreport.h"
#include "platform/memoryprobe.h"
#include "platform/signalsafeio.h"
#include "platform/tempfolder.h"

namespace common {

// The address users send reports to; a setting of the build.
#ifndef TOLVENIX_SUPPORT_ADDRESS
#define TOLVENIX_SUPPORT_ADDRESS "support@tolvenix.example"
#endif

namespace {

constexpr char kReportName[] = "/Tolvenix_error.txt";
// How long a report waits for another thread's report, in steps of kWaitStep milliseconds.
constexpr int kWaitStep = 10;
constexpr int kWaitSteps = 1000;

}  // namespace

DCrashHandler::DCrashHandler(const std::vector<std::string>& messageCommand) {
    std::string folder;
    if (platform::userTempFolder(folder) == 0 &&
        folder.size() + sizeof kReportName <= sizeof reportPath_) {
        std::memcpy(reportPath_, folder.data(), folder.size());
        std::memcpy(reportPath_ + folder.size(), kReportName, sizeof kReportName);
    }
    modules_.load();
    clock_.capture();
    notifier_.prepare(messageCommand, messageText(reportPath_), reportPath_);
    installed_ = signals_.install(&DCrashHandler::onCrash, this) == 0;
}

DCrashHandler::~DCrashHandler() {
    signals_.uninstall();
}

const char* DCrashHandler::supportAddress() {
    return TOLVENIX_SUPPORT_ADDRESS;
}

std::string DCrashHandler::messageText(const std::string& reportPath) {
    return std::string("An error has occurred and Tolvenix will exit.\n\n") +
           "An error report has been created in:\n\n    " + reportPath +
           "\n\nPlease send this file to Tolvenix Corp. at " + supportAddress();
}

void DCrashHandler::onCrash(const platform::CrashEvent& event, void* handler) {
    static_cast<DCrashHandler*>(handler)->handle(event);
}

void DCrashHandler::handle(const platform::CrashEvent& event) {
    int call = calls_.fetch_add(1) + 1;
    if (call <= kMaxReports && reportPath_[0] != '\0') {
        reportsInProgress_.fetch_add(1);
        bool written = writeReport(event);
        reportsInProgress_.fetch_sub(1);
        if (written && !messageShown_.exchange(true))
            notifier_.start();
    }
    // The signal may end the process as soon as this returns; let other threads finish the
    // reports they have begun.
    for (int i = 0; i < kWaitSteps && reportsInProgress_.load() > 0; ++i)
        platform::pauseSignalSafe(kWaitStep);
}

bool DCrashHandler::writeReport(const platform::CrashEvent& event) {
    // One report at a time, so that reports of different threads do not mix; after the
    // longest wait the report is written regardless.
    bool locked = false;
    for (int i = 0; i < kWaitSteps && !locked; ++i) {
        locked = !writing_.exchange(true);
        if (!locked)
            platform::pauseSignalSafe(kWaitStep);
    }
    int fd = platform::openCrashReportFile(reportPath_);
    if (fd >= 0) {
        DCrashReport report(fd, modules_);
        std::tm now;
        clock_.now(now);
        report.writeHeader(now, supportAddress());
        report.writeException(event);
        report.writeRegisters(event.registers);
        platform::MemoryProbe probe;
        report.writeCallStack(event.registers, probe);
        report.finish();
        platform::closeSignalSafe(fd);
    }
    if (locked)
        writing_.store(false);
    return fd >= 0;
}

}  // namespace common
