// Backend selection: the headless backends are chosen only when asked for, never by probing.
#include "platform/sys/Headless.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {
// -1 unknown, 0 real, 1 headless
std::atomic<int> gHeadless{-1};
} // namespace

bool IsHeadless()
{
    int v = gHeadless.load();
    if (v < 0) {
        const char* env = std::getenv("QUORVALE_HEADLESS");
        v = (env && *env && std::strcmp(env, "0") != 0) ? 1 : 0;
        gHeadless.store(v);
    }
    return v == 1;
}

void SetHeadless(bool headless) { gHeadless.store(headless ? 1 : 0); }

} // namespace plat
