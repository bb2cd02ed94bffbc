// Backend selection: the headless backends are chosen only when asked for, never by probing.
#include "platform/sys/Headless.h"

#include <atomic>
#include <cstdio>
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

bool HeadlessDisplaySize(int& width, int& height)
{
    const char* env = std::getenv("QUORVALE_DISPLAY_SIZE");
    int w = 0, h = 0;
    char end = 0;
    if (!env || std::sscanf(env, "%dx%d%c", &w, &h, &end) != 2) return false;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
}

} // namespace plat
