// The single-instance notice over a Unix socket in the user's private runtime folder.
#include "platform/sys/InstanceChannel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {
namespace {

// Carries a one-byte notice from a later copy of the program to the copy that listens, over a Unix
// stream socket. Both sides derive the same socket path from a name and a folder that only the
// user can enter. The listener calls Listen once and then Poll repeatedly, which never blocks; the
// other copy calls Notify, which connects, sends the byte and hangs up.
constexpr char kNotice = 1;
// Connections that have not sent their byte yet are kept this many at most (oldest dropped).
constexpr size_t kMaxPending = 8;

bool IsPrivateFolder(const std::string& path)
{
    struct stat st
    {
    };
    // lstat does not follow a link, so a link to a folder fails S_ISDIR. The mask then rejects
    // group or other permissions: 0700 & 077 is 0, while 0755 & 077 leaves 055.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // Requiring a size below sun_path's keeps room for the terminating zero that memset left. An
    // empty path means that no private folder was found.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

} // namespace

InstanceChannel::InstanceChannel() : mOwnerUid(::getuid()) {}

InstanceChannel::~InstanceChannel()
{
    Close();
}

std::string InstanceChannel::RuntimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        std::string folder = runtime;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (IsPrivateFolder(folder)) return folder;
    }
    std::string folder = "/tmp/quorvale-" + std::to_string(::getuid());
    // An existing folder is accepted here because the check below decides whether it may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    // Somebody else's folder, a link or an open one is never used.
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::string InstanceChannel::SocketPath(const std::string& name)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty()) return {};
    std::string safe;
    for (char c : name)
        safe += (c == '/' || c == '\0') ? '_' : c;
    return folder + "/" + safe + ".sock";
}

bool InstanceChannel::Listen(const std::string& name)
{
    Close();
    const std::string path = SocketPath(name);
    sockaddr_un address;
    if (!FillAddress(path, address)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // The caller holds the instance lock: whatever is there is left over from a crashed copy.
    ::unlink(path.c_str());
    // The umask makes bind create the socket file without group or other permissions. It applies
    // to the whole process, so it is restored right after bind.
    const mode_t oldMask = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(fd, 4) != 0) {
        ::close(fd);
        return false;
    }
    mListenFd = fd;
    mPath = path;
    mListener = ::getpid();
    return true;
}

void InstanceChannel::Close()
{
    for (int fd : mPending)
        ::close(fd);
    mPending.clear();
    if (mListenFd >= 0) {
        ::close(mListenFd);
        // A forked copy leaves the program's socket where it is.
        if (::getpid() == mListener) ::unlink(mPath.c_str());
        mListenFd = -1;
        mPath.clear();
    }
}

int InstanceChannel::Poll()
{
    if (mListenFd < 0) return 0;
    for (;;) {
        int fd = ::accept4(mListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        ucred peer{};
        socklen_t length = sizeof(peer);
        // The kernel supplies the peer's credentials, so a connection from another user is dropped
        // before any byte is read.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != mOwnerUid) {
            ::close(fd);
            continue;
        }
        if (mPending.size() >= kMaxPending) {
            ::close(mPending.front());
            mPending.erase(mPending.begin());
        }
        mPending.push_back(fd);
    }
    int notices = 0;
    for (size_t i = 0; i < mPending.size();) {
        char byte = 0;
        const ssize_t got = ::recv(mPending[i], &byte, 1, MSG_DONTWAIT);
        // Nothing has arrived yet, so the connection stays for the next Poll.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            ++i;
            continue;
        }
        if (got == 1 && byte == kNotice) ++notices;
        ::close(mPending[i]);
        // The next connection moves into slot i, so i is not advanced. Connections closed without
        // a byte end here too, uncounted.
        mPending.erase(mPending.begin() + long(i));
    }
    return notices;
}

bool InstanceChannel::Notify(const std::string& name)
{
    sockaddr_un address;
    if (!FillAddress(SocketPath(name), address)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // MSG_NOSIGNAL turns a vanished listener into a failed send instead of SIGPIPE. True means the
    // byte was handed to the socket, not that Poll has read it.
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                ::send(fd, &kNotice, 1, MSG_NOSIGNAL) == 1;
    ::close(fd);
    return sent;
}

} // namespace plat
