// libtvxsearchserve.so: tvxsearch --serve through cpp-httplib.
#include "tvxsearch/serve/httpserve.h"

#include <httplib.h>

#include <iostream>

extern "C" __attribute__((visibility("default"))) int tvxsearchServe(
    const std::string& host, int port, size_t maxBody, const tvxsearch::HttpHandler& handler,
    std::string& error) {
    try {
        httplib::Server server;
        server.set_payload_max_length(maxBody);
        const auto handle = [&handler](const httplib::Request& request,
                                       httplib::Response& response) {
            int status = 500;
            std::string type = "text/plain";
            std::string body;
            handler(request.method, request.target, request.get_header_value("Content-Type"),
                    request.body, status, type, body);
            response.status = status;
            response.set_content(body, type.c_str());
        };
        server.Get(".*", handle);
        server.Post(".*", handle);
        int bound = port;
        if (port == 0) {
            bound = server.bind_to_any_port(host.c_str());
        } else if (!server.bind_to_port(host.c_str(), port)) {
            bound = -1;
        }
        if (bound < 0) {
            error = "cannot listen on " + host + ":" + std::to_string(port);
            return 1;
        }
        // Tests and scripts read the address from the first line.
        std::cout << "tvxsearch: serving http://" << host << ":" << bound << "/" << std::endl;
        return server.listen_after_bind() ? 0 : 1;
    } catch (const std::exception& e) {
        error = e.what();
        return 1;
    }
}
