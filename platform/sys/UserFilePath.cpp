// Checked per-user file names.
#include "platform/sys/UserFilePath.h"

#include <vector>

namespace plat {

std::optional<std::string> UserFilePath(std::string_view folder, std::string_view name)
{
    if (folder.empty() || name.empty() || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return std::nullopt;

    std::vector<std::string> segments;
    std::string segment;
    auto endSegment = [&]() {
        if (segment == "..")
            return false;
        if (!segment.empty() && segment != ".")
            segments.push_back(segment);
        segment.clear();
        return true;
    };
    for (char c : name) {
        if (c == '/' || c == '\\') {
            if (!endSegment())
                return std::nullopt;
        } else {
            segment += c;
        }
    }
    if (!endSegment() || segments.empty())
        return std::nullopt;

    std::string base(folder);
    for (char& c : base)
        if (c == '\\')
            c = '/';
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string path = base == "/" ? std::string() : base;
    for (const std::string& s : segments)
        path += "/" + s;
    // Inside the folder: the folder itself, a separator, then at least one segment.
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0)
        return std::nullopt;
    return path;
}

} // namespace plat
