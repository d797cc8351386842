// The exported C functions: one engine for the process, driven by the ordinal table.
#include <cstring>
#include <mutex>
#include <string>

#include "engine/server.h"
#include "engine/servermessagehandler.h"
#include "engine/tvxfunctions.h"
#include "tvxen600/api/batchscript.h"
#include "tvxen600/api/optionsrecord.h"
#include "tvxen600/api/servercore.h"
#include "tvxen600/support/utf8.h"

namespace {

using tvxengine::Server;

// The callbacks of the last init record, copied so the caller's record may go.
struct Callbacks {
    // Each callback may be null and is tested before it is called. userData is handed back
    // untouched as the first argument.
    tvxTextCallback error = nullptr;
    tvxTextCallback message = nullptr;
    tvxNumberTextCallback status = nullptr;
    void* userData = nullptr;
};

// Passes the engine's messages to the init record's callbacks.
class CallbackMessages : public tvxengine::ServerMessageHandler {
public:
    // Replaced by tvxInitialize and reset by tvxShutdown, both under the engine's mutex. The
    // status callback is not used by this class; tvxRunBatchScript passes job steps to it.
    Callbacks callbacks;
    void ReceiveErrorMessage(const std::string& m) override {
        if (callbacks.error) {
            // The pointer belongs to `m`, so a callback that wants to keep the text must copy it
            // before returning.
            callbacks.error(callbacks.userData, m.c_str());
        }
    }
    void ReceiveInfoMessage(const std::string& m) override {
        if (callbacks.message) {
            callbacks.message(callbacks.userData, m.c_str());
        }
    }
    // No callback can return an answer, so the question is shown as a message and answered with
    // no.
    bool ReceiveQuestion(const std::string& m) override {
        ReceiveInfoMessage(m);
        return false;
    }
};

// The server is given a pointer to `messages`, so both live in one object that stays at a fixed
// address.
struct Engine {
    std::mutex mutex;  // one C call at a time
    Server server;
    CallbackMessages messages;
};

Engine& engine() {
    // Built by the first call that needs it; C++ makes this initialization thread-safe, so two
    // first callers still share one engine.
    static Engine* instance = new Engine;  // never destroyed: callers may run until exit
    return *instance;
}

// Reads a fixed-size character field that need not end in a zero: a char[4] filled with abcd gives
// "abcd", without reading on into the next field.
template <size_t N>
std::string fieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

extern "C" {

// Returns the bytes written, not counting the closing zero. A negative sourceUnits means the
// source ends at its first zero unit; otherwise exactly that many units are read, zeros included.
// A null source gives an empty string.
int32_t tvxUtf16ToUtf8(char* dest, int32_t destSize, const uint16_t* source, int32_t sourceUnits,
                       int32_t flags) {
    (void)flags;
    if (dest == nullptr || destSize <= 0) {
        return 0;
    }
    std::string bytes;
    if (source != nullptr) {
        size_t units = 0;
        if (sourceUnits < 0) {
            while (source[units] != 0) {
                ++units;
            }
        } else {
            units = static_cast<size_t>(sourceUnits);
        }
        // Lays the units out low byte first whatever the machine's byte order, which is the form
        // passed to the converter.
        std::string little(units * 2, '\0');
        for (size_t i = 0; i < units; ++i) {
            little[2 * i] = static_cast<char>(source[i] & 0xFF);
            little[2 * i + 1] = static_cast<char>(source[i] >> 8);
        }
        bytes = tvxengine::detail::utf16BytesToUtf8(little, false);
    }
    // One byte is kept for the closing zero. If the first byte left out is a continuation byte,
    // the cut moves back to the start of that character: "aé" is 3 bytes, so a destSize of 3 first
    // gives length 2, then 1, and only "a" is written.
    size_t length = std::min(bytes.size(), static_cast<size_t>(destSize - 1));
    while (length > 0 && length < bytes.size() &&
           (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) {
        --length;  // never cut a character in two
    }
    std::memcpy(dest, bytes.data(), length);
    dest[length] = '\0';
    return static_cast<int32_t>(length);
}

// Returns the units written, not counting the closing zero. A negative sourceBytes means a
// zero-terminated source. Output stops at the first character that does not fit, so the result may
// be shorter than the text.
int32_t tvxUtf8ToUtf16(uint16_t* dest, int32_t destUnits, const char* source, int32_t sourceBytes,
                       int32_t flags) {
    (void)flags;
    if (dest == nullptr || destUnits <= 0) {
        return 0;
    }
    const std::string_view text = source == nullptr ? std::string_view()
                                  : sourceBytes < 0
                                      ? std::string_view(source)
                                      : std::string_view(source, static_cast<size_t>(sourceBytes));
    const size_t room = static_cast<size_t>(destUnits - 1);
    size_t written = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const char32_t cp = tvxengine::detail::decodeUtf8(text, pos);
        // Code points from 0x10000 up need two units, written both or not at all. For U+1F600 the
        // remainder is 0xF600, giving 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            if (written + 2 > room) {
                break;
            }
            dest[written++] = static_cast<uint16_t>(0xD800 + ((cp - 0x10000) >> 10));
            dest[written++] = static_cast<uint16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            if (written + 1 > room) {
                break;
            }
            dest[written++] = static_cast<uint16_t>(cp);
        }
    }
    dest[written] = 0;
    return static_cast<int32_t>(written);
}

