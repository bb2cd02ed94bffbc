// Checked per-user file names: every segment must be a plain file name.
#include "platform/sys/UserFilePath.h"

#include "platform/sys/Files.h"

namespace plat {

std::optional<std::string> UserFilePath(std::string_view folder, std::string_view name)
{
    if (folder.empty() || name.empty())
        return std::nullopt;
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return std::nullopt;

    std::string base(folder);
    for (char& c : base)
        if (c == '\\')
            c = '/';
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    std::string path = base == "/" ? std::string() : base;
    bool any = false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view segment = name.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (!IsPlainFileName(segment)) // "..", a drive, control characters
            return std::nullopt;
        path += '/';
        path += segment;
        any = true;
    }
    // Inside the folder: the folder itself, a separator, then at least one segment.
    if (!any || path.compare(0, base.size(), base) != 0)
        return std::nullopt;
    return path;
}

} // namespace plat
