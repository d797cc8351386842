// C interface of the local collection server.
//
// The collection browser starts one server per run. It answers on 127.0.0.1 at an ephemeral
// port from the collection's data folder and runs the programs of the root folder's "cgi-bin"
// folder (the root folder is the parent of the data folder). The browser side maps
// http://localhost/... to the address that plxStart reports and adds the per-run secret header
// to every request; requests without it, with a foreign Host, or with a path that leaves its
// folder are refused.
//
// While a server runs, or once one has run, a normal exit of the process and SIGTERM, SIGINT or
// SIGHUP (those the program has left at their default action) first end the process group of
// every cgi-bin program still running, so that none outlives the browser.
//
// No function here throws or reports failure to the caller; failures are written to the log
// (see plxSetDebugLogging). Every function may be called from any thread.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Name of the request header that must carry the per-run secret (plxRequestSecret).
#define PLX_SECRET_HEADER "X-Plx-Secret"

// The start-up record, passed by reference to plxStart and plxEnd. Four pointers in this
// order; on x86-64 Linux each is 8 bytes wide, so the record is 32 bytes with the fields at
// offsets 0, 8, 16 and 24. The caller owns every text it puts in; plxStart only reads them
// during the call.
typedef struct PlxStartupInfo {
    // The data folder (UTF-8, no trailing separator): the root of http://localhost.
    const char* rootFolder;
    // Default documents of a folder, tried in order: NUL-terminated names one after the other,
    // ended by an empty name ("index.htm\0index.html\0\0"). Null gives "default.htm",
    // "default.html", "index.htm", "index.html".
    const char* defaultDocuments;
    // "http://"; read by neither call.
    const char* scheme;
    // In: "localhost". Out of plxStart: "127.0.0.1:PORT", a text owned by the server and valid
    // until plxEnd. Left unchanged when the server cannot start.
    const char* host;
} PlxStartupInfo;

// Starts the server on the data folder of `info` and points info->host at its address. While
// a server runs, a further call starts nothing and only reports the running server's address.
void plxStart(PlxStartupInfo* info);

// Stops the server: running cgi-bin programs are killed, and the texts handed out by plxStart
// and plxRequestSecret become invalid. Harmless when no server runs. `info` may be null.
void plxEnd(PlxStartupInfo* info);

// The largest request body the server takes (a POST to a cgi-bin program), in bytes; a larger
// one is answered "413 Content Too Large" without being read. 0 restores the default of 64 MB
// (67,108,864 bytes). Applies to servers started afterwards.
void plxSetMaxRequestBody(unsigned long long bytes);

// Kills (SIGKILL) the process group of every cgi-bin program that runs now. Safe to call from
// a signal handler.
void plxEndPrograms(void);

// Not 0: every request is logged (method, path, status, bytes, milliseconds), and so are
// start-up failures. 0 switches that off.
void plxSetDebugLogging(int enable);

// Where log lines go: `writer` gets each line without a line end, one call at a time, from the
// server's threads. Null (the default) writes to standard error, and only while
// TOLVENIX_DEBUG_OUTPUT is set.
void plxSetLogWriter(void (*writer)(const char* line));

// Where the status of each answered request goes: `observer` gets the request target (path and
// query as the request line gave them) and the status code, before the answer is sent, from
// the server's threads, at the same time for requests on different connections. Requests
// whose request line could not be read are not reported. Null (the default) reports nothing.
void plxSetStatusObserver(void (*observer)(const char* target, int status));

// The value of the PLX_SECRET_HEADER header for the running server: 64 hexadecimal digits
// drawn from the system's random source at plxStart, valid until plxEnd. Null when no server
// runs.
const char* plxRequestSecret(void);

#ifdef __cplusplus
}
#endif
