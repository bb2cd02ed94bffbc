// One HTTP/1.x request sent to a host over TCP, with the response read on a worker thread while
// the caller polls the result code.
#pragma once

#include "platform/sys/Socket.h"

#include <atomic>
#include <chrono>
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
    // Connected, but no byte went out or came in for the idle time.
    TRANSFER_TIMED_OUT = 10,
    // The answer grew past the bound on its size.
    TRANSFER_ANSWER_TOO_LONG = 11,
    // Connected, but sending the request and reading the answer were not done within the time
    // limit of the whole transfer (bytes kept moving, too slowly).
    TRANSFER_TOO_SLOW = 12,
};

class HTTPTransfer
{
public:
    // Makes the sockets of every transfer (the system's TCP sockets unless a test says otherwise).
    using SocketFactory = std::function<std::unique_ptr<plat::Socket>()>;
    // Turns a host into an IPv4 address (host byte order); false when it cannot.
    using HostResolver = std::function<bool(const std::string& host, uint32_t& address)>;

    // The longest a transfer waits without a byte moving: connecting, sending or receiving.
    static constexpr int kIdleTimeoutMs = 30000;
    // The longest a whole transfer may take, from its start through connecting, sending and
    // reading the answer: a server that keeps a few bytes moving never reaches the idle time.
    static constexpr int kTimeLimitMs = 60000;
    // The most bytes of an answer (status line, headers and body together) that are read.
    static constexpr size_t kMaxAnswerBytes = size_t(1) << 20;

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

    // Bytes of the answer that the search for line ends has looked at; each byte is looked at
    // about once, however the answer arrives.
    size_t GetBytesScanned() const { return mBytesScanned; }

    // A shorter idle time for tests (kIdleTimeoutMs otherwise); set before the transfer starts.
    void SetIdleTimeout(int milliseconds) { mIdleTimeoutMs = milliseconds; }
    // A shorter time limit of the whole transfer for tests (kTimeLimitMs otherwise); set before
    // the transfer starts.
    void SetTimeLimit(int milliseconds) { mTimeLimitMs = milliseconds; }
    void SetSocketFactory(SocketFactory factory) { mSocketFactory = std::move(factory); }
    void SetHostResolver(HostResolver resolver) { mHostResolver = std::move(resolver); }

private:
    enum class Waited
    {
        Ready,
        Stopped,   // stop was set
        Failed,    // the wait failed; the result is TRANSFER_SOCKET_ERROR
        TimedOut,  // nothing for the idle time
        OutOfTime, // the whole transfer's time limit has passed
    };

    void Fail(int code);
    Waited WaitForSocket(bool forReading, bool forWriting);
    void ReceiveAndParse();
    // The next CR LF at or after `from` in the received bytes, searching only bytes not searched
    // before; npos while there is none.
    size_t FindLineEnd(const std::string& received, size_t from);

    std::unique_ptr<plat::Socket> mSocket;
    std::string mRequest;
    std::string mAddress;
    std::string mHost;
    int32_t mPort = 80;
    std::string mContent;
    int mIdleTimeoutMs = kIdleTimeoutMs;
    int mTimeLimitMs = kTimeLimitMs;
    // When the running transfer's time is up (set as its worker starts).
    std::chrono::steady_clock::time_point mDeadline;
    // Where the search for a line end goes on, and how many bytes it has looked at.
    size_t mScanFrom = 0;
    size_t mBytesScanned = 0;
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
