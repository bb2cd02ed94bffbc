// Where the mixed sound goes: a device, nowhere, or a file. The backends are listed in one ordered
// table (AudioOutput.cpp); each pulls from the mixer it is opened on.
#pragma once

#include <memory>
#include <string>

namespace plat {

class AudioMixer;

class AudioBackend
{
public:
    virtual ~AudioBackend() = default;
    // Starts pulling from the mixer; false when the output cannot be opened.
    virtual bool Open(AudioMixer& mixer) = 0;
    // Stops pulling (a clock-driven backend first mixes what is still due).
    virtual void Close() = 0;
    // Why the last Open failed, in the system's words (empty when it did not say).
    virtual std::string OpenError() const { return {}; }
};

// The sound device through SDL2; its callback pulls.
std::unique_ptr<AudioBackend> CreateSdl2AudioBackend();
// Headless: no thread and no device; advances with the program's clock and discards.
std::unique_ptr<AudioBackend> CreateNullAudioBackend();
// Like the null backend, but writes raw 16-bit little-endian stereo to a file.
std::unique_ptr<AudioBackend> CreateFileAudioBackend(const std::string& path);

} // namespace plat
