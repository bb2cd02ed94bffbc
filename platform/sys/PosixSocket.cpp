// TCP over the system's sockets.
#include "platform/sys/PosixSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

// Carries TCP connections over non-blocking system sockets and turns host names into IPv4
// addresses. A caller runs Open, then Connect; when that reports InProgress, it waits for writing
// and asks ConnectSucceeded for the outcome before it sends or receives. Addresses and ports pass
// through in host byte order and are swapped only at the system calls. Calls that would have to
// wait return at once with their own result, and Wait is where the caller sits until the socket is
// ready.
std::unique_ptr<Socket> CreateSocket()
{
    return std::make_unique<PosixSocket>();
}

bool ResolveHostIPv4(const std::string& host, uint32_t& address)
{
    in_addr dotted{};
    if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        address = ntohl(dotted.s_addr);
        return true;
    }
    if (host.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    bool found = false;
    for (addrinfo* entry = list; entry && !found; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET && entry->ai_addr) {
            address = ntohl(reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
            found = true;
        }
    }
    // The address has been copied out by now, so the list can go whether or not an entry matched.
    freeaddrinfo(list);
    return found;
}

PosixSocket::~PosixSocket()
{
    Close();
}

bool PosixSocket::Open()
{
    // Opening again drops the earlier descriptor instead of leaking it.
    Close();
    mFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return mFd != -1;
}

SocketConnect PosixSocket::Connect(uint32_t address, uint16_t port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    int rc;
    do {
        rc = ::connect(mFd, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return SocketConnect::Connected;
    return errno == EINPROGRESS ? SocketConnect::InProgress : SocketConnect::Failed;
}

bool PosixSocket::ConnectSucceeded()
{
    int error = 0;
    socklen_t length = sizeof(error);
    // A non-blocking connect leaves its outcome in SO_ERROR; zero means it went through. Reading
    // the option also clears it, so a failure is reported once.
    return ::getsockopt(mFd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

SocketWait PosixSocket::Wait(bool forReading, bool forWriting, int timeoutMs)
{
    pollfd entry{};
    entry.fd = mFd;
    entry.events = short((forReading ? POLLIN : 0) | (forWriting ? POLLOUT : 0));
    int rc;
    do {
        rc = ::poll(&entry, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) return SocketWait::Error;
    if (rc == 0) return SocketWait::Timeout;
    // Tested before readiness, because a refused connection can report POLLERR together with
    // POLLOUT.
    if (entry.revents & (POLLERR | POLLNVAL)) return SocketWait::Error;
    // A hang-up counts as readable so that the caller goes on to Receive and meets the end of the
    // stream there.
    if (forReading && (entry.revents & (POLLIN | POLLHUP))) return SocketWait::Ready;
    if (forWriting && (entry.revents & POLLOUT)) return SocketWait::Ready;
    return SocketWait::Timeout;
}

long PosixSocket::Send(const char* data, size_t size)
{
    ssize_t n;
    do {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
        // which ends the process by default.
        n = ::send(mFd, data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? kSocketWouldBlock : -1;
    // May be less than size when the send buffer is nearly full; the caller sends the rest later.
    return long(n);
}

long PosixSocket::Receive(char* data, size_t size)
{
    ssize_t n;
    do {
        n = ::recv(mFd, data, size, 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? kSocketWouldBlock : -1;
    // Zero for a non-empty buffer means that the peer has finished sending.
    return long(n);
}

void PosixSocket::Close()
{
    if (mFd != -1) ::close(mFd);
    mFd = -1;
}

} // namespace plat
