// DDebugLog: the program's plain-text diagnostic log.
//
// One object per program, normally a static one made before anything logs. It is off by
// default and costs one flag test per call while off. When on, every WriteLine() becomes one
// line of the log file ended by CR LF, indented by one tab per open scope, and optionally also
// goes to the debugger channel (standard error while TOLVENIX_DEBUG_OUTPUT is set).
//
// The first DDebugLog constructed becomes the current log, which the free functions of
// debuglogfunctions.h write to; its destruction clears that again.
//
// Construction flags:
//   kReopenPerLine       0x2     close and reopen the file after each line (survives a crash)
//   kAppend              0x4     continue an existing file instead of starting a new one
//   kCopyToDebugger      0x10    every line also goes to the debugger channel
//   kEnableAtOnce        0x2000  enable in the constructor
//   kEnableByEnvironment 0x4000  enable when the environment variable named by the switch
//                                name is set and not empty
//   kEnableByRegistry    0x8000  enable when the 32-bit value "Debug" of the key
//                                HKEY_CURRENT_USER\<switch name> is not 0
// Only the first of the last three that is given applies.
//
// The file is opened as a file of the user's own (DFile::openOwn), since its folder, the
// temporary folder above all, may be one where others can put something under its name first:
// a symbolic link there is not followed, another user's file or a hard link is not written, and
// a new file gets mode 0600. A log meant for the temporary folder when there is none (see
// common/temporaryfiles.h) has no file at all: FileName() is empty, the log is never written,
// and Problem() says why, as does one line on the debugger channel when the log is switched on.
//
// The file is opened with an exclusive advisory lock (flock). Where programs differ, the
// program hands in its Policy: whether a new file starts with the UTF-8 byte-order mark and
// CR LF; whether a log file that another program (or another DDebugLog) holds is opened under a
// numbered name instead, "Tolvenix_plexor.log" => "Tolvenix_plexor12345678.log"; whether the
// line "$trunc" empties the file; and a text put before each line copied to the debugger
// channel. The default policy has the first three and no prefix. The environment variables the
// log reads (the "%NAME%" folder, kEnableByEnvironment) come from the caller's Environment,
// by default the process's own.
//
// Every public operation is safe to call from any thread; lines of different threads never mix.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/dstring.h"

namespace common {

class DFile;

// How this program's log behaves where programs differ (see the header comment).
struct DDebugLogPolicy {
    bool byteOrderMark = true;          // a new file starts with the mark and CR LF
    bool numberedNameWhenHeld = true;   // a held file: a numbered name beside it, and the
                                        // failure reported on the debugger channel
    bool truncateCommand = true;        // the line "$trunc" empties the file
    std::string_view debuggerPrefix{};  // before each line copied to the debugger channel
};

class DDebugLog {
public:
    using Policy = DDebugLogPolicy;

    // The value of an environment variable; nullopt when it is not set.
    using Environment = std::function<std::optional<std::string>(const std::string& name)>;
    // The process's own environment.
    static std::optional<std::string> ProcessEnvironment(const std::string& name);

    enum Flags : uint32_t {
        kReopenPerLine = 0x2,
        kAppend = 0x4,
        kCopyToDebugger = 0x10,
        kEnableAtOnce = 0x2000,
        kEnableByEnvironment = 0x4000,
        kEnableByRegistry = 0x8000,
    };

    // `fileName` null or empty means "debug.log". `folder` null or empty means the user's
    // temporary folder; "%NAME%" means the value of the environment variable NAME (the
    // temporary folder when it is not set). `switchName` names the environment variable or
    // registry key of kEnableByEnvironment / kEnableByRegistry. `title` is the banner's first
    // text line. Null texts are allowed everywhere.
    explicit DDebugLog(const char* fileName = nullptr, const char* folder = nullptr,
                       uint32_t flags = 0, const char* switchName = nullptr,
                       const char* title = nullptr, const Policy& policy = Policy{},
                       const Environment& environment = ProcessEnvironment);
    ~DDebugLog();
    DDebugLog(const DDebugLog&) = delete;
    DDebugLog& operator=(const DDebugLog&) = delete;

    // The program's current log, or null when none exists.
    static DDebugLog* Current() { return current_.load(std::memory_order_acquire); }

    // Switches logging on: when the file is open or lines go to the debugger, only marks the
    // log enabled (and says so on the debugger channel); otherwise opens the file.
    void Enable();
    // Opens the log file, `name` replacing the file name when it is not blank. Without
    // `append` the file is emptied. Enables the log and returns 0, or returns -1 with the log
    // disabled and Problem() saying why; the debugger channel gets "Unable to open log file
    // <name> error= <errno>" when the policy has numbered names, and Problem() when there is no
    // file name at all (no temporary folder).
    int Open(const char* name, bool append);
    // Empties the log file (closes it and opens it again without append).
    void Truncate();
    // Closes the file and disables the log.
    void Close();

