/*
 * Keeps a text log whose lines go to a file, to the debugger channel or to both. A line passes
 * from WriteLine(), or from a composing method that builds it in scratch_, through
 * WriteLineLocked(), which handles "$trunc" and splitting, to EmitLine(), which indents and
 * outputs it. Opening runs from Enable() or Truncate() through Open() and OpenFile() to
 * OpenPath(). These methods share one process-wide recursive lock, while the atomic enabled_ lets
 * a call return without taking it when logging is off. The first log built becomes current_ and
 * receives the error lines of DFile.
 */
#include "common/ddebuglog.h"

#include <ctime>
#include <mutex>
#include <string>

#include "common/dfile.h"
#include "common/paths.h"
#include "common/temporaryfiles.h"
#include "common/textencoding.h"
#include "platform/asciitext.h"
#include "platform/debugchannel.h"
#include "platform/environmentvariable.h"
#include "platform/registry.h"

namespace common {

std::atomic<DDebugLog*> DDebugLog::current_{nullptr};

namespace {

constexpr std::string_view kByteOrderMarkAndBreak = "\xEF\xBB\xBF\r\n";
constexpr uint32_t kOpenNew = 0x426;     // write, create, truncate, others may read
constexpr uint32_t kOpenAppend = 0x406;  // write, create, others may read

bool IsBlank(std::string_view text) {
    return platform::ascii::isAll(text, platform::ascii::isFormSpace);
}

bool IsBlank(const char* text) {
    return !text || IsBlank(std::string_view(text));
}

// Where the extension's dot of a file name lies: the last "." after the last "/", "\\" or
// "?"; the length of the name when there is none.
size_t ExtensionDot(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    const size_t separator = path.find_last_of("/\\?");
    // A dot before the last separator belongs to a folder: for "/tmp/x.d/log" the dot is at 6 and
    // the separator at 8, so the result is the full length, 12.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot))
        return path.size();
    return dot;
}

// The debugger channel takes texts as they are; a message gets the line end a line has.
void DebuggerOutput(std::string_view text) {
    if (!platform::debugChannelEnabled())
        return;
    if (!text.empty() && text.back() == '\n') {
        platform::debugOutput(text);
    } else {
        std::string message(text);
        message.push_back('\n');
        platform::debugOutput(message);
    }
}

// Takes the error report lines of every DFile into the current log.
void WriteFileErrorLine(std::string_view line) {
    DDebugLog* log = DDebugLog::Current();
    // The copy supplies the terminating NUL that a string_view need not have. When the failure
    // happens while this log is emitting a line, WriteLine() drops the report.
    if (log && log->IsEnabled())
        log->WriteLine(std::string(line).c_str());
}

}  // namespace

// The lock is made on first use, so logs constructed as static objects in other source files can
// rely on it whatever the order of initialisation.
std::recursive_mutex& DDebugLog::Lock() {
    // Never destroyed: the program's log is a static object whose destructor may run after
    // the statics made later, this lock among them, are gone.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

std::optional<std::string> DDebugLog::ProcessEnvironment(const std::string& name) {
    std::string value;
    if (!platform::environmentVariable(name, value))
        return std::nullopt;
    return value;
}

DDebugLog::DDebugLog(const char* fileName, const char* folder, uint32_t flags,
                     const char* switchName, const char* title, const Policy& policy,
                     const Environment& environment)
    : file_(std::make_unique<DFile>()), policy_(policy) {
    if (title)
        title_.assign(title);
    const char* name = (fileName && *fileName) ? fileName : "debug.log";

    std::string folderText = folder ? folder : "";
    // For "%LOGS%" the closing sign is at 5, so 4 characters from position 1 give "LOGS"; without
    // a closing sign the rest of the text is the name. An unset variable leaves the folder empty,
    // which selects the temporary folder below.
    if (!folderText.empty() && folderText[0] == '%') {
        const size_t end = folderText.find('%', 1);
        std::string variable =
            folderText.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        if (variable.size() > 255)
            variable.resize(255);
        folderText = environment(variable).value_or("");
    }
    if (folderText.empty()) {
        if (const int error = temporaryFolder(fileName_, name); error != 0)
            problem_ = "The diagnostic log " + std::string(name) +
                       " is not written: " + noTemporaryFolderText(error);
    } else {
        fileName_.assign(joinPath(folderText, name));
    }

    reopenPerLine_ = (flags & kReopenPerLine) != 0;
    append_ = (flags & kAppend) != 0;
    copyToDebugger_ = (flags & kCopyToDebugger) != 0;
    // Has to be set before the Enable() call below, which does nothing while it is false.
    allowed_ = true;

    bool enable = false;
    // The first flag present decides alone: with kEnableByEnvironment and an empty variable, the
    // registry is not consulted even if its flag is set.
    if (flags & kEnableAtOnce) {
        enable = true;
    } else if (flags & kEnableByEnvironment) {
        enable = switchName != nullptr && !environment(switchName).value_or("").empty();
    } else if ((flags & kEnableByRegistry) && switchName) {
        platform::RegistryKey key;
        platform::RegistryValue value;
        enable = key.open(platform::RegistryRoot::kCurrentUser, switchName) ==
                     platform::RegistryStatus::kOk &&
                 key.readValue("Debug", value) == platform::RegistryStatus::kOk &&
                 value.isDword() && value.dword() != 0;
    }
    if (enable)
        Enable();

    // The exchange succeeds only while there is no current log, so a second log leaves the first
    // in place. It comes after all members are set up, and its release order pairs with the
    // acquire in Current(), so other threads that get the pointer see a finished object.
    DDebugLog* none = nullptr;
    if (current_.compare_exchange_strong(none, this, std::memory_order_acq_rel))
        DFile::setErrorLineWriter(&WriteFileErrorLine);
}

DDebugLog::~DDebugLog() {
    {
        std::lock_guard<std::recursive_mutex> guard(Lock());
        CloseFile();
        enabled_ = false;
    }
    // Clears the pointer only if it names this log, so destroying a second log does not detach the
    // first. The error line writer stays installed, but drops its lines while Current() is null.
    DDebugLog* self = this;
    current_.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

bool DDebugLog::IsOpen() const {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return file_->isOpen();
}

void DDebugLog::Enable() {
    if (!allowed_)
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // With copying on and the file closed, this branch does not open the file; lines then go to
    // the debugger channel alone until Open() is called.
    if (file_->isOpen() || copyToDebugger_) {
        enabled_ = true;
        DebuggerOutput("Tolvenix Engine: Logging enabled");
    } else if (!fileName_.isEmpty()) {
        Open(nullptr, append_);
    } else {
        DebuggerOutput(problem_);
    }
}

std::string DDebugLog::Problem() const {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    return problem_;
}

void DDebugLog::SetCopyToDebugger(bool copy) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    copyToDebugger_ = copy;
}

int DDebugLog::Open(const char* name, bool append) {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // Remembered so that a later Enable() opens the file in the same way.
    append_ = append;
    CloseFile();
    enabled_ = false;
    if (!IsBlank(name))
        fileName_.assign(name);
    if (fileName_.isEmpty()) {
        // No temporary folder to hold the log: no file anywhere else either.
        DebuggerOutput(problem_);
        return -1;
    }
    return OpenFile(append);
}

// fileName_ already holds the numbered name after a fallback, so the file emptied is the one in
// use. If it cannot be opened again, the log ends up disabled.
void DDebugLog::Truncate() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CloseFile();
    Open(nullptr, false);
}

void DDebugLog::Close() {
    std::lock_guard<std::recursive_mutex> guard(Lock());
    CloseFile();
    // The file name is kept, so Enable() can open the log again later.
    enabled_ = false;
}

int DDebugLog::OpenPath(const DString& path, bool append) {
    const platform::OwnFileStatus status =
        file_->openOwn(path.view(), append ? kOpenAppend : kOpenNew);
    if (status == platform::OwnFileStatus::kOpened)
        return 0;
    // A refusal may leave no error number behind; -1 then stands in, because callers take 0 as
    // success.
    const int error = file_->lastError() != 0 ? file_->lastError() : -1;
    problem_ = "The diagnostic log ";
    problem_.append(path.view());
    problem_.append(" is not written: ");
    problem_.append(ownFileProblemText(status, error));
    return error;
}

void DDebugLog::CloseFile() {
    if (file_->isOpen())
        file_->close();
}

int DDebugLog::OpenFile(bool append) {
    int error = OpenPath(fileName_, append);
    if (error != 0 && policy_.numberedNameWhenHeld) {
        // A second failed OpenPath() overwrites problem_, so the reason for the requested name is
        // saved here and put back if the numbered name fails too.
        const std::string problem = problem_;
        // Another program holds the file, or the name is refused (a symbolic link, another
        // user's file): continue under a name of our own beside it.
        const std::string_view path = fileName_.view();
        const size_t dot = ExtensionDot(path);
        // The last four digits of the time in seconds are followed by four from the processor
        // clock: 1234 and 5678 give 12345678. Leading zeros are not kept, so the number may be
        // shorter.
        const uint64_t number = static_cast<uint64_t>(std::time(nullptr) % 10000) * 10000 +
                                static_cast<uint64_t>(std::clock() % 10000);
        DString numbered(path.substr(0, dot));
        numbered.append(std::to_string(number));
        numbered.append(path.substr(dot));
        if (OpenPath(numbered, append) == 0) {
            // From here on, reopening after each line and truncating use the numbered file. The
            // assignment must follow the last use of path, which is a view into fileName_.
            fileName_ = numbered;
            error = 0;
        } else {
            problem_ = problem;
        }
    }
    if (error != 0) {
        enabled_ = false;
        if (policy_.numberedNameWhenHeld) {
            std::string message = "Unable to open log file ";
            message.append(fileName_.view());
            message.append(" error= ");
            message.append(std::to_string(error));
            DebuggerOutput(message);
        }
        return -1;
    }
    problem_.clear();
    // An appended file gets no byte-order mark, even when it was just created; this also keeps the
    // reopening after each line from repeating the mark in the middle of the log.
    if (append)
        file_->seek(file_->size());
    else if (policy_.byteOrderMark)
        file_->write(kByteOrderMarkAndBreak.data(), kByteOrderMarkAndBreak.size());
    enabled_ = true;
    return 0;
}

void DDebugLog::WriteLine(const char* text) {
    if (!IsEnabled() || !allowed_ || !text)
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    // enabled_ is tested again because another thread may have closed the log while this one
    // waited. Since the lock is held, a set emitting_ can only mean that this thread came back in
    // from EmitLine().
    if (!enabled_ || emitting_)
        return;
    WriteLineLocked(text);
}

void DDebugLog::WriteLineLocked(std::string_view text) {
    if (policy_.truncateCommand && platform::ascii::equalsIgnoringCase(text, "$trunc")) {
        Truncate();
        return;
    }
    // Only a line feed triggers splitting; a text with just a carriage return is emitted whole. An
    // empty text also goes straight to EmitLine() and gives an empty line, whereas blank pieces of
    // a split text are skipped.
    if (text.find('\n') != std::string_view::npos) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find_first_of("\r\n", start);
            if (end == std::string_view::npos)
                end = text.size();
            const std::string_view piece = text.substr(start, end - start);
            // Each piece runs through the same rules, so "a\n$trunc\nb" leaves only "b" in the
            // file. It holds no line feed, so the recursion goes one level deep. enabled_ is
            // tested every time because a piece may fail to reopen the file and disable the log.
            if (!IsBlank(piece) && enabled_)
                WriteLineLocked(piece);
            start = end + 1;
        }
        return;
    }
    EmitLine(text);
}

