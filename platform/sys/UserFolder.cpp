// Finds and creates the per-user data folder.
#include "platform/sys/UserFolder.h"

#include "platform/sys/Files.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace plat {

// Chooses the base folder in the system's own text, converts it with ProgramPath and only then has
// CreateFolderTree make it, so the returned path and `tried` are both program text.
std::string UserDataFolder(std::string* tried, int* error, std::string* failed)
{
    std::string native;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') {
        native = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // A relative HOME counts as unset and falls through to the password database.
        std::string homeDir = (home && home[0] == '/') ? home : "";
        if (homeDir.empty()) {
            if (passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
                homeDir = pw->pw_dir;
        }
        if (homeDir.empty()) {
            if (tried) tried->clear();
            if (failed) failed->clear();
            if (error) *error = ENOENT;
            return {};
        }
        native = homeDir + "/.local/share";
    }
    // Stops at one character, so that the root "/" does not become empty.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    std::string path = ProgramPath(native);
    if (!CreateFolderTree(path, error, failed)) {
        if (tried) *tried = path;
        return {};
    }
    return path;
}

} // namespace plat
