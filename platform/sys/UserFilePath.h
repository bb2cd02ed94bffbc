// The one checked way to name a file inside the per-user data folder, whatever the name's source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Joins `name` onto `folder` and gives the path with '/' separators. '\' in the name is read as
// '/', and empty and "." segments are dropped. No path for an empty folder or name, an absolute
// name (a leading separator or a drive such as "c:"), a name with a ".." segment or a NUL, or a
// result that would not lie inside the folder; the caller then reads and writes nothing.
std::optional<std::string> UserFilePath(std::string_view folder, std::string_view name);

} // namespace plat
