// libtvxsearchserve.so: tvxsearch --serve on the project's own HTTP layer (serve/searchserver.h).
#include "tvxsearch/serve/httpserve.h"

#include <iostream>

#include "tvxsearch/serve/searchserver.h"

extern "C" __attribute__((visibility("default"))) int tvxsearchServe(
    const std::string& host, int port, size_t maxBody, const tvxsearch::HttpHandler& handler,
    std::string& error) {
    try {
        tvxsearch::serve::ServerSettings settings;
        settings.host = host;
        settings.port = port;
        settings.maxBody = maxBody;
        tvxsearch::serve::SearchServer server(settings, handler);
        if (!server.listen(error)) {
            return 1;
        }
        // Tests and scripts read the address from the first line.
        std::cout << "tvxsearch: serving http://" << host << ":" << server.port() << "/"
                  << std::endl;
        server.run();
        return 0;
    } catch (const std::exception& e) {
        error = e.what();
        return 1;
    }
}
