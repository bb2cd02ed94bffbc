// The silent sound manager: ids and settings only, until sound decoding and mixing exist.
#include "duzeze/appframework/DSoundManager.h"

namespace Kit {

DSoundManager::DSoundManager(plat::Window* window, bool useFMOD) : mWindow(window), mUseFMOD(useFMOD)
{
    for (double& volume : mBaseVolumes)
        volume = 1.0;
}

DSoundManager::~DSoundManager() = default;

SoundInstance* DSoundManager::GetSoundInstance(int) { return nullptr; }

void DSoundManager::SetCooperativeWindow(plat::Window* window, bool) { mWindow = window; }

int DSoundManager::GetNumSounds()
{
    int count = 0;
    for (bool loaded : mLoaded)
        count += loaded ? 1 : 0;
    return count;
}

int DSoundManager::GetFreeSoundId()
{
    for (int id = 0; id < kMaxSounds; ++id)
        if (!mLoaded[id])
            return id;
    return -1;
}

bool DSoundManager::LoadSound(int, const std::string&)
{
    // No sound file can be read yet: the id stays free.
    return false;
}

bool DSoundManager::SetBaseVolume(int soundId, double volume)
{
    if (soundId < 0 || soundId >= kMaxSounds)
        return false;
    mBaseVolumes[soundId] = volume;
    return true;
}

bool DSoundManager::SetBasePan(int soundId, int pan)
{
    if (soundId < 0 || soundId >= kMaxSounds)
        return false;
    mBasePans[soundId] = pan;
    return true;
}

void DSoundManager::ReleaseSound(int soundId)
{
    if (soundId < 0 || soundId >= kMaxSounds || !mLoaded[soundId])
        return;
    mLoaded[soundId] = false;
    mFileNames[soundId].clear();
}

} // namespace Kit
