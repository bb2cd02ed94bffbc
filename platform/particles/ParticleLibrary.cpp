// The library's entry points and the parts of the drawing interfaces the library itself provides.
#include "platform/particles/ParticleLibrary.h"

#include "platform/particles/ParticleBackends.h"

#include <atomic>
#include <cstring>

namespace PyroParticles {

namespace PyroGraphics {

// Bridges copy-style vertex buffers to the lock-based ones and creates, counts and destroys
// particle libraries. A device that supplies only CreateVertexBuffer and DrawQuads gets the second
// pair from here: creation wraps the plain buffer, and drawing unwraps it again. Libraries come
// from the backend table by name, and DestroyParticleLibrary is the counterpart that keeps the two
// counters comparable.
int32_t CVertexBuffer2Adaptor::Write(const void* source, uint32_t byteOffset, uint32_t byteCount, uint32_t flags)
{
    (void)flags;
    const int32_t r = mBuffer->Lock();
    if (r != 0)
        return r;
    // A zero count skips memcpy, which must not get a null source even for no bytes. The caller
    // keeps byteOffset + byteCount inside the buffer.
    if (byteCount > 0)
        std::memcpy(static_cast<uint8_t*>(mBuffer->GetBuffer()) + byteOffset, source, byteCount);
    return mBuffer->Unlock();
}

int32_t IDevice::CreateVertexBuffer2(IVertexBuffer2** out, uint32_t vertexCount, uint32_t vertexSize,
                                     uint32_t flags, uint32_t fifth)
{
    IVertexBuffer* buffer = nullptr;
    const int32_t r = CreateVertexBuffer(&buffer, vertexCount, vertexSize, flags, fifth);
    if (r != 0)
        return r;
    *out = new CVertexBuffer2Adaptor(buffer);
    return 0;
}

int32_t IDevice::DrawQuads2(IVertexBuffer2* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t fourth)
{
    // The cast also gives null for a null buffer, so a device that returns its own IVertexBuffer2
    // type must override DrawQuads2 too.
    auto* adaptor = dynamic_cast<CVertexBuffer2Adaptor*>(buffer);
    if (!adaptor)
        return 1;
    return DrawQuads(adaptor->GetWrapped(), firstQuad, quadCount, fourth);
}

} // namespace PyroGraphics

namespace {

// The interface version this library answers to.
constexpr uint32_t kLibraryVersion = 0x1010A;

std::atomic<int> gCreated{0};
std::atomic<int> gDestroyed{0};

} // namespace

IPyroParticleLibrary* CreateParticleLibraryBackend(const std::string& backend, uint32_t version)
{
    if (version != kLibraryVersion)
        return nullptr;
    for (const ParticleBackend& entry : ParticleBackends()) {
        if (backend == entry.name) {
            IPyroParticleLibrary* library = entry.create(version);
            // Only a library that was really made is counted.
            if (library)
                gCreated.fetch_add(1);
            return library;
        }
    }
    return nullptr;
}

IPyroParticleLibrary* CreateParticleLibrary(uint32_t version)
{
    return CreateParticleLibraryBackend("engine", version);
}

void DestroyParticleLibrary(IPyroParticleLibrary* library)
{
    if (!library)
        return;
    // Done runs while the object is still whole, so the device is unbound before the destructor
    // starts.
    library->Done();
    gDestroyed.fetch_add(1);
    delete library;
}

ParticleLibraryCounts GetParticleLibraryCounts() { return {gCreated.load(), gDestroyed.load()}; }

} // namespace PyroParticles
