// The particle library object.
#include "platform/particles/ParticleLibrary.h"

#include <atomic>

namespace PyroParticles {
namespace {

// The interface version this library answers to.
constexpr uint32_t kLibraryVersion = 0x1010A;

std::atomic<int> gCreated{0};
std::atomic<int> gDestroyed{0};

class ParticleLibrary : public IPyroParticleLibrary
{
public:
    explicit ParticleLibrary(uint32_t version) : mVersion(version) {}
    void Init(IPyroGraphicsDevice* device) override { mDevice = device; }
    void Done() override { mDevice = nullptr; }
    IPyroGraphicsDevice* GetDevice() const override { return mDevice; }
    uint32_t GetVersion() const override { return mVersion; }

private:
    uint32_t mVersion;
    IPyroGraphicsDevice* mDevice = nullptr;
};

} // namespace

IPyroParticleLibrary* CreateParticleLibrary(uint32_t version)
{
    if (version != kLibraryVersion)
        return nullptr;
    gCreated.fetch_add(1);
    return new ParticleLibrary(version);
}

void DestroyParticleLibrary(IPyroParticleLibrary* library)
{
    if (!library)
        return;
    library->Done();
    gDestroyed.fetch_add(1);
    delete library;
}

ParticleLibraryCounts GetParticleLibraryCounts() { return {gCreated.load(), gDestroyed.load()}; }

} // namespace PyroParticles
