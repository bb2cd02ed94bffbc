// A TCP server on 127.0.0.1 (ephemeral port) for the HTTP and upload tests: it accepts one
// connection after another and hands each to the test's behaviour on its own thread.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace crashtest {

class TestServer
{
public:
    // Gets the accepted connection; the server closes it afterwards unless the behaviour did.
    using Behaviour = std::function<void(int fd)>;

    explicit TestServer(Behaviour behaviour) : mBehaviour(std::move(behaviour))
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(mListener, 8);
        socklen_t length = sizeof(address);
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Serve(); });
    }

    ~TestServer()
    {
        mStopping.store(true);
        ::shutdown(mListener, SHUT_RDWR);
        ::close(mListener);
        mThread.join();
    }

    int Port() const { return mPort; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(mPort); }
    int Accepted() const { return mAccepted.load(); }

    // Reads one request: the headers and a body of the header's Content-Length.
    static std::string ReadRequest(int fd)
    {
        std::string request;
        char buffer[4096];
        size_t bodyStart = std::string::npos;
        size_t expected = 0;
        for (;;) {
            if (bodyStart != std::string::npos && request.size() >= bodyStart + expected) break;
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
            if (bodyStart == std::string::npos) {
                const size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos) {
                    bodyStart = end + 4;
                    const size_t at = request.find("Content-Length: ");
                    if (at != std::string::npos && at < end) expected = std::stoul(request.substr(at + 16));
                }
            }
        }
        return request;
    }

    static void SendAll(int fd, const std::string& text)
    {
        size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    // Sends the head, then one byte every interval, `count` bytes at most: a server whose answer
    // keeps moving, too slowly ever to end. Stops early once the peer has gone.
    static void Trickle(int fd, const std::string& head, int count, int intervalMs)
    {
        if (::send(fd, head.data(), head.size(), MSG_NOSIGNAL) != ssize_t(head.size())) return;
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
            if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) return;
        }
    }

    // Waits (without a time limit of its own; the test's timeout guards it) until count
    // connections were accepted.
    void WaitForConnections(int count) const
    {
        while (mAccepted.load() < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

private:
    void Serve()
    {
        std::vector<std::thread> handlers;
        for (;;) {
            const int fd = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) break;
            if (mStopping.load()) {
                ::close(fd);
                break;
            }
            mAccepted.fetch_add(1);
            handlers.emplace_back([this, fd] {
                mBehaviour(fd);
                ::close(fd);
            });
        }
        for (std::thread& handler : handlers)
            handler.join();
    }

    Behaviour mBehaviour;
    int mListener = -1;
    int mPort = 0;
    std::atomic<bool> mStopping{false};
    std::atomic<int> mAccepted{0};
    std::thread mThread;
};

// A listener on 127.0.0.1 that never accepts, its queue already full with one connection of its
// own: connections to it are never taken (their SYNs are dropped), so connecting never ends.
class FullListener
{
public:
    FullListener()
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(mListener, 0);
        socklen_t length = sizeof(address);
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
        mPort = ntohs(address.sin_port);
        mFiller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::connect(mFiller, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    }
    ~FullListener()
    {
        ::close(mFiller);
        ::close(mListener);
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;

    std::string Address() const { return "127.0.0.1:" + std::to_string(mPort); }

private:
    int mListener = -1;
    int mFiller = -1;
    int mPort = 0;
};

} // namespace crashtest
