// The HTTP transfer: responses through the scripted socket (where receives split is fixed),
// address splitting, and the life of a transfer against a server on 127.0.0.1.
#include "duzeze/appframework/app/HTTPTransfer.h"

#include "platform/sys/ScriptedSocket.h"

#include "appframework/CrashTestServer.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

using Kit::HTTPTransfer;

struct ResponseCase
{
    const char* name;
    std::vector<std::string> chunks;
    bool closeAtEnd;
    int result;
    std::string content;
};

const std::string kOk = "HTTP/1.1 200 OK\r\n";

std::vector<ResponseCase> ResponseCases()
{
    return {
        {"SizedBodyIgnoresWhatFollows",
         {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA"},
         false,
         0,
         "hello"},
        {"NotFoundReadsNoBody", {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nabc"}, true, 3, ""},
        {"OtherStatusIsBad", {"HTTP/1.1 500 Oops\r\n\r\nabc"}, true, 4, ""},
        {"NoLengthReadsUntilClose", {"HTTP/1.0 200 OK\r\n\r\nabc"}, true, 0, "abc"},
        {"IdentityCodingIsPlain",
         {kOk + "Transfer-Encoding: identity\r\nContent-Length: 3\r\n\r\nabc"},
         true,
         0,
         "abc"},
        {"OtherCodingIsChunked",
         {kOk + "Transfer-Encoding: gzip\r\n\r\n3\r\nabc\r\n0\r\n\r\n"},
         true,
         0,
         "abc"},
        {"ChunkEndArrivesLater",
         {kOk + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello", "\r\n0\r\n\r\n"},
         true,
         0,
         "hello"},
        {"ChunkExtensionEndsTheBody",
         {kOk + "Transfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2;x=y\r\nde\r\n0\r\n\r\n"},
         true,
         0,
         "abc"},
        {"OverlongChunkSizeEndsTheBody",
         {kOk + "Transfer-Encoding: chunked\r\n\r\n100000005\r\nhello\r\n0\r\n\r\n"},
         true,
         0,
         ""},
        {"ZeroLengthCountsAsNone", {kOk + "Content-Length: 0\r\n\r\nxyz"}, true, 0, "xyz"},
        {"HeaderNamesAreCaseSensitive", {kOk + "content-length: 3\r\n\r\nabcdef"}, true, 0, "abcdef"},
        {"CutStatusLineIsDone", {"HTTP/1.1 200 O"}, true, 0, ""},
        {"LineEndSplitBetweenReceives", {"HTTP/1.1 200 OK\r", "\nContent-Length: 2\r", "\n\r", "\nokEXTRA"}, true, 0, "ok"},
    };
}

void PrintTo(const ResponseCase& c, std::ostream* out)
{
    *out << c.name;
}

class HttpTransferResponse : public ::testing::TestWithParam<ResponseCase>
{
};

TEST_P(HttpTransferResponse, ResultAndContent)
{
    const ResponseCase& c = GetParam();
    auto record = std::make_shared<plat::ScriptedSocket::Record>();
    HTTPTransfer transfer;
    transfer.SetSocketFactory(
        [&] { return std::make_unique<plat::ScriptedSocket>(c.chunks, c.closeAtEnd, record); });
    transfer.SetHostResolver([](const std::string&, uint32_t& address) {
        address = 0x7F000001;
        return true;
    });
    transfer.PrepareTransfer("example.org");
    transfer.SetRequest("GET / HTTP/1.1\r\n\r\n");
    transfer.DoTransfer();
    EXPECT_EQ(transfer.GetResultCode(), c.result);
    EXPECT_EQ(transfer.GetContent(), c.content);
    EXPECT_EQ(record->sent, "GET / HTTP/1.1\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Responses, HttpTransferResponse, ::testing::ValuesIn(ResponseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpTransferResponse, AnAnswerWithoutLineEndsIsSearchedOnce)
{
    // 512 KiB without a line end, 256 bytes a receive: each new block is searched, not all again.
    const std::vector<std::string> chunks(2048, std::string(256, 'x'));
    HTTPTransfer transfer;
    transfer.SetSocketFactory([&] { return std::make_unique<plat::ScriptedSocket>(chunks, true); });
    transfer.SetHostResolver([](const std::string&, uint32_t& a) { return a = 1, true; });
    transfer.PrepareTransfer("h");
    transfer.DoTransfer();
    EXPECT_EQ(transfer.GetResultCode(), Kit::TRANSFER_DONE);
    EXPECT_GE(transfer.GetBytesScanned(), size_t(512) * 1024);
    EXPECT_LE(transfer.GetBytesScanned(), size_t(2) * 512 * 1024);
}

TEST(HttpTransferResponse, AnswersAreReadUpTo1MiB)
{
    // Status line, headers and body together: 1 MiB is read, one byte more is a failure.
    const std::string head = kOk + "\r\n";
    for (const size_t total : {size_t(1) << 20, (size_t(1) << 20) + 1}) {
        const std::vector<std::string> chunks = {head + std::string(total - head.size(), 'b')};
        HTTPTransfer transfer;
        transfer.SetSocketFactory([&] { return std::make_unique<plat::ScriptedSocket>(chunks, true); });
        transfer.SetHostResolver([](const std::string&, uint32_t& a) { return a = 1, true; });
        transfer.PrepareTransfer("h");
        transfer.DoTransfer();
        const bool fits = total <= (size_t(1) << 20);
        EXPECT_EQ(transfer.GetResultCode(), fits ? Kit::TRANSFER_DONE : Kit::TRANSFER_ANSWER_TOO_LONG) << total;
        if (fits) {
            EXPECT_EQ(transfer.GetContent().size(), total - head.size());
        }
    }
}

TEST(HttpTransferResponse, LongerBodiesArriveInPieces)
{
    // 1000 body bytes in one chunk are received 256 at a time; a chunked body split mid-size-line.
    const std::string body(1000, 'q');
    HTTPTransfer transfer;
    std::vector<std::string> chunks = {kOk + "Content-Length: 1000\r\n\r\n" + body};
    transfer.SetSocketFactory([&] { return std::make_unique<plat::ScriptedSocket>(chunks, false); });
    transfer.SetHostResolver([](const std::string&, uint32_t& a) { return a = 1, true; });
    transfer.PrepareTransfer("h");
    transfer.DoTransfer();
    EXPECT_EQ(transfer.GetResultCode(), 0);
    EXPECT_EQ(transfer.GetContent(), body);

    chunks = {kOk + "Transfer-Encoding: chunked\r\n\r\n1", "0\r\n" + std::string(16, 'z'), "\r\n",
              "0\r\n\r\n"};
    transfer.PrepareTransfer("h");
    transfer.DoTransfer();
    EXPECT_EQ(transfer.GetResultCode(), 0);
    EXPECT_EQ(transfer.GetContent(), std::string(16, 'z'));
}

struct AddressCase
{
    const char* address;
    const char* host;
    int port;
};

TEST(HttpTransferAddress, HostAndPort)
{
    const AddressCase cases[] = {
        {"host:8080", "host", 8080},
        {"http://example.org/a/b", "example.org", 80},
        {"http://h:81/x", "h", 81},
        {"h/x:9", "h", 80},
    };
    for (const AddressCase& c : cases) {
        HTTPTransfer transfer;
        transfer.PrepareTransfer(c.address);
        EXPECT_EQ(transfer.GetHost(), c.host) << c.address;
        EXPECT_EQ(transfer.GetPort(), c.port) << c.address;
    }
}

// Polls until the worker has set a final result.
int WaitForResult(HTTPTransfer& transfer)
{
    while (transfer.GetResultCode() == Kit::TRANSFER_IN_PROGRESS)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    transfer.WaitFinish();
    return transfer.GetResultCode();
}

// Reads until the client goes away, answering nothing.
void Silent(int fd)
{
    char buffer[4096];
    while (::recv(fd, buffer, sizeof(buffer), 0) > 0) {
    }
}

TEST(HttpTransferLife, ANewTransferIsIdle)
{
    HTTPTransfer transfer;
    EXPECT_EQ(transfer.GetResultCode(), Kit::TRANSFER_IDLE);
}

TEST(HttpTransferLife, PortOutOfRangeFailsToConnect)
{
    HTTPTransfer transfer;
    transfer.SendRequest("127.0.0.1:70000", "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(WaitForResult(transfer), Kit::TRANSFER_CONNECT_FAILED);
}

TEST(HttpTransferLife, ClosedLocalPortFailsToConnect)
{
    // A port that was just bound and let go has no listener.
    int port = 0;
    {
        crashtest::TestServer server([](int) {});
        port = server.Port();
    }
    HTTPTransfer transfer;
    transfer.SendRequest("127.0.0.1:" + std::to_string(port), "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(WaitForResult(transfer), Kit::TRANSFER_CONNECT_FAILED);
}

TEST(HttpTransferLife, UnresolvableNameIsHostNotFound)
{
    HTTPTransfer transfer;
    transfer.SetHostResolver([](const std::string&, uint32_t&) { return false; });
    transfer.SendRequest("no.such.host", "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(WaitForResult(transfer), Kit::TRANSFER_HOST_NOT_FOUND);
}

TEST(HttpTransferLife, AbortWhileTheServerIsSilent)
{
    crashtest::TestServer server(Silent);
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), "GET / HTTP/1.0\r\n\r\n");
    server.WaitForConnections(1);
    EXPECT_EQ(transfer.GetResultCode(), Kit::TRANSFER_IN_PROGRESS);
    transfer.Abort();
    EXPECT_EQ(WaitForResult(transfer), Kit::TRANSFER_ABORTED);
}

TEST(HttpTransferLife, ResetWhileRunningJoinsTheWorker)
{
    crashtest::TestServer server(Silent);
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), "GET / HTTP/1.0\r\n\r\n");
    server.WaitForConnections(1);
    transfer.Reset();
    EXPECT_EQ(transfer.GetResultCode(), Kit::TRANSFER_IDLE);
    EXPECT_FALSE(transfer.IsRunning());
    EXPECT_EQ(transfer.GetContent(), "");
}

TEST(HttpTransferLife, SecondRequestReplacesARunningOne)
{
    // The first request is never answered, the second is: told apart by what they ask (the
    // handlers' threads may start in either order).
    crashtest::TestServer server([&](int fd) {
        if (crashtest::TestServer::ReadRequest(fd).rfind("GET /1 ", 0) == 0) return Silent(fd);
        crashtest::TestServer::SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    });
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), "GET /1 HTTP/1.0\r\n\r\n");
    server.WaitForConnections(1);
    transfer.SendRequest(server.Address(), "GET /2 HTTP/1.0\r\n\r\n");
    EXPECT_EQ(WaitForResult(transfer), Kit::TRANSFER_DONE);
    EXPECT_EQ(transfer.GetContent(), "ok");
}

// Servers that never finish: the transfer ends with a failure instead of waiting for good.
struct StallCase
{
    const char* what;
    // The server's side of each connection.
    crashtest::TestServer::Behaviour behaviour;
    // A listener whose queue is full before the transfer connects: it never takes the connection.
    bool queueFull;
    size_t requestSize;
    int result;
};

TEST(HttpTransferLife, StalledServersEndInAFailure)
{
    std::atomic<bool> finished{false};
    const StallCase cases[] = {
        {"accepts and says nothing", Silent, false, 20, Kit::TRANSFER_TIMED_OUT},
        {"answers a line and then nothing",
         [](int fd) {
             crashtest::TestServer::ReadRequest(fd);
             crashtest::TestServer::SendAll(fd, "HTTP/1.1 200 OK\r\n");
             Silent(fd);
         },
         false, 20, Kit::TRANSFER_TIMED_OUT},
        {"reads nothing of a large request",
         [&finished](int) {
             // Reads nothing until the transfer has ended (its unsent bytes keep the connection
             // from closing).
             while (!finished.load())
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
         },
         false, size_t(64) << 20, Kit::TRANSFER_TIMED_OUT},
        {"never accepts", nullptr, true, 20, Kit::TRANSFER_CONNECT_FAILED},
        {"answers without end and without a line end",
         [](int fd) {
             crashtest::TestServer::ReadRequest(fd);
             const std::string block(65536, 'x');
             while (::send(fd, block.data(), block.size(), MSG_NOSIGNAL) > 0) {
             }
         },
         false, 20, Kit::TRANSFER_ANSWER_TOO_LONG},
    };
    for (const StallCase& c : cases) {
        // Before the server exists: its handler must not see the last case's end.
        finished.store(false);
        std::unique_ptr<crashtest::TestServer> server;
        std::unique_ptr<crashtest::FullListener> full;
        std::string address;
        if (c.queueFull) {
            full = std::make_unique<crashtest::FullListener>();
            address = full->Address();
        } else {
            server = std::make_unique<crashtest::TestServer>(c.behaviour);
            address = server->Address();
        }
        HTTPTransfer transfer;
        transfer.SetIdleTimeout(300);
        transfer.SendRequest(address, "GET / HTTP/1.0\r\n\r\n" + std::string(c.requestSize, 'r'));
        EXPECT_EQ(WaitForResult(transfer), c.result) << c.what;
        finished.store(true);
        if (c.result == Kit::TRANSFER_ANSWER_TOO_LONG) {
            EXPECT_LE(transfer.GetBytesScanned(), 2 * HTTPTransfer::kMaxAnswerBytes) << c.what;
        }
    }
}

// A server that answers 200 and then keeps the answer moving a byte at a time never lets the idle
// time pass; the whole transfer's time limit ends it. (The server gives up by itself after 200
// bytes, 4 s, so that a transfer without the limit ends as done instead of hanging the test.)
TEST(HttpTransferLife, AnAnswerTricklingInEndsAtTheTimeLimit)
{
    std::atomic<bool> requestRead{false};
    crashtest::TestServer server([&](int fd) {
        crashtest::TestServer::ReadRequest(fd);
        requestRead.store(true);
        crashtest::TestServer::Trickle(fd, "HTTP/1.1 200 OK\r\n", 200, 20);
    });
    HTTPTransfer transfer;
    transfer.SetTimeLimit(300);
    EXPECT_EQ(transfer.GetResultCode(), Kit::TRANSFER_IDLE);
    transfer.SendRequest(server.Address(), "POST / HTTP/1.0\r\nContent-Length: 4\r\n\r\nbody");
    EXPECT_EQ(WaitForResult(transfer), Kit::TRANSFER_TOO_SLOW);
    EXPECT_TRUE(requestRead.load()) << "the request went out; the answer was what took too long";
    EXPECT_FALSE(transfer.IsRunning());
}

TEST(HttpTransferLife, TheTimeLimitIsTensOfSeconds)
{
    // Longer than the idle time (a silent server is told as one), short enough that a player
    // waiting on the report is not kept for minutes.
    EXPECT_GT(HTTPTransfer::kTimeLimitMs, HTTPTransfer::kIdleTimeoutMs);
    EXPECT_LE(HTTPTransfer::kTimeLimitMs, 90000);
}

TEST(HttpTransferLife, PeerResettingDuringALargeSendIsSendFailed)
{
    // The peer reads a little and resets the connection (linger 0); the rest of 32 MiB cannot go
    // out. The process must not be ended by SIGPIPE.
    crashtest::TestServer server([](int fd) {
        char buffer[1024];
        (void)::recv(fd, buffer, sizeof(buffer), 0);
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof(hard));
    });
    HTTPTransfer transfer;
    transfer.SendRequest(server.Address(), std::string(32u << 20, 'x'));
    EXPECT_EQ(WaitForResult(transfer), Kit::TRANSFER_SEND_FAILED);
}

} // namespace
