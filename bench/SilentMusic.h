// A music interface that plays nothing, for benchmarks that run the game without sound.
#pragma once

#include "duzeze/appframework/sound/MusicInterface.h"

class SilentMusic : public Kit::MusicInterface
{
public:
    void PlayMusic(Kit::SongId, int, bool) override {}
    void SetSongVolume(Kit::SongId, double) override {}
    void FadeIn(Kit::SongId, int, double, bool) override {}
    void FadeOut(Kit::SongId, bool, double) override {}
    void FadeOutAll(bool, double) override {}
    bool IsPlaying(Kit::SongId) override { return false; }
};
