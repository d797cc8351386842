// The C functions called the way the script utility calls them, and batch scripts.
#include "engine/tvxfunctions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tvxen600/tests/enginetestutil.h"

namespace {

using enginetest::TempFolder;

// What the init record's callbacks received.
struct Received {
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    std::vector<std::string> status;
};

void onError(void* user, const char* text) {
    // The engine hands back the pointer stored in userData unchanged, so this cast holds as long
    // as initRecord stores a Received there.
    static_cast<Received*>(user)->errors.push_back(text);
}
void onMessage(void* user, const char* text) {
    static_cast<Received*>(user)->messages.push_back(text);
}
void onStatus(void* user, int32_t number, const char* text) {
    // Number and text are joined into one string so that a test can compare both at once, as with
    // "8 Indexing complete".
    static_cast<Received*>(user)->status.push_back(std::to_string(number) + " " + text);
}

// Builds the init record with the three callbacks wired to `received`. The record holds just a raw
// pointer to it, so `received` has to outlive the engine's use of the callbacks.
std::unique_ptr<tvxInitInfo> initRecord(const std::string& home, const std::string& priv,
                                        Received* received) {
    auto info = std::make_unique<tvxInitInfo>();
    // Zeroing comes first: strncpy below copies at most size - 1 characters and adds no terminator
    // to a name that fills them, so the last byte must already be 0.
    std::memset(info.get(), 0, sizeof(tvxInitInfo));
    info->size = sizeof(tvxInitInfo);
    std::strncpy(info->homeDir, home.c_str(), sizeof info->homeDir - 1);
    std::strncpy(info->privateDir, priv.c_str(), sizeof info->privateDir - 1);
    info->errorCallback = onError;
    info->messageCallback = onMessage;
    info->statusCallback = onStatus;
    info->userData = received;
    return info;
}

TEST(CFunctionsTest, TextConversionsKeepTheirBounds) {
    const uint16_t source[] = {'c', 'a', 'f', 0xE9, 0xD83D, 0xDE00, 0};
    char utf8[32];
    // Six units are passed, without the closing 0: c, a and f give 3 bytes, 0xE9 gives 2 and the
    // surrogate pair 0xD83D 0xDE00 gives 4, so 9. The terminator is not counted in the result.
    EXPECT_EQ(tvxUtf16ToUtf8(utf8, sizeof utf8, source, 6, 0), 9);
    EXPECT_STREQ(utf8, "caf\xC3\xA9\xF0\x9F\x98\x80");
    char small[5];
    // Of the 5 bytes one goes to the terminator, which leaves 4. After "caf" a single byte is free
    // and é needs two, so the text ends at 3.
    EXPECT_EQ(tvxUtf16ToUtf8(small, sizeof small, source, 6, 0), 3) << "é is not cut in two";
    EXPECT_STREQ(small, "caf");

    uint16_t units[16];
    // With a length of -1 the text runs to its terminator. Its 9 bytes become 6 units, the emoji
    // taking two of them, and a 0 follows at units[6].
    EXPECT_EQ(tvxUtf8ToUtf16(units, 16, "caf\xC3\xA9\xF0\x9F\x98\x80", -1, 0), 6);
    EXPECT_EQ(units[3], 0xE9);
    EXPECT_EQ(units[4], 0xD83D);
    EXPECT_EQ(units[6], 0);
    // The capacity counts the closing 0 too: room for 3 units holds "ab" and the terminator.
    EXPECT_EQ(tvxUtf8ToUtf16(units, 3, "abcdef", 6, 0), 2);
    EXPECT_EQ(units[2], 0);
    // The byte 0xFF cannot occur in UTF-8. It becomes one replacement character instead of ending
    // the conversion, so the count is 3.
    EXPECT_EQ(tvxUtf8ToUtf16(units, 16, "ab\xFF", 3, 0), 3);
    EXPECT_EQ(units[2], 0xFFFD);
}

TEST(CFunctionsTest, ScriptUtilityOrderRunsAScriptAndReportsItsErrors) {
    TempFolder folder;
    folder.Write("docs/a.txt", "apple pie");
    folder.Write("docs/b.txt", "banana split");
    const std::string script = folder.Write(
        "run.txt", "# builds and searches an index\nset IndexPath " + folder.Path("index") +
                       "\nfrobnicate now\nset ToAddDir \"" + folder.Path("docs") +
                       "\"\nindex create add\nsearch apple\nset Fuzziness lots\nsearch (apple\n");

    tvxVersionRecord version{};
    tvxGetVersion(&version);
    EXPECT_EQ(version.major, 6);

    tvxStartDebugLog(folder.Path("tolvenix.log").c_str());
    tvxWriteDebugLog("\r\n==== scriva ====\r\n");

    auto options = std::make_unique<EngineOptionsRecord>();
    std::memset(options.get(), 0, sizeof(EngineOptionsRecord));
    // The size has to be set before the call and again after each wipe, since a record with
    // another size is refused with status -1.
    options->size = sizeof(EngineOptionsRecord);
    int32_t status = 0;
    tvxGetOptions(options.get(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(options->stemmingChar, '~');
    options->configFilesLocated = 1;
    options->configMarker = 8738;
    options->maxStoredFieldSize = 128;
    std::strcpy(options->noiseWordList, "noise.dat");
    tvxSetOptions(options.get(), &status);
    EXPECT_EQ(status, 0);
    // The record is wiped so that the values checked next can come from the engine alone and not
    // from what was set above.
    std::memset(options.get(), 0, sizeof(EngineOptionsRecord));
    options->size = sizeof(EngineOptionsRecord);
    tvxGetOptions(options.get(), &status);
    EXPECT_EQ(options->maxStoredFieldSize, 128);
    EXPECT_EQ(options->configMarker, 8738);
    EXPECT_STREQ(options->noiseWordList, "noise.dat");

    Received received;
    auto info = initRecord(folder.Path(), folder.Path("private"), &received);
    status = 0;
    tvxInitialize(info.get(), &status);
    EXPECT_EQ(status & 0xFFFF, 0);
    EXPECT_EQ(info->errorCode, 0u);

    char name[256] = {};
    std::strncpy(name, script.c_str(), sizeof name - 1);
    int32_t flag = 1;
    tvxRunBatchScript(name, &flag);
    EXPECT_EQ(flag, 3);
    ASSERT_EQ(received.errors.size(), 3u);
    EXPECT_EQ(received.errors[0], "Line 3: unknown command \"frobnicate\"");
    // rfind with position 0 matches just at the start, so this checks the beginning of the message
    // and leaves its ending open.
    EXPECT_EQ(received.errors[1].rfind("Line 7: the setting Fuzziness needs a number", 0), 0u);
    EXPECT_EQ(received.errors[2].rfind("Line 8: Request error at position 1", 0), 0u);
    const auto said = [&](const std::string& text) {
        for (const std::string& m : received.messages) {
            if (m.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(said("Index " + folder.Path("index") + ": 2 documents"));
    EXPECT_TRUE(said("Found 1 documents with 1 hits for apple"));
    EXPECT_TRUE(said(folder.Path("docs/a.txt") + " (1 hits: 1)"));
    EXPECT_FALSE(received.status.empty());
    EXPECT_EQ(received.status.back(), "8 Indexing complete");

    // strncpy fills the rest of the buffer with zeros, so nothing of the earlier script name is
    // left behind.
    std::strncpy(name, folder.Path("missing.txt").c_str(), sizeof name - 1);
    // `flag` still holds 3 from the first run, so the 1 checked below was written by this call.
    tvxRunBatchScript(name, &flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(received.errors.back(), "Unable to open batch script " + folder.Path("missing.txt"));

    status = 0;
    tvxShutdown(&status);
    EXPECT_EQ(status, 0);
    info.reset();  // the caller may free its records after shutdown

    EXPECT_NE(folder.read("tolvenix.log").find("==== scriva ===="), std::string::npos);
}

TEST(CFunctionsTest, FailedInitializationReportsItsCode) {
    TempFolder folder;
    Received received;
    auto info = initRecord(folder.Path("no-home"), "", &received);
    int32_t status = 0;
    tvxInitialize(info.get(), &status);
    EXPECT_NE(status & 0xFFFF, 0);
    // The failure shows in three places: the low 16 bits of the status, the record's errorCode and
    // a single error message that names the folder.
    EXPECT_EQ(info->errorCode, 1u);
    ASSERT_EQ(received.errors.size(), 1u);
    EXPECT_NE(received.errors[0].find("no-home"), std::string::npos);
    tvxShutdown(&status);

    EngineOptionsRecord wrongSize{};
    wrongSize.size = 100;
    tvxGetOptions(&wrongSize, &status);
    EXPECT_EQ(status, -1);
}

}  // namespace
