// One song of the streaming-music implementation: its handle, fade state and the file bytes a
// stream plays from.
#pragma once

#include "duzeze/appframework/sound/MusicInterface.h"

#include <cstdint>
#include <memory>

namespace Kit {

struct BassSongRecord
{
    // Tracker music; 0 for a stream.
    uint32_t mMusicHandle = 0;
    // The stream; 0 for tracker music.
    uint32_t mStreamHandle = 0;
    MusicInterface::SongFade mFade;
    // The whole file of a stream, kept while the stream exists; null for tracker music.
    std::unique_ptr<uint8_t[]> mFileData;

    // The handle every channel call uses.
    uint32_t Channel() const { return mMusicHandle ? mMusicHandle : mStreamHandle; }
};

} // namespace Kit
