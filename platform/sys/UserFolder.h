// The per-user data folder: where settings, player profiles and caches live.
#pragma once

#include <string>

namespace plat {

// $XDG_DATA_HOME when it is set to an absolute path, otherwise $HOME/.local/share (the user's
// home from the password database when HOME is unset). Created with its parents when missing.
// Returned as program text (code page 1251) without a trailing separator; empty when no folder
// can be found or made; then `tried` (when given) receives the folder it tried to make (program
// text; empty when no home folder was found either) and `error` the system's error number.
std::string UserDataFolder(std::string* tried = nullptr, int* error = nullptr);

} // namespace plat
