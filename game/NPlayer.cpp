// Song changes and the end-of-song rule, the background loop, named loops and one-shot sounds.
#include "game/NPlayer.h"

#include "game/IGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/sound/SoundInstance.h"
#include "duzeze/appframework/sound/SoundManager.h"
#include "tavro/SharedPtr.h"

#include <algorithm>
#include <cstdlib>

namespace Kit {
namespace detail {

MusicInterface* Music() { return gApp ? gApp->mMusicInterface : nullptr; }
SoundManager* Sounds() { return gApp ? gApp->mSoundManager : nullptr; }

} // namespace detail

NPlayer* NPlayer::Instance()
{
    // Created on the first call and then shared by all callers, so flags and loop lists have one
    // home.
    static SharedPtr<NPlayer> player;
    if (!player.Get())
        player = SharedPtr<NPlayer>(new NPlayer());
    return player.Get();
}

void NPlayer::SwitchMusic(SongId song)
{
    MusicInterface* music = detail::Music();
    if (!music)
        return;
    // -1 stands for no current song, so the first song starts without a fade-out.
    if (mCurrentSong != -1) {
        music->FadeOut(mCurrentSong, true, kFadeSpeed);
        mCurrentSong = -1;
    }
    music->PlayMusic(song, 0, true);
    // Set to silence before the fade, so that the new song rises from nothing while the old one
    // sinks.
    music->SetSongVolume(song, 0.0);
    music->FadeIn(song, -1, kFadeSpeed, true);
    mCurrentSong = song;
}

bool NPlayer::IsMusicPlaying()
{
    MusicInterface* music = detail::Music();
    return mCurrentSong != -1 && music && music->IsPlaying(mCurrentSong);
}

void NPlayer::UpdateMusic()
{
    MusicInterface* music = detail::Music();
    // A song that has ended keeps its id in mCurrentSong, which is how its end is noticed here.
    // With no flag set nothing follows, and the same test runs again on the next update.
    if (mCurrentSong == -1 || !music || music->IsPlaying(mCurrentSong))
        return;
    if (mMenu) {
        SwitchMusic(0);
    } else if (mRepeat) {
        if (IGameApp* app = GetGameApp())
            app->FadeInMusic(mCurrentSong);
    } else if (mNextTrack) {
        PlayNextTrack();
    }
}

void NPlayer::PlayMenuMusic()
{
    // This flag outranks the other two in UpdateMusic. While it stays set, even a track begun by
    // PlayNextTrack is followed by song 0; StopMusic clears it.
    mMenu = true;
    SwitchMusic(0);
}

void NPlayer::PlayNextTrack()
{
    // Counted up before use: the initial 0 gives track 1, and 4 becomes 5 and wraps to 1. Song 0,
    // the menu's, is not part of the round.
    if (++mTrackNumber > 4)
        mTrackNumber = 1;
    SwitchMusic(mTrackNumber);
}

void NPlayer::StopMusic()
{
    mNextTrack = mRepeat = mMenu = false;
    // Forgetting the song keeps UpdateMusic from starting another one when it falls silent, and
    // IsMusicPlaying reports false at once, even during the fade.
    mCurrentSong = -1;
    if (IGameApp* app = GetGameApp())
        app->FadeOutMusic();
}

void NPlayer::SetBackgroundSound(std::string name)
{
    if (mBackgroundInstance && !mBackgroundInstance->IsReleased()) {
        if (mBackgroundInstance->IsPlaying() && mBackgroundName == name)
            return;
        if (mBackgroundInstance->IsPlaying()) {
            StopBackgroundSound();
        } else {
            // A stopped loop that is not given back would keep its channel for ever.
            mBackgroundInstance->Release();
            mBackgroundInstance = nullptr;
            mBackgroundName.clear();
        }
    }
    // The old loop is already given back by now, so a name that is not found leaves no background
    // sound.
    StartBackgroundSound(std::move(name));
}

// Overwrites the stored instance without releasing it, so a loop that may still be held should be
// replaced through SetBackgroundSound.
void NPlayer::StartBackgroundSound(std::string name)
{
    const int id = ::LookupSound(name, false);
    SoundManager* sounds = detail::Sounds();
    if (id == -1 || !sounds)
        return;
    mBackgroundName = std::move(name);
    mBackgroundInstance = sounds->GetSoundInstance(unsigned(id));
    if (mBackgroundInstance)
        mBackgroundInstance->Play(true, false);
}

void NPlayer::StopBackgroundSound()
{
    // A loop that is held but no longer playing is left alone here; SetBackgroundSound releases it
    // when the next one is set.
    if (mBackgroundInstance && !mBackgroundInstance->IsReleased() && mBackgroundInstance->IsPlaying()) {
        mBackgroundInstance->Release();
        mBackgroundInstance = nullptr;
        mBackgroundName.clear();
    }
}

void NPlayer::PlaySound(std::string name)
{
    if (mSoundObserver) mSoundObserver("play", name);
    // An exception from the lookup or the playing does not reach the caller: the sound's name is
    // shown as a fatal error and the program aborts.
    try {
        const int id = ::LookupSound(name, false);
        if (id >= 0 && gApp)
            gApp->PlaySound(id, false);
    } catch (...) {
        if (gApp)
            gApp->ShowFatalError(FormatString("Some exception on sound '%s'", name.c_str()));
        std::abort();
    }
}

void NPlayer::StartLoopSound(std::string name, bool looping)
{
    if (mSoundObserver) mSoundObserver("start", name);
    const int id = ::LookupSound(name, false);
    SoundManager* sounds = detail::Sounds();
    if (id == -1 || !sounds)
        return;
    SoundInstance* instance = sounds->GetSoundInstance(unsigned(id));
    if (!instance)
        return;
    // Names may repeat, one entry per start, so each start needs its own StopLoopSound. That also
    // holds for a sound started with looping false, which stays listed after it has played out.
    mLoopedSounds.push_back({std::move(name), instance});
    // Without auto-release: only the player gives a named loop back, so the manager never deletes
    // one that is still listed here.
    instance->Play(looping, false);
}

void NPlayer::StopLoopSound(std::string name)
{
    if (mSoundObserver) mSoundObserver("stop", name);
    auto it = std::find_if(mLoopedSounds.begin(), mLoopedSounds.end(),
                           [&](const LoopedSound& l) { return l.mName == name; });
    if (it == mLoopedSounds.end())
        return;
    // Released before the erase, because the entry holds the pointer needed for it.
    it->mInstance->Release();
    mLoopedSounds.erase(it);
}

void NPlayer::StopAllSounds()
{
    StopBackgroundSound();
    for (LoopedSound& l : mLoopedSounds)
        l.mInstance->Release();
    // Emptied so that a later StopLoopSound finds no entry and does not release an instance twice.
    mLoopedSounds.clear();
    if (SoundManager* sounds = detail::Sounds())
        sounds->StopAllSounds();
}

} // namespace Kit
