// tvxsearch: the search program of a collection (run through CGI) and a web search server.
//
//   tvxsearch                         answers one CGI request (REQUEST_METHOD and the rest set)
//   tvxsearch --serve [ADDRESS] --index-root FOLDER
//                                     serves HTTP on ADDRESS (default 127.0.0.1:8080)
//   tvxsearch --build-index [--index FOLDER --documents FOLDER [--include/--exclude PATTERNS]]
//                                     builds or updates a collection's index
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "common/helpandversion.h"
#include "platform/privatemodule.h"
#include "platform/programpath.h"
#include "platform/sharedlibrary.h"
#include "tvxsearch/cgi.h"
#include "tvxsearch/collection.h"
#include "tvxsearch/searchservice.h"
#include "tvxsearch/serve/httpserve.h"
#include "tvxsearch/websearch.h"

using namespace tvxsearch;

namespace {

// Also printed by usageError(), so a change here shows in error output as well as in the help.
const char* const kUsage =
    "Usage: tvxsearch                      answer one CGI request\n"
    "       tvxsearch --serve [HOST:PORT] --index-root FOLDER\n"
    "                                      serve searches over HTTP (default 127.0.0.1:8080)\n"
    "       tvxsearch --build-index [--index FOLDER --documents FOLDER [--include/--exclude "
    "PATTERNS]]\n"
    "                                      build or update a collection's index\n"
    "       tvxsearch --help | --version\n"
    "Settings are read from the program file's name with \".ini\" added (see the manual).\n";

// Returns 2 so that callers can pass it straight on as the exit code; a module that cannot be
// loaded or an index that cannot be built gives 1.
int usageError(const std::string& text) {
    std::cerr << "tvxsearch: " << text << "\n" << kUsage;
    return 2;
}

// Splits the address, loads the server module and runs it with a handler that passes requests to
// one WebSearch. Returns 2 for a bad address, 1 when the module cannot be loaded, otherwise the
// server's own result.
int serve(const std::string& address, const ServiceSettings& settings) {
    std::string host = "127.0.0.1";
    std::string portText = address;
    if (const size_t colon = address.rfind(':'); colon != std::string::npos) {
        host = colon == 0 ? host : address.substr(0, colon);
        portText = address.substr(colon + 1);
    }
    char* end = nullptr;
    const long port = std::strtol(portText.c_str(), &end, 10);
    // The whole port text must be a number: "80a" leaves end on the a, and "host:" leaves an empty
    // text, which strtol alone would turn into 0.
    if (portText.empty() || *end != '\0' || port < 0 || port > 65535) {
        return usageError("not an address to listen on: " + address);
    }
    // The server lives in a private module of its own (serve/httpserve.h).
    const std::string path = platform::findPrivateModule(kServeLibrary);
    // entry points into this module, so it has to stay loaded while the server runs. Being
    // declared before search and handler, it is destroyed after them.
    platform::SharedLibrary library;
    std::string error;
    ServeEntry entry = nullptr;
    if (library.Open(path.empty() ? kServeLibrary : path, error)) {
        // The compiler cannot check this cast: the exported function must match ServeEntry
        // exactly.
        entry = reinterpret_cast<ServeEntry>(library.Symbol(kServeEntry, error));
    }
    if (entry == nullptr) {
        std::cerr << "tvxsearch: the server part cannot be loaded: " << error << "\n";
        return 1;
    }
    // The engine, the settings and the reply cache live as long as the server.
    WebSearch search(settings);
    // Holds search by reference, so the server must make no more calls once entry has returned.
    const HttpHandler handler = [&search](const ServeRequest& request, ServeReply& reply) {
        Reply answer = search.answer(request.method, request.target, request.contentType,
                                     request.body, request.clientGone);
        reply.status = answer.status;
        reply.contentType = std::move(answer.contentType);
        reply.body = std::move(answer.body);
    };
    const int result = entry(host, static_cast<int>(port), kMaxFormBytes, handler, error);
    if (result != 0) {
        std::cerr << "tvxsearch: " << error << "\n";
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (common::answerHelpOrVersion(argc, argv, "tvxsearch", kUsage, std::cout))
        return 0;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string programPath;
    platform::programFilePath(programPath);
    // The settings are read first and the options below are written over them, so the command line
    // wins.
    ProgramSettings settings = readProgramSettings(programPath);

    if (args.empty()) {
        if (std::getenv("REQUEST_METHOD") == nullptr) {
            return usageError("no CGI request (REQUEST_METHOD is not set) and no option given");
        }
        return runCgi(settings);
    }
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (first == "--version") {
        std::cout << common::versionLine("tvxsearch") << '\n';
        return 0;
    }
    std::string address = "127.0.0.1:8080";
    bool build = false;
    bool serving = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. Returns false when the option is the last argument.
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        if (a == "--serve") {
            serving = true;
            // The address is optional: "--serve --index-root F" keeps the default, since the next
            // argument starts with "--".
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                address = args[++i];
            }
        } else if (a == "--build-index") {
            build = true;
        } else if (a == "--index-root"  ? !value(settings.service.indexRoot)
                   : a == "--index"     ? !value(settings.service.indexFolder)
                   : a == "--documents" ? !value(settings.service.documentsFolder)
                   : a == "--include"   ? !value(settings.include)
                   : a == "--exclude"   ? !value(settings.exclude)
                   : a == "--template"  ? !value(settings.service.templateFile)
                                        : true) {
            // The chain of conditions above is true on failure. For "--index F", value() stores F
            // and returns true, its negation is false and the loop goes on; a missing value or an
            // unlisted name ends here.
            return usageError(a.rfind("--", 0) == 0 ? "option " + a + " needs a value or is unknown"
                                                    : "unexpected argument " + a);
        }
    }
    // Building is tested first: with both --build-index and --serve the index is built and the
    // program ends. The folders may also come from the settings.
    if (build) {
        if (settings.service.indexFolder.empty() || settings.service.documentsFolder.empty()) {
            return usageError("--build-index needs the index and documents folders");
        }
        // An empty string means success; other text is printed and the exit code is 1.
        const std::string errors =
            buildCollectionIndex(settings.service.indexFolder, settings.service.documentsFolder,
                                 settings.include, settings.exclude);
        if (!errors.empty()) {
            std::cerr << "tvxsearch: " << errors << "\n";
        }
        return errors.empty() ? 0 : 1;
    }
    if (serving) {
        if (settings.service.indexRoot.empty()) {
            return usageError("--serve needs --index-root FOLDER");
        }
        settings.service.indexFolder.clear();  // a server answers for the indexes of its root
        settings.service.scriptName = "/";
        return serve(address, settings.service);
    }
    if (std::getenv("REQUEST_METHOD") != nullptr) {
        return runCgi(settings);  // folders given on the command line of a CGI wrapper
    }
    return usageError("nothing to do");
}