    // Writes one line. "$trunc" (any case) empties the file instead. A text with line feeds
    // is split at every LF and CR, and each piece that is not blank is written as a line:
    //   "a\r\n\r\nb" => "a", "b"
    void WriteLine(const char* text);
    // The composing operations join their parts with single spaces into one line; a null
    // part is left out but its space stays: ("Key:", nullptr) => "Key: ".
    void WriteText(const char* label, const char* text);
    void WriteTexts(const char* first, const char* second, const char* third);
    // Numbers in the log's form: ("Status", 404) => "Status 404 (0x194)", -5 => "-5 (0x-5)".
    void WriteSigned(const char* label, int32_t number);
    // 0x800C0005 => "2,148,270,085 (0x800c 0005)".
    void WriteUnsigned(const char* label, uint64_t number);
    // UTF-16 label and text, both converted to UTF-8.
    void WriteWide(const char16_t* label, const char16_t* text);

    // "<name detail>" (or "<name>" when the detail is blank), then one more tab of indentation.
    void EnterScope(const char* name, const char* detail);
    // One tab less, then "</name detail>" (or "</name>").
    void LeaveScope(const char* name, const char* detail);

    // The banner: 61 "=", the title, `programLine` (when given), the build line such as
    // "EXE Linux 64-bit UTF-8 GCC 12.2.0 Dec 15 2026 11:50:00", 61 "=", the system version
    // line such as "Linux version 6.1.0-18-amd64 (x86_64)", 61 "=".
    void WriteBanner(const char* programLine);

    // Lists the entries of `folder` whose names match `pattern` ("*.*" and "*" match every
    // name), "." and ".." included, one line each between lines of 46 "-":
    //   "     03/14/2026 09:26:53       <dir>  sub"
    //   "     03/14/2026 09:26:53         123  notes.txt"
    void ListDirectory(const char* folder, const char* pattern);

    bool IsEnabled() const { return enabled_.load(std::memory_order_relaxed); }
    bool IsAllowed() const { return allowed_; }
    bool IsOpen() const;
    // The full path of the log file (the numbered name after a fallback); empty when the log
    // belongs in the temporary folder and there is none.
    const DString& FileName() const { return fileName_; }
    // Why the log file is not written: there is no temporary folder to hold it, or the last
    // open failed; "" otherwise:
    //   "The diagnostic log /tmp/x/a.log is not written: it is a symbolic link"
    //   "The diagnostic log Tolvenix_plexor.log is not written: there is no private temporary
    //    folder ($TMPDIR, else /tmp/tolvenix-<uid> of this user alone): Not a directory"
    std::string Problem() const;
    const DString& Title() const { return title_; }
    int32_t Depth() const { return depth_.load(std::memory_order_relaxed); }
    const Policy& GetPolicy() const { return policy_; }
    bool ReopensPerLine() const { return reopenPerLine_; }
    bool Appends() const { return append_; }
    bool CopiesToDebugger() const { return copyToDebugger_; }
    // Starts or stops copying every line to the debugger channel (the flag kCopyToDebugger).
    void SetCopyToDebugger(bool copy);

private:
    // The one lock of every log in the process. WriteLine re-enters it for split lines and
    // for "$trunc", so it is recursive.
    static std::recursive_mutex& Lock();
    // Emits one line (no LF inside) with the current indentation; the lock is held.
    void EmitLine(std::string_view text);
    // Runs the "$trunc" and splitting rules; the lock is held.
    void WriteLineLocked(std::string_view text);
    // Opens fileName_ (or its numbered form) with `append`; the lock is held. 0 or -1.
    int OpenFile(bool append);
    // Opens exactly `path`: 0, or the errno value with problem_ saying why.
    int OpenPath(const DString& path, bool append);
    void CloseFile();
    // Sends a text to the debugger channel when lines go there or a message must be shown.
    void SendToDebugger(std::string_view text);
    // Empties scratch_ for a composed line; false when nothing may be written now.
    bool StartScratch();
    // Appends `text` to scratch_ unless it is null.
    void AppendPart(const char* text);
    // Appends "<name detail>" or "</name detail>" (`opening` "<" or "</") to scratch_.
    void AppendScopeTag(const char* opening, const char* name, const char* detail);
    // Writes the line composed in scratch_; the lock is held.
    void WriteScratch();

    static std::atomic<DDebugLog*> current_;

    std::unique_ptr<DFile> file_;
    DString scratch_;
    DString line_;
    DString title_;
    DString fileName_;
    std::string problem_;
    bool reopenPerLine_ = false;
    bool append_ = false;
    std::atomic<bool> enabled_{false};
    bool allowed_ = false;
    bool copyToDebugger_ = false;
    std::atomic<int32_t> depth_{0};
    Policy policy_;
    // Set while a line is being emitted, so that a report of a failed write, which would
    // log itself, is dropped instead of recursing.
    bool emitting_ = false;
};

}  // namespace common
