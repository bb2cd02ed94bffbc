// A socket that plays a script instead of talking to a network: every connect succeeds, sends
// are recorded, and each receive hands out the next chunk (never more than asked for), then the
// peer closes, or stays silent when the script keeps the connection open.
#pragma once

#include "platform/sys/Socket.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

class ScriptedSocket : public Socket
{
public:
    // What a script's sockets send, shared with whoever wants to read it afterwards.
    struct Record
    {
        std::mutex lock;
        std::string sent;
        int connects = 0;
    };

    ScriptedSocket(std::vector<std::string> chunks, bool closeAtEnd,
                   std::shared_ptr<Record> record = nullptr);

    bool Open() override { return true; }
    SocketConnect Connect(uint32_t address, uint16_t port) override;
    bool ConnectSucceeded() override { return true; }
    SocketWait Wait(bool forReading, bool forWriting, int timeoutMs) override;
    long Send(const char* data, size_t size) override;
    long Receive(char* data, size_t size) override;
    void Close() override {}

private:
    std::vector<std::string> mChunks;
    size_t mChunk = 0;
    size_t mOffset = 0;
    bool mCloseAtEnd;
    std::shared_ptr<Record> mRecord;
};

} // namespace plat
