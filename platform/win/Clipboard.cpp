// The clipboard over SDL2's video subsystem, or a text in memory when headless.
#include "platform/win/Clipboard.h"

#include "platform/sys/Headless.h"
#include "platform/win/VideoStart.h"

#include <SDL.h>

#include <mutex>

namespace plat {
namespace {

// Passes text to and from SDL's clipboard, falling back to a string guarded by gLock when headless
// or when video cannot start.
std::mutex gLock;
std::string gHeadlessClipboard;

bool VideoReady()
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return StartSdlVideo();
}

} // namespace

bool SetClipboardText(const std::string& text)
{
    if (IsHeadless() || !VideoReady()) {
        std::lock_guard<std::mutex> guard(gLock);
        gHeadlessClipboard = text;
        // The text is kept in both cases, but a run that is not headless reports failure.
        return IsHeadless();
    }
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string GetClipboardText()
{
    if (IsHeadless() || !VideoReady()) {
        std::lock_guard<std::mutex> guard(gLock);
        return gHeadlessClipboard;
    }
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    // SDL allocated this text, so it is freed once copied; SDL_free accepts null.
    SDL_free(text);
    return result;
}

} // namespace plat
