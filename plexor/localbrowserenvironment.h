// LocalBrowserEnvironment: everything CLocalBrowser takes from outside the browser's logic.
//
// The Qt program fills it from the real system (System(), plus the web engine's version);
// tests fill it with fakes that record what the logic asked for. A function left empty does
// nothing and, where it returns a value, gives 0.
#pragma once

#include <functional>
#include <string>

#include "plxprot/plxprot.h"

struct LocalBrowserEnvironment {
    // Full name of the program file. Its folder is the collection's data folder when it holds
    // a collection (a copy of the program placed in the collection's data folder); otherwise
    // the collection comes from the places below (CPlxCollectionChoice).
    std::string programFileName;
    // The collection named on the command line (a folder, a file in it, or a file:// URL of
    // either); empty: none.
    std::string collectionPath;
    // The data folder of the sample collection installed beside the program; empty: none.
    std::string installedSampleFolder;
    // Major version of the embedded web engine (its Chromium version); 0 when unknown.
    std::function<int()> engineMajorVersion;
    // Starts `program` with no arguments in `workingFolder`, without a shell and without
    // waiting for it. Returns 0 or an errno value.
    std::function<int(const std::string& program, const std::string& workingFolder)> launchProgram;
    // Hands `url` to the user's default web browser. Returns 0 or an errno value.
    std::function<int(const std::string& url)> openInShell;
    // The local collection server.
    void (*plxStart)(PlxStartupInfo* info) = nullptr;
    void (*plxEnd)(PlxStartupInfo* info) = nullptr;
    void (*plxSetDebugLogging)(int enable) = nullptr;
    // The largest request body the server takes (plxSetMaxRequestBody).
    void (*plxSetMaxRequestBody)(unsigned long long bytes) = nullptr;
    // Where the server's request log lines go (plxSetLogWriter).
    void (*plxSetLogWriter)(void (*writer)(const char* line)) = nullptr;
    // Names the program for the systemd journal, which then takes its debugger text while
    // TOLVENIX_DEBUG_OUTPUT is not set (platform/debugchannel.h).
    void (*sendDebugOutputToJournal)(const std::string& identifier) = nullptr;

    // This process: its own program file, the sample collection installed beside it,
    // programs started as child processes that nobody waits for, the desktop's opener, and the
    // local server of plxprot. The web engine's version and the command line's collection are
    // left to the caller (0 and none until they are set).
    static LocalBrowserEnvironment System();

    // The installed sample collection's data folder for a program in `programFolder`, as
    // cmake --install lays it out (the share folder fixed when the build is configured):
    //   "/opt/tolvenix/bin" => "/opt/tolvenix/share/tolvenix/samples/collection/data"
    static std::string InstalledSampleFolder(const std::string& programFolder);
};
