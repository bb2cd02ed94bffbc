// The particle library: effect files loaded by path, emitters that simulate particles in board space,
// and the drawing device through which they render (the game supplies the device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace PyroParticles {

namespace PyroGraphics {

// Something the device makes for the library.
class IDeviceObject
{
public:
    virtual ~IDeviceObject() = default;
};

class ITexture : public IDeviceObject
{
public:
    ~ITexture() override = default;
};

// A block of vertices the library writes between Lock and Unlock.
class IVertexBuffer : public IDeviceObject
{
public:
    virtual int32_t Lock() = 0;
    virtual int32_t Unlock() = 0;
    virtual void* GetBuffer() = 0;
    ~IVertexBuffer() override = default;
};

// A vertex buffer written by copying.
class IVertexBuffer2 : public IDeviceObject
{
public:
    // Copies byteCount bytes from source to the buffer at byteOffset; 0 on success.
    virtual int32_t Write(const void* source, uint32_t byteOffset, uint32_t byteCount, uint32_t flags) = 0;
    ~IVertexBuffer2() override = default;
};

// The pixels the library hands to CreateTexture: width x height pixels of four bytes (red, green, blue,
// alpha), not owned.
class CBitmap
{
public:
    virtual ~CBitmap() = default;
    uint32_t* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
};

// Wraps an IVertexBuffer (owned) as an IVertexBuffer2.
class CVertexBuffer2Adaptor : public IVertexBuffer2
{
public:
    explicit CVertexBuffer2Adaptor(IVertexBuffer* wrapped) : mBuffer(wrapped) {}
    ~CVertexBuffer2Adaptor() override { delete mBuffer; }
    int32_t Write(const void* source, uint32_t byteOffset, uint32_t byteCount, uint32_t flags) override;
    IVertexBuffer* GetWrapped() const { return mBuffer; }

private:
    IVertexBuffer* mBuffer;
};

// Render state numbers of SetRenderState.
inline constexpr int32_t kRenderStateBlend = 4; // value 1: additive, 0: normal

// The drawing device. Results are 0 on success.
class IDevice
{
public:
    virtual int32_t SetRenderState(int32_t state, int32_t value) = 0;
    virtual int32_t CreateVertexBuffer(IVertexBuffer** out, uint32_t vertexCount, uint32_t vertexSize,
                                       uint32_t flags, uint32_t fifth)
    {
        (void)out, (void)vertexCount, (void)vertexSize, (void)flags, (void)fifth;
        return 1;
    }
    // CreateVertexBuffer wrapped in a CVertexBuffer2Adaptor; out is written only on success.
    virtual int32_t CreateVertexBuffer2(IVertexBuffer2** out, uint32_t vertexCount, uint32_t vertexSize,
                                        uint32_t flags, uint32_t fifth);
    virtual int32_t CreateTexture(ITexture** out, CBitmap* bitmap, uint32_t third) = 0;
    virtual int32_t CreateBitmap(CBitmap** out, uint32_t* pixels, uint32_t width, uint32_t height,
                                 uint32_t format) = 0;
    virtual int32_t SetTexture(uint32_t stage, ITexture* texture) = 0;
    virtual int32_t DrawQuads(IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t fourth)
    {
        (void)buffer, (void)firstQuad, (void)quadCount, (void)fourth;
        return 1;
    }
    // DrawQuads on the buffer a CVertexBuffer2Adaptor wraps (1 for any other buffer).
    virtual int32_t DrawQuads2(IVertexBuffer2* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t fourth);
    virtual ~IDevice() = default;
};

// The vertex layout the library writes: 28 bytes per vertex, four vertices per quad in the order
// top-left, top-right, bottom-right, bottom-left.
struct QuadVertex
{
    float x;
    float y;
    float unused0;
    float unused1;
    uint32_t color; // 0xAARRGGBB
    float u;
    float v;
};
static_assert(sizeof(QuadVertex) == 28, "vertex stride");
static_assert(offsetof(QuadVertex, x) == 0 && offsetof(QuadVertex, y) == 4, "vertex position");
static_assert(offsetof(QuadVertex, color) == 16, "vertex colour");
static_assert(offsetof(QuadVertex, u) == 20 && offsetof(QuadVertex, v) == 24, "vertex texture position");

} // namespace PyroGraphics

// The one error the library reports: a file that cannot be loaded, or an unknown emitter name.
class CPyroException
{
public:
    explicit CPyroException(std::string message) : mMessage(std::move(message)) {}
    const char* GetExceptionMessage() const { return mMessage.c_str(); }

private:
    std::string mMessage;
};

// One playing instance of an emitter of a file, or the file's own description of an emitter.
class IEffectEmitter
{
public:
    // Draws the live particles through the library's device.
    virtual void Render() = 0;
    // Advances to time t (seconds; below the previous t restarts the emission schedule) by dt seconds at
    // the position (x, y, z); new particles only when emitting is 1.
    virtual void Update(float t, float dt, float x, float y, float z, int32_t emitting) = 0;
    virtual void Move(float t, float dt) = 0;
    virtual const char* GetName() = 0;
    // Non-zero while particles live, or (while emitting) while emission or a burst still lies ahead.
    virtual int32_t HasParticles() = 0;

protected:
    virtual ~IEffectEmitter() = default;
};

// A loaded effect file. Its emitters live as long as the file; Release ends both.
class IEffectFile
{
public:
    virtual void OnLoaded() = 0;
    virtual void Release() = 0;
    virtual IEffectEmitter* CreateEmitter(const char* name) = 0;
    virtual int32_t GetEmitterCount() = 0;
    virtual IEffectEmitter* GetFileEmitter(int32_t index) = 0;
    virtual void OnEmittersCreated() = 0;

protected:
    virtual ~IEffectFile() = default;
};

// Fills bytes with the whole file at path; false when it cannot be read, with the reason (when one is
// known) in `reason`, worded to follow the file's name: "it is a FIFO, not a regular file".
using ParticleFileReader =
    std::function<bool(const std::string& path, std::string& bytes, std::string& reason)>;

// The library: bound to one device between Init and Done.
class IPyroParticleLibrary
{
public:
    virtual ~IPyroParticleLibrary() = default;
    // The file at path (a leading "./" is dropped), parsed once per path; throws CPyroException.
    virtual IEffectFile* LoadEffectFile(const char* path) = 0;
    // Binds the library to its device (replacing an earlier one).
    virtual void Init(PyroGraphics::IDevice* device) = 0;
    // Unbinds the device.
    virtual void Done() = 0;
    virtual PyroGraphics::IDevice* GetDevice() const = 0;
    virtual uint32_t GetVersion() const = 0;
    // How files are read; without one (or with an empty one) the folder is read directly.
    virtual void SetFileReader(ParticleFileReader reader) = 0;
};

// The library for the interface version the caller was built for; null for an unknown version.
IPyroParticleLibrary* CreateParticleLibrary(uint32_t version);
// A library of the named backend ("engine" or "scripted"); null for an unknown name or version.
IPyroParticleLibrary* CreateParticleLibraryBackend(const std::string& backend, uint32_t version);
// Frees a library made by CreateParticleLibrary (null is allowed). Files still held stay safe to release.
void DestroyParticleLibrary(IPyroParticleLibrary* library);

// What the calls above have done in this process, for tests.
struct ParticleLibraryCounts
{
    int created = 0;
    int destroyed = 0;
};
ParticleLibraryCounts GetParticleLibraryCounts();

} // namespace PyroParticles
