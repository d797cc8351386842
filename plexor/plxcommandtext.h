// PlxCommandText: the menu text, keys and prompt of each command of the main frame.
//
// One row per command that has an action: the menu text with its "&" mnemonic, the keys of
// the accelerator table (";"-separated, in QKeySequence's portable form) and the status-bar
// prompt, whose part after "\n" is the tooltip. Framework commands carry the framework's
// standard prompts.
#pragma once

#include <span>

#include "plexor/plxcommand.h"

struct PlxCommandText {
    PlxCommand command;
    const char* text;    // menu text
    const char* keys;    // "Ctrl+C;Ctrl+Ins"; "" for none
    const char* prompt;  // "status text\ntooltip"; "" for none

    // Every row, in the order of the "All Commands" list.
    static std::span<const PlxCommandText> All();
    // The row of `command`; null when it has none.
    static const PlxCommandText* Find(PlxCommand command);
};