// A null or empty path passes mode 0, any other path mode 1. Exceptions stop here, as in the other
// catch blocks, because they must not reach a C caller.
void tvxStartDebugLog(const char* path) {
    try {
        Engine& e = engine();
        std::lock_guard<std::mutex> lock(e.mutex);
        e.server.SetDebugLogging(path ? path : "", path && *path ? 1 : 0);
    } catch (...) {
    }
}

void tvxWriteDebugLog(const char* text) {
    try {
        Engine& e = engine();
        e.server.Core()->Log().Write(text ? text : "");
    } catch (...) {
    }
}

void tvxGetOptions(EngineOptionsRecord* record, int32_t* status) {
    // Stays -1 unless the whole copy succeeds, so a null record, a wrong size or an exception all
    // report failure. The caller must fill in `size` first, and it has to match exactly.
    int32_t result = -1;
    try {
        if (record != nullptr && record->size == sizeof(EngineOptionsRecord)) {
            Engine& e = engine();
            std::lock_guard<std::mutex> lock(e.mutex);
            tvxengine::detail::optionsToRecord(e.server.Core()->Options(), *record);
            result = 0;
        }
    } catch (...) {
    }
    if (status) {
        *status = result;
    }
}

void tvxSetOptions(const EngineOptionsRecord* record, int32_t* status) {
    int32_t result = -1;
    try {
        if (record != nullptr && record->size == sizeof(EngineOptionsRecord)) {
            Engine& e = engine();
            std::lock_guard<std::mutex> lock(e.mutex);
            auto core = e.server.Core();
            // The current options are read and the new ones stored under one lock, so no other
            // locked call can change them in between.
            core->SetOptions(tvxengine::detail::optionsFromRecord(*record, core->Options()));
            result = 0;
        }
    } catch (...) {
    }
    if (status) {
        *status = result;
    }
}

void tvxInitialize(tvxInitInfo* info, int32_t* status) {
    int32_t result = 1;
    try {
        // A larger record is accepted here, unlike the options records; only the fields known to
        // this struct are used.
        if (info != nullptr && info->size >= sizeof(tvxInitInfo)) {
            Engine& e = engine();
            std::lock_guard<std::mutex> lock(e.mutex);
            // Callbacks, directories and handler are set before Initialize, so that it runs with
            // the new directories and its messages can reach the caller.
            e.messages.callbacks = Callbacks{info->errorCallback, info->messageCallback,
                                             info->statusCallback, info->userData};
            e.server.SetHomeDir(fieldText(info->homeDir));
            e.server.SetPrivateDir(fieldText(info->privateDir));
            e.server.SetMessageHandler(&e.messages);
            const int error = e.server.Initialize();
            // Filled in only when Initialize returns; after an exception the caller sees status 1
            // and its old errorCode.
            info->errorCode = static_cast<uint32_t>(error);
            result = error == tvxengine::kInitOk ? 0 : 1;
        }
    } catch (...) {
    }
    if (status) {
        *status = result;
    }
}

// Reports the number of script errors as the status. It starts at 1, so an exception counts as one
// error. The mutex is held for the whole script, so a callback must not call back into a function
// that locks it.
void tvxRunBatchScript(char* scriptName, int32_t* status) {
    int32_t errors = 1;
    try {
        Engine& e = engine();
        std::lock_guard<std::mutex> lock(e.mutex);
        const Callbacks callbacks = e.messages.callbacks;
        tvxengine::detail::ScriptOutput output;
        output.message = [callbacks](const std::string& text) {
            if (callbacks.message) {
                callbacks.message(callbacks.userData, text.c_str());
            }
        };
        output.error = [callbacks](const std::string& text) {
            if (callbacks.error) {
                callbacks.error(callbacks.userData, text.c_str());
            }
        };
        output.status = [callbacks](int number, const std::string& text) {
            if (callbacks.status) {
                callbacks.status(callbacks.userData, number, text.c_str());
            }
        };
        // Reads at most 256 bytes of the name, which need not be zero-terminated if it fills them
        // all.
        const std::string name =
            scriptName ? std::string(scriptName, strnlen(scriptName, 256)) : std::string();
        // The script object lives for this call alone, so the results of a "search" do not carry
        // over to the next script.
        errors = tvxengine::detail::BatchScript(e.server, output).RunFile(name);
    } catch (...) {
    }
    if (status) {
        *status = errors;
    }
}

void tvxShutdown(int32_t* status) {
    try {
        Engine& e = engine();
        std::lock_guard<std::mutex> lock(e.mutex);
        // The handler and callbacks are detached only afterwards, so messages sent during the
        // shutdown still get through. The engine object itself stays and can be initialized again.
        e.server.Shutdown();
        e.server.SetMessageHandler(nullptr);
        e.messages.callbacks = Callbacks();
    } catch (...) {
    }
    if (status) {
        *status = 0;
    }
}

void tvxGetVersion(tvxVersionRecord* record) {
    if (record == nullptr) {
        return;
    }
    Engine& e = engine();
    // Clears the record first, so whatever is not set below reads as zero.
    std::memset(record, 0, sizeof *record);
    record->major = static_cast<uint16_t>(e.server.MajorVersion());
    record->minor = static_cast<uint16_t>(e.server.MinorVersion());
    record->build = static_cast<uint32_t>(e.server.Build());
}

}  // extern "C"
