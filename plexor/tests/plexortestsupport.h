// Shared pieces of the plexor logic tests: a collection laid out in a temporary folder, the
// registry hives and the temporary folder redirected into it, a recording environment and a
// recording page view.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/registry.h"
#include "plexor/clocalbrowser.h"
#include "plexor/iplxview.h"
#include "plexor/localbrowserenvironment.h"
#include "testsupport/tempfolder.h"

namespace plexortest {

namespace fs = std::filesystem;

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Sets a registry value in the test's hives, creating the key.
inline void setRegistryValue(platform::RegistryRoot root, const std::string& key,
                             const std::string& name, const platform::RegistryValue& value) {
    platform::RegistryKey registryKey;
    ASSERT_EQ(registryKey.create(root, key), platform::RegistryStatus::kOk) << key;
    ASSERT_EQ(registryKey.writeValue(name, value), platform::RegistryStatus::kOk) << key;
}

inline void createRegistryKey(platform::RegistryRoot root, const std::string& key) {
    platform::RegistryKey registryKey;
    ASSERT_EQ(registryKey.create(root, key), platform::RegistryStatus::kOk) << key;
}

// What the fake local server was asked; the server functions are plain C functions, so their
// record is global.
struct FakeServer {
    int starts = 0;
    int ends = 0;
    std::vector<int> debugLogging;
    std::string rootFolder;
    std::vector<std::string> defaultDocuments;
    std::string scheme;
    std::string hostIn;
    bool endFieldsCleared = false;
    std::string endScheme;
    std::string endHost;
    void (*logWriter)(const char*) = nullptr;
    std::vector<unsigned long long> maxRequestBodies;  // each plxSetMaxRequestBody
    // The host text plxStart reports back; empty: leave the field alone.
    std::string reportedHost = "127.0.0.1:40123";
};

inline FakeServer& fakeServer() {
    static FakeServer server;
    return server;
}

inline void fakePlxStart(PlxStartupInfo* info) {
    FakeServer& server = fakeServer();
    ++server.starts;
    server.rootFolder = info->rootFolder ? info->rootFolder : "(null)";
    server.defaultDocuments.clear();
    for (const char* name = info->defaultDocuments; name && *name; name += strlen(name) + 1)
        server.defaultDocuments.push_back(name);
    server.scheme = info->scheme ? info->scheme : "(null)";
    server.hostIn = info->host ? info->host : "(null)";
    if (!server.reportedHost.empty())
        info->host = server.reportedHost.c_str();
}

inline void fakePlxEnd(PlxStartupInfo* info) {
    FakeServer& server = fakeServer();
    ++server.ends;
    server.endFieldsCleared = info->rootFolder == nullptr && info->defaultDocuments == nullptr;
    server.endScheme = info->scheme ? info->scheme : "(null)";
    server.endHost = info->host ? info->host : "(null)";
}

inline void fakePlxSetDebugLogging(int enable) {
    fakeServer().debugLogging.push_back(enable);
}

inline void fakePlxSetMaxRequestBody(unsigned long long bytes) {
    fakeServer().maxRequestBodies.push_back(bytes);
}

inline void fakePlxSetLogWriter(void (*writer)(const char*)) {
    fakeServer().logWriter = writer;
}

// A page view that records every request as one line of text.
class FakeView : public IPlxView {
public:
    void Stop() override { calls.push_back("Stop"); }
    void Navigate(const std::string& url, uint32_t flags, const std::string& frame) override {
        calls.push_back("Navigate " + url + " flags=" + std::to_string(flags) + " frame=" + frame);
    }
    void PostCommand(PlxCommand command) override {
        calls.push_back("Post " + std::to_string(static_cast<uint32_t>(command)));
    }
    void GoBack() override { calls.push_back("GoBack"); }
    void GoForward() override { calls.push_back("GoForward"); }
    void Refresh() override { calls.push_back("Refresh"); }
    void SetZoomLevel(int level) override { calls.push_back("Zoom " + std::to_string(level)); }
    void Print() override { calls.push_back("Print"); }
    void SetDocumentTitle(const std::string& title) override { calls.push_back("Title " + title); }
    intptr_t Identity() const override { return 7; }

    std::vector<std::string> calls;
};

// A collection in a temporary folder: <base>/top/root/data holds the program file "plexor", the
// home page "index.html" and (written by the test) "plexor.ini", <base>/top/root/cgi-bin the
// programs; the registry hives and the user's temporary folder lie in <base> as well.
class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_.emplace("plexor-test");
        base_ = folder_->path();
        top_ = base_ / "top";
        root_ = top_ / "root";
        data_ = root_ / "data";
        temp_ = base_ / "temp";
        fs::create_directories(data_);
        fs::create_directories(root_ / "cgi-bin");
        fs::create_directories(base_ / "registry");
        fs::create_directories(temp_);
        writeText(data_ / "plexor", "program");
        writeText(data_ / "index.html", "<p>home</p>");
        ::setenv("TOLVENIX_REGISTRY_DIR", (base_ / "registry").c_str(), 1);
        savedTmpdir_ = ::getenv("TMPDIR") ? ::getenv("TMPDIR") : "";
        ::setenv("TMPDIR", temp_.c_str(), 1);
        fakeServer() = FakeServer();
        // The program runs under the user's locale; tests fix it to UTF-8.
        platform::setCodePage("UTF-8");
    }

    void TearDown() override {
        browser_.reset();
        ::unsetenv("TOLVENIX_REGISTRY_DIR");
        if (savedTmpdir_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        folder_.reset();
        platform::setCodePage("");
    }

    void writeSettings(const std::string& options) {
        writeText(data_ / "plexor.ini", "[Options]\n" + options);
    }

    // The environment of a browser in this collection, recording what it is asked.
    LocalBrowserEnvironment environment() {
        LocalBrowserEnvironment environment;
        environment.programFileName = (data_ / "plexor").string();
        environment.engineMajorVersion = [this] { return engineVersion_; };
        environment.launchProgram = [this](const std::string& program, const std::string& folder) {
            launched_.push_back(program + " in " + folder);
            return 0;
        };
        environment.openInShell = [this](const std::string& url) {
            opened_.push_back(url);
            return 0;
        };
        environment.plxStart = &fakePlxStart;
        environment.plxEnd = &fakePlxEnd;
        environment.plxSetDebugLogging = &fakePlxSetDebugLogging;
        environment.plxSetMaxRequestBody = &fakePlxSetMaxRequestBody;
        environment.plxSetLogWriter = &fakePlxSetLogWriter;
        return environment;
    }

    CLocalBrowser& makeBrowser() {
        browser_ = std::make_unique<CLocalBrowser>(environment());
        return *browser_;
    }

    std::optional<testsupport::TempFolder> folder_;
    fs::path base_, top_, root_, data_, temp_;
    std::string savedTmpdir_;
    int engineVersion_ = 120;
    std::vector<std::string> launched_;
    std::vector<std::string> opened_;
    std::unique_ptr<CLocalBrowser> browser_;
};

}  // namespace plexortest
