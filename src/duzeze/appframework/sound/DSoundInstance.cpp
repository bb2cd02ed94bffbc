// Sound instances over duplicated buffers.
#include "duzeze/appframework/sound/DSoundInstance.h"

#include "duzeze/appframework/sound/DSoundManager.h"
#include "platform/audio/DirectSound.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Kit {
namespace detail {

// The name shown for a failed duplication; null for codes without one.
const char* DuplicationErrorName(plat::HRESULT code)
{
    switch (code) {
    case plat::DSERR_ALLOCATED: return "DSERR_ALLOCATED";
    case plat::DSERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
    case plat::DSERR_INVALIDPARAM: return "DSERR_INVALIDPARAM";
    case plat::DSERR_INVALIDCALL: return "DSERR_INVALIDCALL";
    case plat::DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED";
    default: return nullptr;
    }
}

} // namespace detail

DSoundInstance::DSoundInstance(DSoundManager* manager, plat::IDirectSoundBuffer* source)
    : mManager(manager), mSourceBuffer(source)
{
    // The duplicate shares the source's sample memory but has its own position, volume, pan and
    // pitch. With no source, mOwnBuffer stays null and the later calls skip it.
    if (mSourceBuffer) {
        const plat::HRESULT hr = mManager->GetDirectSound()->DuplicateSoundBuffer(mSourceBuffer, &mOwnBuffer);
        if (hr != plat::DS_OK) {
            if (const char* name = detail::DuplicationErrorName(hr))
                plat::ShowMessageBox("Hey", name, plat::MB_OK);
            std::exit(1); // a fatal error of the sound layer
        }
        mOwnBuffer->GetFrequency(&mDefaultFrequency);
    }
    ApplyVolume();
}

// Stops playback before the duplicate is dropped; the source buffer is the manager's and is not
// released here.
DSoundInstance::~DSoundInstance()
{
    Release();
    if (mOwnBuffer)
        mOwnBuffer->Release();
}

void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::AdjustPitch(double steps)
{
    if (!mOwnBuffer)
        return;
    // A step is a semitone, a factor of 2^(1/12), counted from the default frequency and not the
    // current one, so calls replace each other: 12 steps turn 22050 into 44100. The clamp then
    // bounds the result: 24 steps from 44100 give 176400, set as 100000.
    double f = double(mDefaultFrequency) * std::pow(1.0594630943592953, steps);
    if (f < 100.0)
        f = 100.0;
    if (f > 100000.0)
        f = 100000.0;
    mOwnBuffer->SetFrequency(uint32_t(f));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Stop clears mAutoRelease when there is a buffer, so the new flag has to be stored after it.
    // Both flags are set even without a buffer, which lets IsReleased reclaim a silent instance.
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (!mOwnBuffer)
        return false;
    return mOwnBuffer->Play(0, 0, looping ? plat::DSBPLAY_LOOPING : 0) == plat::DS_OK;
}

void DSoundInstance::Stop()
{
    if (!mOwnBuffer)
        return;
    mOwnBuffer->Stop();
    mOwnBuffer->SetCurrentPosition(0);
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying()
{
    if (!mHasPlayed || !mOwnBuffer)
        return false;
    uint32_t status = 0;
    if (mOwnBuffer->GetStatus(&status) != plat::DS_OK)
        return false;
    return (status & plat::DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::IsReleased()
{
    // The query itself releases an auto-release instance whose playback has ended; the manager's
    // channel sweep relies on this to find slots it can delete.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume() { return mVolume; }

void DSoundInstance::ApplyVolume()
{
    if (mOwnBuffer)
        mOwnBuffer->SetVolume(
            DSoundManager::VolumeToAttenuation(mBaseVolume * mVolume * mManager->GetEffectsVolume()));
}

void DSoundInstance::ApplyPan()
{
    // Summed in 64 bits, as two large 32-bit pans could overflow before the clamp.
    if (mOwnBuffer)
        mOwnBuffer->SetPan(int32_t(std::clamp<int64_t>(int64_t(mBasePan) + mPan, INT32_MIN, INT32_MAX)));
}

} // namespace Kit
