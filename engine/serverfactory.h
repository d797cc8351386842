// Creating the engine's Server by the library's name: a program that loads libtvxen600.so.6 at
// run time looks these two functions up instead of linking the library.
//
//   platform::SharedLibrary engine;
//   engine.Open("libtvxen600.so.6", error);
//   auto create = reinterpret_cast<tvxNewServerFunction>(engine.Symbol("tvxNewServer", error));
#pragma once

namespace tvxengine {
class Server;
}

extern "C" {

// A new Server, owned by the caller until it is handed to tvxDeleteServer; null only when
// memory runs out.
tvxengine::Server* tvxNewServer();

// Destroys a Server made by tvxNewServer (after Shutdown, when it was initialised). Null is
// accepted and ignored.
void tvxDeleteServer(tvxengine::Server* server);

}  // extern "C"

using tvxNewServerFunction = tvxengine::Server* (*)();
using tvxDeleteServerFunction = void (*)(tvxengine::Server*);
