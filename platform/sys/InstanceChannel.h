// The line from a second running copy of the program to the first: a Unix socket in the user's
// private runtime folder that carries a one-byte "bring yourself up" notice.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace plat {

class InstanceChannel
{
public:
    InstanceChannel();
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    // The user's private runtime folder (native path): $XDG_RUNTIME_DIR when it is set, belongs to
    // the user and allows nobody else in (mode 0700); otherwise a folder of that kind below /tmp,
    // created when missing. Empty when no such folder can be had.
    static std::string RuntimeFolder();

    // Starts listening under the name (the first copy; it holds the instance lock, so a socket left
    // behind by a crashed copy is replaced). False when the socket cannot be made.
    bool Listen(const std::string& name);
    bool IsListening() const { return mListenFd >= 0; }
    void Close();

    // Takes the notices that arrived since the last call, without blocking; returns how many.
    // Connections from other users than the owner are closed unread.
    int Poll();

    // The user whose notices count: the running user unless set.
    void SetOwnerUid(uid_t uid) { mOwnerUid = uid; }

    // Sends the notice to the copy listening under the name (the second copy). False when nobody
    // listens.
    static bool Notify(const std::string& name);

private:
    static std::string SocketPath(const std::string& name);

    int mListenFd = -1;
    int mListener = 0; // the process that made the socket
    std::string mPath;
    uid_t mOwnerUid;
    std::vector<int> mPending; // accepted connections whose byte has not come yet
};

} // namespace plat
