// Feeds arbitrary bytes to the HTTP transfer's receive-and-parse step as a server's answer. The
// first byte chooses where the receives split.
#include "duzeze/appframework/app/HTTPTransfer.h"

#include "platform/sys/ScriptedSocket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const unsigned pattern = data[0];
    std::vector<std::string> chunks;
    size_t at = 1;
    for (unsigned i = 0; at < size; ++i) {
        // Chunk lengths from 1 to 300, cycling through the pattern's bits.
        const size_t length = 1 + ((pattern * (i + 7) + (pattern >> (i % 8))) % 300);
        chunks.emplace_back(reinterpret_cast<const char*>(data) + at, std::min(length, size - at));
        at += length;
    }
    Kit::HTTPTransfer transfer;
    transfer.SetSocketFactory([&] { return std::make_unique<plat::ScriptedSocket>(chunks, true); });
    transfer.SetHostResolver([](const std::string&, uint32_t& address) {
        address = 0x7F000001;
        return true;
    });
    transfer.PrepareTransfer("127.0.0.1:8080/report");
    transfer.SetRequest("GET / HTTP/1.1\r\n\r\n");
    transfer.DoTransfer();
    (void)transfer.GetContent();
    return 0;
}
