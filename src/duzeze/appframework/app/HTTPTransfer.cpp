// The HTTP transfer: address split, connect, send, and the response's status line, headers and
// sized, chunked or open-ended body.
#include "duzeze/appframework/app/HTTPTransfer.h"

#include "duzeze/appframework/core/Common.h"

#include "platform/sys/CrashHooks.h"

#include <algorithm>
#include <chrono>
#include <climits>

namespace Kit {
namespace detail {

// atoi's reading (blanks, a sign, digits up to the first other character), clamped to 32 bits
// instead of overflowing.
int32_t ReadClampedDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // The cap of 2147483648 is applied after each digit, so the 64-bit product stays small however
    // long the number is. It lies one above INT32_MAX so that a minus sign can still reach
    // INT32_MIN; without a sign, 99999999999 ends as 2147483647.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A chunk-size line: one to eight hex digits, at most 0x7FFFFFFF. Anything else (an extension
// after the digits, a longer number) is false.
bool ReadChunkSize(const std::string& text, int32_t& size)
{
    // Eight hex digits fill exactly 32 bits, so the sum below cannot wrap.
    if (text.empty() || text.size() > 8) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        value = value * 16 + uint32_t(digit);
    }
    if (value > 0x7FFFFFFFu) return false;
    size = int32_t(value);
    return true;
}

bool StartsWith(const std::string& text, const char* prefix)
{
    // A text shorter than the prefix compares unequal, so callers need no length check of their
    // own.
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace detail

HTTPTransfer::HTTPTransfer() : mSocketFactory(plat::CreateSocket), mHostResolver(plat::ResolveHostIPv4) {}

HTTPTransfer::~HTTPTransfer()
{
    // Destroying a std::thread that is still joinable ends the program, so the worker is joined
    // here. Aborting first keeps that wait from lasting as long as the transfer would.
    Abort();
    WaitFinish();
}

void HTTPTransfer::SendRequest(const std::string& address, const std::string& request)
{
    // The preparation goes first because its Reset clears mRequest.
    PrepareTransfer(address);
    mRequest = request;
    StartTransfer();
}

void HTTPTransfer::PrepareTransfer(const std::string& address)
{
    Reset();
    mAddress = address;
    mStop.store(false);
    mAbortedByCaller.store(false);
    // Set before a worker exists, so a caller that polls right after SendRequest sees a transfer
    // in progress and not an idle one.
    mResult.store(TRANSFER_IN_PROGRESS);
    mContent.clear();
    mPort = 80;

    const size_t slashes = address.find("//");
    const size_t hostStart = slashes == std::string::npos ? 0 : slashes + 2;
    const size_t hostEnd = address.find('/', hostStart);
    mHost = address.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    const size_t colon = mHost.find(':');
    if (colon != std::string::npos) {
        // A port text without digits reads as 0, which DoTransfer turns down.
        mPort = detail::ReadClampedDecimal(mHost.substr(colon + 1));
        mHost.erase(colon);
    }
}

void HTTPTransfer::StartTransfer()
{
    // Joins an earlier worker, since assigning to a joinable std::thread would end the program.
    // WaitFinish takes mWorkerLock itself, so it has to come before the guard below.
    WaitFinish();
    // Both flags go up before the thread starts; raised afterwards, they could overwrite the false
    // that a quick worker stores at its end.
    mThreadActive.store(true);
    mRunning.store(true);
    std::lock_guard<std::mutex> guard(mWorkerLock);
    mWorker = std::thread([this] {
        plat::CrashThreadGuard crashGuard;
        DoTransfer();
    });
}

void HTTPTransfer::Abort()
{
    // Raised before mStop, so a worker that leaves its loops because of the stop also finds this
    // flag and reports TRANSFER_ABORTED.
    mAbortedByCaller.store(true);
    mStop.store(true);
}

void HTTPTransfer::Reset()
{
    if (mRunning.load()) Abort();
    WaitFinish();
    // Stored after the join, so the worker's last result cannot overwrite it and the strings are
    // cleared when the worker no longer uses them.
    mResult.store(TRANSFER_IDLE);
    mContent.clear();
    mAddress.clear();
    mRequest.clear();
    mStop.store(false);
    mAbortedByCaller.store(false);
}

void HTTPTransfer::WaitFinish()
{
    // The lock is held during the join: a second caller waits here and then finds nothing left to
    // join. The worker must not call this, as it would wait for itself.
    std::lock_guard<std::mutex> guard(mWorkerLock);
    if (mWorker.joinable()) mWorker.join();
}

void HTTPTransfer::Fail(int code)
{
    mResult.store(code);
    mStop.store(true);
}

HTTPTransfer::Waited HTTPTransfer::WaitForSocket(bool forReading, bool forWriting)
{
    using std::chrono::milliseconds;
    // The idle time counts from this call, so each wait after moved bytes starts afresh, while
    // mDeadline is shared by all waits of the transfer.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (mStop.load()) return Waited::Stopped;
        const auto now = std::chrono::steady_clock::now();
        // The whole transfer's limit comes first: bytes that trickle in reset the idle time but
        // never this.
        if (now >= mDeadline) return Waited::OutOfTime;
        const int64_t waited = std::chrono::duration_cast<milliseconds>(now - start).count();
        if (waited >= mIdleTimeoutMs) return Waited::TimedOut;
        // Rounded up, so that a slice never ends just short of the deadline.
        const int64_t left = std::chrono::ceil<milliseconds>(mDeadline - now).count();
        // A slice lasts at most 100 ms, so that a stop is noticed soon. With an idle time of 30000
        // ms, 29950 waited and 20000 left to the deadline, the slice is 50.
        const int slice = int(std::min<int64_t>({100, mIdleTimeoutMs - waited, left}));
        switch (mSocket->Wait(forReading, forWriting, slice)) {
        case plat::SocketWait::Error:
            Fail(TRANSFER_SOCKET_ERROR);
            return Waited::Failed;
        case plat::SocketWait::Ready:
            return Waited::Ready;
        case plat::SocketWait::Timeout:
            break;
        }
    }
}

void HTTPTransfer::DoTransfer()
{
    mDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(mTimeLimitMs);
    mSocket = mSocketFactory ? mSocketFactory() : nullptr;
    // A failure does not return from here: it raises mStop, which skips the later stages and leads
    // to the common close at the end.
    if (!mSocket || !mSocket->Open()) Fail(TRANSFER_SOCKET_ERROR);

    if (!mStop.load()) {
        uint32_t address = 0;
        if (!mHostResolver || !mHostResolver(mHost, address)) {
            Fail(TRANSFER_HOST_NOT_FOUND);
        } else if (mPort < 1 || mPort > 65535) {
            // Never truncated to 16 bits: a port that cannot be cannot be connected to.
            Fail(TRANSFER_CONNECT_FAILED);
        } else {
            const plat::SocketConnect connect = mSocket->Connect(address, uint16_t(mPort));
            if (connect == plat::SocketConnect::Failed) {
                Fail(TRANSFER_CONNECT_FAILED);
            } else if (connect == plat::SocketConnect::InProgress) {
                // A server that never takes the connection is one that cannot be connected to.
                const Waited waited = WaitForSocket(false, true);
                // A failed wait has already stored TRANSFER_SOCKET_ERROR; at this stage it is
                // replaced by the connect code.
                if (waited == Waited::Failed || waited == Waited::TimedOut)
                    Fail(TRANSFER_CONNECT_FAILED);
                else if (waited == Waited::OutOfTime || (!mStop.load() && !mSocket->ConnectSucceeded()))
                    Fail(TRANSFER_CONNECT_FAILED);
            }
        }

        // Send: sent bytes are counted off the request's front.
        size_t sent = 0;
        while (sent < mRequest.size() && !mStop.load()) {
            const Waited waited = WaitForSocket(false, true);
            if (waited == Waited::TimedOut) {
                Fail(TRANSFER_TIMED_OUT);
                break;
            }
            if (waited == Waited::OutOfTime) {
                Fail(TRANSFER_TOO_SLOW);
                break;
            }
            const long n = mSocket->Send(mRequest.data() + sent, mRequest.size() - sent);
            // A partial send moves the front on, and a socket that would block goes back to
            // waiting. Zero bytes sent counts as a failure.
            if (n > 0)
                sent += size_t(n);
            else if (n != plat::kSocketWouldBlock)
                Fail(TRANSFER_SEND_FAILED);
        }
        if (!mStop.load()) ReceiveAndParse();
    }

    if (mSocket) mSocket->Close();
    mSocket.reset();
    // An abort replaces whatever result was reached. Otherwise only a result still in progress
    // becomes done, so failure codes survive.
    if (mAbortedByCaller.load())
        Fail(TRANSFER_ABORTED);
    else if (mResult.load() == TRANSFER_IN_PROGRESS)
        mResult.store(TRANSFER_DONE);
    // Lowered after the result is final, so a caller that sees IsRunning turn false reads the
    // definite code.
    mRunning.store(false);
    mThreadActive.store(false);
}

size_t HTTPTransfer::FindLineEnd(const std::string& received, size_t from)
{
    // A CR that was the last byte searched may be followed by the LF that came since.
    const size_t start = std::max(from, mScanFrom > 0 ? mScanFrom - 1 : 0);
    // The caller's position may lie past the end, and the unsigned subtraction below would then
    // wrap.
    if (start >= received.size()) return std::string::npos;
    const size_t end = received.find("\r\n", start);
    mBytesScanned += (end == std::string::npos ? received.size() : end + 2) - start;
    // Zero after a find lets the next search begin at its own `from`.
    mScanFrom = end == std::string::npos ? received.size() : 0;
    return end;
}

void HTTPTransfer::ReceiveAndParse()
{
    mScanFrom = 0;
    mBytesScanned = 0;
    std::string received;
    size_t position = 0;
    size_t lastPosition = 0;
    bool headersDone = false;
    bool chunked = false;
    int32_t chunkLeft = 0;
    int32_t lengthLeft = 0;
    // The position may run up to 2 past the end of what arrived (a chunk's closing CR LF still to
    // come); every read below goes through `available`.
    auto available = [&] { return position < received.size() ? received.size() - position : 0; };

    for (;;) {
        if (mStop.load()) break;
        // Equal positions mean the last pass used up nothing, so more bytes are needed. Otherwise
        // parsing goes on with what has already arrived.
        if (position == lastPosition) {
            // Every receive is preceded by a wait, which sees the time limit pass.
            const Waited waited = WaitForSocket(true, false);
            if (waited == Waited::TimedOut) {
                Fail(TRANSFER_TIMED_OUT);
                break;
            }
            if (waited == Waited::OutOfTime) {
                Fail(TRANSFER_TOO_SLOW);
                break;
            }
            char buffer[256];
            const long n = mSocket->Receive(buffer, sizeof(buffer));
            if (n == plat::kSocketWouldBlock) continue;
            if (n <= 0) break;
            // Nothing is ever removed from the front of `received`, so its size counts the whole
            // answer. Checking before the append keeps it within the bound.
            if (received.size() + size_t(n) > kMaxAnswerBytes) {
                Fail(TRANSFER_ANSWER_TOO_LONG);
                break;
            }
            received.append(buffer, size_t(n));
        }
        lastPosition = position;

        if (!headersDone) {
            const size_t end = FindLineEnd(received, position);
            if (end == std::string::npos) continue;
            const std::string line = received.substr(position, end - position);
            position = end + 2;
            if (detail::StartsWith(line, "HTTP/1.")) {
                // In "HTTP/1.1 200 OK" the code is the three characters from index 9. A shorter
                // line gives an empty status and so TRANSFER_BAD_STATUS.
                const std::string status = line.size() > 9 ? line.substr(9, 3) : std::string();
                if (status == "404")
                    Fail(TRANSFER_NOT_FOUND);
                else if (status != "200")
                    Fail(TRANSFER_BAD_STATUS);
            }
            if (line == "Transfer-Encoding: chunked") chunked = true;
            // The prefix is 19 characters long. Chunked wins over a Content-Length, because its
            // branch is tested first.
            if (detail::StartsWith(line, "Transfer-Encoding: ") && line.substr(19) != "identity")
                chunked = true;
            if (detail::StartsWith(line, "Content-Length: "))
                lengthLeft = detail::ReadClampedDecimal(line.substr(16));
            if (line.empty()) headersDone = true;
        } else if (chunked) {
            if (chunkLeft == 0) {
                const size_t end = FindLineEnd(received, position);
                if (end == std::string::npos) continue;
                int32_t size = 0;
                // A size of zero marks the last chunk; whatever follows it is not read.
                if (!detail::ReadChunkSize(Trim(received.substr(position, end - position)), size) ||
                    size == 0)
                    break;
                chunkLeft = size;
                position = end + 2;
            }
            // For "5\r\nhello\r\n" at 0 the data starts at 3; five bytes move the position to 8
            // and the closing CR LF to 10. If only "hel" has arrived, three bytes are taken and
            // chunkLeft stays at 2.
            const size_t take = std::min(size_t(chunkLeft), available());
            if (take > 0) {
                mContent.append(received, position, take);
                position += take;
                chunkLeft -= int32_t(take);
                if (chunkLeft == 0) position += 2;
            }
        } else if (lengthLeft > 0) {
            const size_t take = std::min(size_t(lengthLeft), available());
            mContent.append(received, position, take);
            position += take;
            lengthLeft -= int32_t(take);
            if (lengthLeft == 0) break;
        } else {
            // Without a positive length the body is whatever arrives until the server closes the
            // connection.
            mContent.append(received, position, available());
            position = received.size();
        }
    }
}

} // namespace Kit
