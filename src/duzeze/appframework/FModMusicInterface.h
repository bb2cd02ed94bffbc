// Music through the module-music backend, bound to the application's invisible window. Without an
// audio device it plays nothing.
#pragma once

#include "duzeze/appframework/MusicInterface.h"

namespace plat {
class Window;
}

namespace Kit {

class FModMusicInterface : public MusicInterface
{
public:
    explicit FModMusicInterface(plat::Window* window) : mWindow(window) {}

    plat::Window* mWindow;
};

} // namespace Kit
