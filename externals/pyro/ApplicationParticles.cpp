// The application's particle library and device.
#include "pyro/ApplicationParticles.h"

#include "duzeze/appframework/files/PakFile.h"
#include "platform/sys/Files.h"

namespace PyroParticles {
namespace {

IPyroParticleLibrary* gLibrary = nullptr;
CGraphics_DuzEze* gDevice = nullptr;

} // namespace

void SetApplicationParticles(IPyroParticleLibrary* library, CGraphics_DuzEze* device)
{
    gLibrary = library;
    gDevice = device;
}

IPyroParticleLibrary* GetApplicationParticleLibrary() { return gLibrary; }
CGraphics_DuzEze* GetApplicationParticleDevice() { return gDevice; }

bool ReadEffectFile(const std::string& path, std::string& bytes, std::string& reason)
{
    bytes.clear();
    reason.clear();
    PakFileHandle* file = PakOpen(path, "rb");
    if (!file) {
        // A FIFO, a folder or a file over the content limit standing under the name: the pak layer
        // kept why.
        reason = PakOpenRefusal(path);
        return false;
    }
    char chunk[4096];
    for (;;) {
        const size_t n = PakRead(chunk, 1, sizeof(chunk), file);
        bytes.append(chunk, n);
        if (bytes.size() > kMaxEffectFileBytes) {
            PakClose(file);
            bytes.clear();
            plat::ReadResult tooLarge;
            tooLarge.fault = plat::ReadFault::TooLarge;
            tooLarge.limit = kMaxEffectFileBytes;
            reason = tooLarge.Reason();
            return false;
        }
        if (n < sizeof(chunk)) break;
    }
    PakClose(file);
    return true;
}

} // namespace PyroParticles
