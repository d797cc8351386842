// What the engine says to the program outside any job: the Server's MessageHandler.
#pragma once

#include <string>

namespace tvxengine {

// Engine messages. Every method does nothing by default; an unanswered question is "no".
class ServerMessageHandler {
public:
    virtual ~ServerMessageHandler() = default;

    virtual void ReceiveErrorMessage(const std::string& message) { (void)message; }
    virtual void ReceiveInfoMessage(const std::string& message) { (void)message; }
    // Returns true for "yes".
    virtual bool ReceiveQuestion(const std::string& message) {
        (void)message;
        return false;
    }
};

}  // namespace tvxengine
