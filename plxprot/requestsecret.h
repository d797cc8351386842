// The per-run secret that every request to the server must carry.
#pragma once

#include <string>
#include <string_view>

namespace plxprot {

// Sets `secret` to 64 lower-case hexadecimal digits (256 bits) from the kernel's random source
// (getrandom, else /dev/urandom). Returns false, with `secret` empty, when neither gives
// enough bytes; the server must not run then.
bool makeRequestSecret(std::string& secret);

// Compares a presented secret with the expected one in time that does not depend on where
// they differ, so that the secret cannot be guessed byte by byte from response times.
bool secretMatches(std::string_view presented, std::string_view expected);

}  // namespace plxprot
