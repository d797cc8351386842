// The user's home folder and the XDG base folders under it.
//
// The XDG rules: a base folder variable counts only when it holds an absolute path; else the
// folder is its default under the home folder:
//   XDG_CONFIG_HOME=/cfg                 => /cfg
//   XDG_CONFIG_HOME=cfg, HOME=/home/ann  => /home/ann/.config
//   XDG_DATA_HOME unset, HOME=/home/ann  => /home/ann/.local/share
//   XDG_CACHE_HOME unset, HOME=/home/ann => /home/ann/.cache
// The home folder is $HOME when it is absolute, else the user's entry in the password
// database. Nothing is created here.
#pragma once

#include <string>

namespace platform {

enum class XdgBaseFolder {
    kConfig,  // XDG_CONFIG_HOME, default ~/.config (settings, the registry's user hive)
    kData,    // XDG_DATA_HOME, default ~/.local/share (the user's application data)
    kCache,   // XDG_CACHE_HOME, default ~/.cache (files a program can make again)
};

// The user's home folder without a final "/"; empty when neither $HOME nor the password
// database gives an absolute path.
std::string homeFolder();

// The base folder by the rules above; empty when the variable is not an absolute path and no
// home folder is known.
std::string xdgBaseFolder(XdgBaseFolder which);

}  // namespace platform
