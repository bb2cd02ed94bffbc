// The contact sheet: every picture of res/ at its size with its id, on one page or several.
#pragma once

#include <filesystem>
#include <vector>

namespace imagegen {

// Draws every PNG below resDir (in path order) with its manifest id (from xml/resources.xml; the
// path alone for a picture the manifest does not name), its size and its path. The pages are
// FILE, then FILE-2.png, FILE-3.png … when they do not fit on one. Returns the files written;
// throws std::runtime_error on a picture or page it cannot read or write.
std::vector<std::filesystem::path> WriteContactSheet(const std::filesystem::path& resDir,
                                                     const std::filesystem::path& file);

} // namespace imagegen
