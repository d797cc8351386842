// Whether the program talks to a person: its standard input and output are terminals.
#pragma once

namespace platform {

// True when standard input and standard output are both terminals, so that a question can be
// asked and answered; false in pipes, scripts and tests.
bool isInteractive();

}  // namespace platform
