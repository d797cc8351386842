// The answers tvxsearch's server gives by itself, and the one byte range it serves of a reply.
#pragma once

#include <string>

#include "plxprot/httpmessage.h"
#include "tvxsearch/serve/httpserve.h"

namespace tvxsearch::serve {

// A plain-text answer that says why a request is refused (400, 405, 413, 414, 431, 501, 503,
// 505): "413" => "The search form is larger than 64 KB".
ServeReply refusalReply(int status);

// Serves one byte range of a whole reply (`header` is the request's Range field): 206 with that
// part, or 416 for a range past its end; several ranges, or another unit, leave it whole.
void applyRange(plxprot::HttpResponse& response, const std::string& header);

}  // namespace tvxsearch::serve