void DDebugLog::EmitLine(std::string_view text) {
    // The line is built in line_ and not in scratch_, because text may itself be a view of
    // scratch_. A depth of zero or below gives no tabs.
    line_.clear();
    for (int32_t level = depth_.load(std::memory_order_relaxed); level > 0; --level)
        line_.appendChar('\t');
    line_.append(text);
    line_.append("\r\n");

    emitting_ = true;
    if (file_->isOpen()) {
        file_->write(line_.c_str(), line_.length());
        if (reopenPerLine_) {
            // Closing hands every line to the system at once, so that a crash loses none.
            CloseFile();
            // OpenFile() is called directly, not Open(), so append_ keeps the caller's choice. If
            // reopening fails the log is disabled, but this line still reaches the debugger
            // channel below.
            OpenFile(true);
        }
    }
    if (copyToDebugger_) {
        if (!policy_.debuggerPrefix.empty()) {
            std::string copy(policy_.debuggerPrefix);
            copy.append(line_.view());
            DebuggerOutput(copy);
        } else {
            DebuggerOutput(line_.view());
        }
    }
    emitting_ = false;
}

bool DDebugLog::StartScratch() {
    // The caller holds the lock. Refusing while emitting_ is set also protects scratch_, which the
    // line being emitted may still be using.
    if (!enabled_ || emitting_)
        return false;
    scratch_.clear();
    return true;
}

