// One HTTP/1.x request sent to a host over TCP, with the response read on a worker thread while
// the caller polls the result code.
#pragma once

#include "platform/sys/Socket.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Kit {

// The result codes of a transfer.
enum TransferResult
{
    TRANSFER_DONE = 0,
    TRANSFER_IDLE = 1,
    TRANSFER_IN_PROGRESS = 2,
    TRANSFER_NOT_FOUND = 3,
    TRANSFER_BAD_STATUS = 4,
    TRANSFER_ABORTED = 5,
    TRANSFER_SOCKET_ERROR = 6,
    TRANSFER_HOST_NOT_FOUND = 7,
    TRANSFER_CONNECT_FAILED = 8,
    TRANSFER_SEND_FAILED = 9,
};

class HTTPTransfer
{
public:
    // Makes the sockets of every transfer (the system's TCP sockets unless a test says otherwise).
    using SocketFactory = std::function<std::unique_ptr<plat::Socket>()>;
    // Turns a host into an IPv4 address (host byte order); false when it cannot.
    using HostResolver = std::function<bool(const std::string& host, uint32_t& address)>;

    HTTPTransfer();
    // Aborts a running transfer and waits for its worker.
    virtual ~HTTPTransfer();
    HTTPTransfer(const HTTPTransfer&) = delete;
    HTTPTransfer& operator=(const HTTPTransfer&) = delete;

    // Sends the request text byte for byte to the address ("host", "host:port", with or without
    // "scheme://" and a path) and reads the answer on the worker. A running transfer is stopped
    // first.
    void SendRequest(const std::string& address, const std::string& request);
    // Resets, keeps the address and splits it into host and port.
    void PrepareTransfer(const std::string& address);
    // Starts the worker.
    void StartTransfer();
    // Asks the worker to end; the result becomes TRANSFER_ABORTED. Returns at once.
    void Abort();
    // Stops a running worker and waits for it, then back to TRANSFER_IDLE with everything cleared.
    void Reset();
    // Returns once the worker has finished (joined).
    void WaitFinish();
    int GetResultCode() const { return mResult.load(); }

    // The worker's whole work: connect, send, receive and parse. Runs on the worker; tests and
    // the fuzz target call it directly after PrepareTransfer and SetRequest.
    void DoTransfer();
    void SetRequest(const std::string& request) { mRequest = request; }

    // What the last address was split into, and the body read so far (read it once the worker
    // has finished).
    const std::string& GetHost() const { return mHost; }
    int32_t GetPort() const { return mPort; }
    const std::string& GetContent() const { return mContent; }
    bool IsRunning() const { return mRunning.load(); }

    void SetSocketFactory(SocketFactory factory) { mSocketFactory = std::move(factory); }
    void SetHostResolver(HostResolver resolver) { mHostResolver = std::move(resolver); }

private:
    void Fail(int code);
    // True when the socket is ready (or stop is set); false after a failed wait (SocketError).
    bool WaitForSocket(bool forReading, bool forWriting);
    void ReceiveAndParse();

    std::unique_ptr<plat::Socket> mSocket;
    std::string mRequest;
    std::string mAddress;
    std::string mHost;
    int32_t mPort = 80;
    std::string mContent;
    std::atomic<bool> mThreadActive{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStop{false};
    std::atomic<bool> mAbortedByCaller{false};
    std::atomic<int32_t> mResult{TRANSFER_IDLE};
    std::mutex mWorkerLock;
    std::thread mWorker;
    SocketFactory mSocketFactory;
    HostResolver mHostResolver;
};

} // namespace Kit
