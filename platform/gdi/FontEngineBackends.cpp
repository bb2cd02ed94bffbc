// The font engine backends in the order they are tried. FreeType needs no display, so the
// headless runs render with it too.
#include "platform/gdi/FreeTypeFontEngine.h"
#include "platform/gdi/SystemFont.h"
#include "platform/sys/Headless.h"

#include <cstdlib>

namespace plat {
namespace {

// Picks the process's font engine by whether the run is headless, builds it on the first
// GetFontEngine call and gives later callers the same object. MulDiv stands apart and scales
// integers through a 64-bit product.
struct FontEngineBackend
{
    const char* name;
    bool headless;
    FontEngine* (*create)();
};

const FontEngineBackend kFontEngineBackends[] = {
    {"freetype", false, [] { return static_cast<FontEngine*>(new FreeTypeFontEngine()); }},
    {"freetype-headless", true, [] { return static_cast<FontEngine*>(new FreeTypeFontEngine()); }},
};

FontEngine* MakeEngine()
{
    const bool headless = IsHeadless();
    for (const FontEngineBackend& backend : kFontEngineBackends)
        if (backend.headless == headless)
            return backend.create();
    return new FreeTypeFontEngine();
}

} // namespace

FontEngine& GetFontEngine()
{
    // Never deleted, so code that runs during static destruction can still use the engine.
    static FontEngine* engine = MakeEngine();
    return *engine;
}

int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    if (half < 0)
        half = -half;
    // The sign is set aside so that halves round away from zero: -5 * 1 / 2 gives (5 + 1) / 2 = 3,
    // then -3.
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = (product < 0 ? -product : product) + half;
    const long long d = denominator < 0 ? -static_cast<long long>(denominator) : denominator;
    const long long result = magnitude / d;
    return static_cast<int>(negative ? -result : result);
}

} // namespace plat