void DDebugLog::AppendPart(const char* text) {
    if (text)
        scratch_.append(text);
}

void DDebugLog::WriteScratch() {
    // Composed lines follow the same rules as WriteLine(), so a line feed inside a part still
    // splits the result.
    WriteLineLocked(scratch_.view());
}

void DDebugLog::WriteText(const char* label, const char* text) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!StartScratch())
        return;
    AppendPart(label);
    scratch_.appendChar(' ');
    AppendPart(text);
    WriteScratch();
}

void DDebugLog::WriteTexts(const char* first, const char* second, const char* third) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!StartScratch())
        return;
    AppendPart(first);
    scratch_.appendChar(' ');
    AppendPart(second);
    scratch_.appendChar(' ');
    AppendPart(third);
    WriteScratch();
}

void DDebugLog::WriteSigned(const char* label, int32_t number) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!StartScratch())
        return;
    AppendPart(label);
    scratch_.appendChar(' ');
    scratch_.appendSignedNumberForm(number);
    WriteScratch();
}

void DDebugLog::WriteUnsigned(const char* label, uint64_t number) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!StartScratch())
        return;
    AppendPart(label);
    scratch_.appendChar(' ');
    scratch_.appendUnsignedNumberForm(number);
    WriteScratch();
}

void DDebugLog::WriteWide(const char16_t* label, const char16_t* text) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!StartScratch())
        return;
    // AppendPart() takes only char texts, so the null tests are made here, ahead of the
    // conversion.
    if (label)
        scratch_.append(utf16ToUtf8(label));
    scratch_.appendChar(' ');
    if (text)
        scratch_.append(utf16ToUtf8(text));
    WriteScratch();
}

