// The system's TCP sockets: non-blocking, close-on-exec, waited on with poll.
#pragma once

#include "platform/sys/Socket.h"

namespace plat {

// Implements the Socket interface on one file descriptor that the object owns: Open replaces it,
// Close and the destructor release it. Copying is disabled because two owners would close the same
// descriptor.
class PosixSocket : public Socket
{
public:
    PosixSocket() = default;
    ~PosixSocket() override;
    PosixSocket(const PosixSocket&) = delete;
    PosixSocket& operator=(const PosixSocket&) = delete;

    bool Open() override;
    SocketConnect Connect(uint32_t address, uint16_t port) override;
    bool ConnectSucceeded() override;
    SocketWait Wait(bool forReading, bool forWriting, int timeoutMs) override;
    long Send(const char* data, size_t size) override;
    long Receive(char* data, size_t size) override;
    void Close() override;

private:
    // Equals -1 while no socket is open, which makes a repeated Close harmless.
    int mFd = -1;
};

} // namespace plat
