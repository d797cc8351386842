// The browser status code of a failed navigation of the web engine.
//
// The error pages speak the status codes of the browser the collections were written for:
// HTTP status codes as they are, and 0x800C.... codes for failures below HTTP. The web engine
// reports the latter as network error numbers (Chromium's net::Error, all negative); this maps
// them to the code of the same failure:
//   -105 name not resolved  => 0x800C0005 "Resource not found" (host not found)
//   -102 connection refused => 0x800C0004 "Cannot connect to server"
//   -118 connection timeout => 0x800C000B (timeout; no message of its own)
//   -6   file not found     => 0x800C0006 "Object not found"
//   -300 invalid URL        => 0x800C0002 "Invalid URL"
//   -302 unknown scheme     => 0x800C000D "Unknown Protocol"
// and every other failure to 0x800C0008, the download failure.
#pragma once

#include <cstdint>
#include <string_view>

// Network error numbers of the web engine that are not failures of the page: the load was
// stopped or replaced by another navigation (-3), or the application blocked it (-20, -27).
bool IsAbortedNavigation(int networkError);

// The browser status code for a network error number (see the header comment).
uint32_t BrowserStatusForNetworkError(int networkError);

// The network error number of the name an error page of the web engine shows for it
// ("ERR_CONNECTION_REFUSED" => -102). Certificate errors ("ERR_CERT_...") give the first
// certificate error number, any other name the general failure (-2).
int NetworkErrorForName(std::string_view name);
