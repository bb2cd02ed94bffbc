// The silent music service and the fade step its implementations share.
#include "duzeze/appframework/sound/MusicInterface.h"

namespace Kit {

// Accepts every request and plays nothing: loads and playing queries answer false and the rest
// have no effect, so a program can run on this class without sound. The one working part is
// StepFade, which keeps no state of its own and moves the fade record it is given by one step.
bool MusicInterface::LoadMusic(SongId, const std::string&) { return false; }
void MusicInterface::PlayMusic(SongId, int, bool) {}
void MusicInterface::StopMusic(SongId) {}
void MusicInterface::PauseMusic(SongId) {}
void MusicInterface::ResumeMusic(SongId) {}
void MusicInterface::StopAllMusic() {}
void MusicInterface::UnloadMusic(SongId) {}
void MusicInterface::UnloadAllMusic() {}
void MusicInterface::PauseAllMusic() {}
void MusicInterface::ResumeAllMusic() {}
void MusicInterface::FadeIn(SongId, int, double, bool) {}
void MusicInterface::FadeOut(SongId, bool, double) {}
void MusicInterface::FadeOutAll(bool, double) {}
void MusicInterface::SetSongVolume(SongId, double) {}
void MusicInterface::SetSongVolumeLimit(SongId, double) {}
bool MusicInterface::IsPlaying(SongId) { return false; }
void MusicInterface::SetVolume(double) {}
void MusicInterface::SetMusicAmplify(SongId, double) {}
void MusicInterface::Update() {}

MusicInterface::FadeResult MusicInterface::StepFade(SongFade& fade)
{
    if (fade.fadeStep == 0.0)
        return FadeResult::Unchanged;
    fade.volume += fade.fadeStep;
    // With volume 0.999, step 0.002 and limit 1.0 the sum 1.001 is cut to 1.0 and the fade ends;
    // landing exactly on the limit ends it one call later.
    if (fade.volume > fade.volumeLimit) {
        fade.volume = fade.volumeLimit;
        fade.fadeStep = 0.0;
    } else if (fade.volume < 0.0) {
        fade.volume = 0.0;
        fade.fadeStep = 0.0;
        if (fade.stopAtFadeEnd)
            return FadeResult::Stopped;
    }
    return FadeResult::Moved;
}

} // namespace Kit
