// One song of the sample-music implementation: a decoded sample or a tracker module, its fade
// state and whether the sample loops.
#pragma once

#include "duzeze/appframework/sound/MusicInterface.h"
#include "platform/audio/FmodLike.h"

namespace Kit {

struct FModSongRecord
{
    plat::FmodSample* mSample = nullptr;
    plat::FmodSong* mModule = nullptr;
    MusicInterface::SongFade mFade;
    // The loop flag given when a sample song was loaded.
    bool mLoop = false;
};

} // namespace Kit
