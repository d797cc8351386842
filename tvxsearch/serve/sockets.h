// The socket calls of tvxsearch's server: its listening socket, how many connections the
// process can hold, and a read that never waits.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace tvxsearch::serve {

// A non-blocking socket listening on `host` ("127.0.0.1", "localhost", "[::1]") at `port` (0: a
// port the system picks), with a backlog of SOMAXCONN; `boundPort` is the port it got. -1 with
// `error` when no address of the host can be listened on.
int listeningSocket(const std::string& host, int port, int& boundPort, std::string& error);

// Lets the process open as many files as it may (up to 8,192) and says how many connections,
// at most `wanted`, fit beside the files it keeps for itself (indexes, the engine's files).
size_t connectionRoom(size_t wanted);

// One read of a non-blocking socket: the bytes read (more than 0), 0 when none wait now, -1 at
// the end of the stream or on an error.
ssize_t receiveNow(int fd, char* buffer, size_t size);

}  // namespace tvxsearch::serve
