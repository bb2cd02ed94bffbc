// The scripted socket: chunks in order, then close (or silence).
#include "platform/sys/ScriptedSocket.h"

#include "platform/sys/Clock.h"

#include <algorithm>
#include <cstring>

namespace plat {

// Plays back a fixed list of chunks. mChunk and mOffset together mark the next unread byte:
// Receive moves them, and Wait reads mChunk to tell data from silence. Connect and Send leave the
// script alone and write to the optional shared record under its lock.
ScriptedSocket::ScriptedSocket(std::vector<std::string> chunks, bool closeAtEnd,
                               std::shared_ptr<Record> record)
    : mChunks(std::move(chunks)), mCloseAtEnd(closeAtEnd), mRecord(std::move(record))
{
}

SocketConnect ScriptedSocket::Connect(uint32_t, uint16_t)
{
    if (mRecord) {
        std::lock_guard<std::mutex> guard(mRecord->lock);
        ++mRecord->connects;
    }
    return SocketConnect::Connected;
}

SocketWait ScriptedSocket::Wait(bool forReading, bool, int timeoutMs)
{
    // Once the chunks run out, a closing script still counts as ready, so that the caller goes on
    // to Receive and gets its 0.
    if (forReading && mChunk >= mChunks.size() && !mCloseAtEnd) {
        // A silent peer: the wait runs out.
        SleepMs(uint32_t(std::min(timeoutMs, 10)));
        return SocketWait::Timeout;
    }
    return SocketWait::Ready;
}

long ScriptedSocket::Send(const char* data, size_t size)
{
    if (mRecord) {
        std::lock_guard<std::mutex> guard(mRecord->lock);
        mRecord->sent.append(data, size);
    }
    return long(size);
}

long ScriptedSocket::Receive(char* data, size_t size)
{
    // Skips empty chunks, since returning 0 bytes would read as the peer closing.
    while (mChunk < mChunks.size() && mOffset >= mChunks[mChunk].size()) {
        ++mChunk;
        mOffset = 0;
    }
    if (mChunk >= mChunks.size()) return mCloseAtEnd ? 0 : kSocketWouldBlock;
    const std::string& chunk = mChunks[mChunk];
    // A 10-byte chunk read with size 4 comes out as 4, 4 and 2.
    const size_t take = std::min(size, chunk.size() - mOffset);
    std::memcpy(data, chunk.data() + mOffset, take);
    mOffset += take;
    if (mOffset >= chunk.size()) {
        ++mChunk;
        mOffset = 0;
    }
    return long(take);
}

} // namespace plat
