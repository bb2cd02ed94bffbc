// The one checked way to name a file inside the per-user data folder, whatever the name's source.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Joins a relative name of one or more segments onto `folder` and gives the path with '/'
// separators. '\' in the name is read as '/', and empty and "." segments are dropped; every other
// segment must be a plain file name (IsPlainFileName). No path for an empty folder or name, an
// absolute name (a leading separator or a drive such as "c:"), a ".." segment, or a result that
// would not lie inside the folder; the caller then reads and writes nothing. A single name from
// outside (a user name) is a name of one segment.
std::optional<std::string> UserFilePath(std::string_view folder, std::string_view name);

} // namespace plat