// "<", "Load" and "a.txt" give "<Load a.txt>"; a blank detail is left out together with its space,
// giving "<Load>".
void DDebugLog::AppendScopeTag(const char* opening, const char* name, const char* detail) {
    scratch_.append(opening);
    AppendPart(name);
    if (!IsBlank(detail)) {
        scratch_.appendChar(' ');
        scratch_.append(detail);
    }
    scratch_.appendChar('>');
}

void DDebugLog::EnterScope(const char* name, const char* detail) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!StartScratch())
        return;
    AppendScopeTag("<", name, detail);
    WriteScratch();
    // Raised after the opening tag is written, and lowered in LeaveScope() before the closing one,
    // so both tags stand at the same indentation with the scope's lines one tab deeper. The
    // counter belongs to the log, not to a thread, so scopes opened by one thread also indent the
    // lines of others.
    depth_.fetch_add(1, std::memory_order_relaxed);
}

void DDebugLog::LeaveScope(const char* name, const char* detail) {
    if (!IsEnabled())
        return;
    std::lock_guard<std::recursive_mutex> guard(Lock());
    if (!StartScratch())
        return;
    depth_.fetch_sub(1, std::memory_order_relaxed);
    AppendScopeTag("</", name, detail);
    WriteScratch();
}

}  // namespace common
