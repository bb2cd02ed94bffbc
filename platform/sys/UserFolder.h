// The per-user data folder: where settings, player profiles and caches live.
#pragma once

#include <string>

namespace plat {

// $XDG_DATA_HOME when it is set to an absolute path, otherwise $HOME/.local/share (the user's
// home from the password database when HOME is unset). Created with its parents when missing.
// Returned as program text (code page 1251) without a trailing separator; empty when no folder
// can be found or made; then `tried` (when given) receives the folder it tried to make (program
// text; empty when no home folder was found either), `error` the system's error number and
// `failed` the first folder on the way to it that could not be made (`tried` itself, or one of
// its parents).
std::string UserDataFolder(std::string* tried = nullptr, int* error = nullptr, std::string* failed = nullptr);

} // namespace plat
