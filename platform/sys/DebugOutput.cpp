// Debugger output to stderr on request and to an optional sink.
#include "platform/sys/DebugOutput.h"

#include "platform/sys/TextCodec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

std::mutex& SinkLock()
{
    // Never destroyed: the leak report at process exit still writes here.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

DebugOutputSink gSink = nullptr;
void* gSinkContext = nullptr;

bool ToStderr()
{
    static const bool enabled = [] {
        const char* env = std::getenv("QUORVALE_DEBUG_OUTPUT");
        return env && *env && std::strcmp(env, "0") != 0;
    }();
    return enabled;
}

} // namespace

void DebugOutput(std::string_view text)
{
    if (ToStderr()) {
        std::string utf8 = Cp1251ToUtf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }
    std::lock_guard<std::mutex> guard(SinkLock());
    if (gSink) gSink(text, gSinkContext);
}

void SetDebugOutputSink(DebugOutputSink sink, void* context)
{
    std::lock_guard<std::mutex> guard(SinkLock());
    gSink = sink;
    gSinkContext = context;
}

} // namespace plat
