// The ordered table of audio backends and the reference-counted process output.
#include "platform/audio/AudioOutput.h"

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/sys/Headless.h"

#include <cstdlib>
#include <mutex>
#include <string>

#include <unistd.h>

namespace plat {
namespace {

const char* AudioFilePath()
{
    const char* path = std::getenv("QUORVALE_AUDIO_FILE");
    return path && *path ? path : nullptr;
}

struct BackendEntry
{
    const char* name;
    bool (*wanted)();
    std::unique_ptr<AudioBackend> (*create)();
};

// The first entry that is wanted is opened; the headless ones only when asked for, never as a
// fallback for a device that fails.
const BackendEntry kBackends[] = {
    {"file", [] { return AudioFilePath() != nullptr; },
     [] { return CreateFileAudioBackend(AudioFilePath()); }},
    {"null", [] { return IsHeadless(); }, [] { return CreateNullAudioBackend(); }},
    {"sdl2", [] { return true; }, [] { return CreateSdl2AudioBackend(); }},
};

struct Output
{
    std::mutex mutex;
    int users = 0;
    std::unique_ptr<AudioBackend> backend;
    const char* name = nullptr;
    std::string error;
    // The process the output belongs to: at exit, a forked copy of the program leaves the backend
    // alone (its device, thread and file are the program's).
    pid_t owner = ::getpid();

    ~Output()
    {
        if (::getpid() != owner) (void)backend.release();
    }
};

Output& TheOutput()
{
    static Output output;
    return output;
}

} // namespace

AudioMixer* AcquireAudioOutput()
{
    Output& out = TheOutput();
    std::lock_guard<std::mutex> lock(out.mutex);
    if (out.users == 0) {
        for (const BackendEntry& entry : kBackends) {
            if (!entry.wanted())
                continue;
            auto backend = entry.create();
            if (!backend->Open(ProcessAudioMixer())) {
                const std::string reason = backend->OpenError();
                out.error = std::string("the ") + entry.name + " output could not be opened" +
                            (reason.empty() ? std::string() : ": " + reason);
                return nullptr;
            }
            out.error.clear();
            out.backend = std::move(backend);
            out.name = entry.name;
            break;
        }
        if (!out.backend)
            return nullptr;
    }
    ++out.users;
    return &ProcessAudioMixer();
}

void ReleaseAudioOutput()
{
    Output& out = TheOutput();
    std::lock_guard<std::mutex> lock(out.mutex);
    if (out.users == 0 || --out.users > 0)
        return;
    out.backend->Close();
    out.backend.reset();
    out.name = nullptr;
}

const char* CurrentAudioBackend()
{
    Output& out = TheOutput();
    std::lock_guard<std::mutex> lock(out.mutex);
    return out.name;
}

std::string LastAudioOutputError()
{
    Output& out = TheOutput();
    std::lock_guard<std::mutex> lock(out.mutex);
    return out.error;
}

} // namespace plat
