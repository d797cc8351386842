// The Server made and destroyed through the C functions that programs look up by name.
#include "engine/serverfactory.h"

#include <new>

#include "engine/server.h"

extern "C" {

tvxengine::Server* tvxNewServer() {
    try {
        return new tvxengine::Server;
    } catch (...) {
        // Out of memory (or a folder lookup that threw): the caller sees null, never an
        // exception across the C boundary.
        return nullptr;
    }
}

void tvxDeleteServer(tvxengine::Server* server) {
    delete server;
}

}  // extern "C"
