// One outgoing TCP connection, as the HTTP transfer uses it: non-blocking, waited on in slices.
// A POSIX backend and a scripted one that tests and the fuzz target drive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

enum class SocketWait
{
    Ready,   // readable or writable as asked (a hang-up counts as readable)
    Timeout, // nothing within the time
    Error,   // the socket reports an error, or waiting failed
};

// What Connect says.
enum class SocketConnect
{
    Connected,
    InProgress, // wait for writing, then ask ConnectSucceeded
    Failed,
};

// Send's and Receive's answer when the socket would block.
constexpr long kSocketWouldBlock = -2;

class Socket
{
public:
    virtual ~Socket() = default;

    // Creates the socket; false when it cannot be made.
    virtual bool Open() = 0;
    // Starts connecting to an IPv4 address (host byte order) and port.
    virtual SocketConnect Connect(uint32_t address, uint16_t port) = 0;
    // After InProgress and a wait for writing: whether the connection was made.
    virtual bool ConnectSucceeded() = 0;
    // Waits at most timeoutMs for what is asked, and always for errors.
    virtual SocketWait Wait(bool forReading, bool forWriting, int timeoutMs) = 0;
    // Bytes sent (> 0), kSocketWouldBlock, or -1 on an error. Never raises SIGPIPE.
    virtual long Send(const char* data, size_t size) = 0;
    // Bytes received (> 0), 0 when the peer has closed, kSocketWouldBlock, or -1 on an error.
    virtual long Receive(char* data, size_t size) = 0;
    virtual void Close() = 0;
};

// A new socket over the system's TCP stack.
std::unique_ptr<Socket> CreateSocket();

// A dotted IPv4 address, or else the first IPv4 address the name resolves to (host byte order).
// False when neither works.
bool ResolveHostIPv4(const std::string& host, uint32_t& address);

} // namespace plat
