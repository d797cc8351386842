// Small answers the server gives by itself: error statuses and redirects.
#pragma once

#include <string>

#include "plxprot/httpmessage.h"

namespace plxprot {

// The reason phrase of the statuses this server sends ("Not Found"); "Error" for others.
const char* reasonPhrase(int status);

// Sets `status` with a short HTML body naming it ("404 Not Found").
void setStatusResponse(HttpResponse& res, int status);

// A 301 to `location` (a path on this server, already encoded).
void setRedirectResponse(HttpResponse& res, const std::string& location);

}  // namespace plxprot
