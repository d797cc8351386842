// Reads arbitrary bytes as the output of a cgi-bin program. An accepted response has a
// three-digit status, headers the server may pass on (tokens for names, no line breaks, none
// of the fields the server sets itself), and a body that is the tail of the output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/scratchfolder.h"
#include "platform/asciitext.h"
#include "plxprot/cgiresponse.h"
#include "plxprot/httpmessage.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string output(reinterpret_cast<const char*>(data), size);
    const auto response = plxprot::CgiResponse::parse(output);
    if (!response)
        return 0;
    check(response->status() >= 100 && response->status() <= 999);
    check(output.size() >= response->body().size() &&
          output.compare(output.size() - response->body().size(), std::string::npos,
                         response->body()) == 0);
    for (const auto& [name, value] : response->headers()) {
        check(plxprot::isHttpToken(name));
        check(value.find_first_of("\r\n") == std::string::npos);
        for (const char* framing :
             {"Status", "Connection", "Content-Length", "Keep-Alive", "Transfer-Encoding"})
            check(!platform::ascii::equalsIgnoringCase(name, framing));
    }
    check(response->contentType().find_first_of("\r\n") == std::string::npos);
    if (response->isLocalRedirect())
        check(!response->location().empty() && response->location()[0] == '/');
    return 0;
}
