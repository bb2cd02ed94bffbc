// The particle engine: effect definitions parsed once per path, emitters with fixed pools that simulate
// their particles in board space and draw them as quads through the bound device.
#include "platform/particles/EffectDefinition.h"
#include "platform/particles/ParticleBackends.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace PyroParticles {
namespace {

using PyroGraphics::QuadVertex;

constexpr float kPi = 3.14159265358979f;
// The longest step Update simulates at once. The limits in EffectDefinition.h are reckoned with
// this step, so a shorter one makes a full pool cost more than they assume.
constexpr float kMaxSubstep = 1.0f / 30.0f;

// What the library and its files share; it outlives the library while files hold it.
struct EngineState
{
    // Not owned. Null before Init and again after Done or the library's end, so its users test it
    // at each use.
    PyroGraphics::IDevice* device = nullptr;
    // While this is empty, effect files are read from disk.
    ParticleFileReader reader;
    // Goes into the seed of each new emitter, so two emitters of the same name do not move alike.
    uint32_t emittersMade = 0;
};

// A definition and the textures made for it (one per emitter), shared by every file of its path.
struct LoadedDefinition
{
    std::string fileName;
    EffectDefinition def;
    // Same index as def.emitters; an entry stays null when its texture could not be made.
    std::vector<std::unique_ptr<PyroGraphics::ITexture>> textures;
    // CreateBitmap is given a pointer into these, and they stay in place as long as the definition
    // lives.
    std::vector<std::vector<uint32_t>> texels;
    bool texturesMade = false;
};

// ---- Shapes ----------------------------------------------------------------------------------------

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Alpha 0..1 of a shape at (nx, ny), both -1..1 across the texture.
float ShapeAlpha(ParticleShape shape, float nx, float ny, float pixel)
{
    // The distance from the centre: 1 at the middle of an edge, about 1.41 in a corner, so the
    // round shapes are empty there.
    const float r = std::sqrt(nx * nx + ny * ny);
    switch (shape) {
    case ParticleShape::Soft: {
        const float f = Clamp01(1.0f - r);
        return f * f;
    }
    // pixel is the width of one texel in these units, so the edge fades over one texel. At size 32
    // it is 0.0625, and r = 0.96875 gives 0.5.
    case ParticleShape::Disc: return Clamp01((1.0f - r) / pixel);
    // Full at r = 0.75, falling to nothing at 0.55 and 0.95.
    case ParticleShape::Ring: return Clamp01(1.0f - std::fabs(r - 0.75f) / 0.2f);
    case ParticleShape::Spark: {
        // A streak along the x axis that ends 0.4 above and below it. Render lays this axis along
        // the velocity of a stretched particle.
        const float along = Clamp01(1.0f - std::fabs(nx));
        const float across = Clamp01(1.0f - std::fabs(ny) * 2.5f);
        return along * across * across;
    }
    case ParticleShape::Star: {
        // Two thin rays, each gone 0.2 away from its axis, and a core of radius 0.4. Taking the
        // largest of the three instead of their sum keeps the result at 1 or below.
        const float ax = Clamp01(1.0f - std::fabs(nx)) * Clamp01(1.0f - std::fabs(ny) * 5.0f);
        const float ay = Clamp01(1.0f - std::fabs(ny)) * Clamp01(1.0f - std::fabs(nx) * 5.0f);
        const float core = Clamp01(1.0f - r * 2.5f);
        return std::max(std::max(ax, ay), core);
    }
    case ParticleShape::Square: return 1.0f;
    }
    return 0.0f;
}

// White texels with the shape in alpha, as bytes red, green, blue, alpha.
std::vector<uint32_t> MakeShape(ParticleShape shape, int size)
{
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Sampled at the texel's centre, which keeps the shape symmetrical: at size 4 the
            // columns lie at -0.75, -0.25, 0.25 and 0.75.
            const float nx = (x + 0.5f) / size * 2.0f - 1.0f;
            const float ny = (y + 0.5f) / size * 2.0f - 1.0f;
            const int a = static_cast<int>(ShapeAlpha(shape, nx, ny, 2.0f / size) * 255.0f + 0.5f);
            uint8_t bytes[4] = {255, 255, 255, static_cast<uint8_t>(std::clamp(a, 0, 255))};
            // Copied as bytes, so the order in memory is the same whatever the byte order of the
            // machine.
            std::memcpy(&pixels[size_t(y) * size_t(size) + size_t(x)], bytes, 4);
        }
    }
    return pixels;
}

// ---- Random numbers ----------------------------------------------------------------------------------

class Generator
{
public:
    // The added constant keeps seed 0 from giving a state of 0, which the shifts and xors of Next
    // would leave at 0 for good.
    explicit Generator(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t Next()
    {
        mState ^= mState >> 12;
        mState ^= mState << 25;
        mState ^= mState >> 27;
        return static_cast<uint32_t>((mState * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // A float holds 24 bits exactly, so the largest result is 16777215 / 16777216 and does not
    // round up to 1.
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; } // [0, 1)
    // Takes one number from the sequence even when a equals b, so a fixed range uses as many draws
    // as a wide one.
    float Between(float a, float b) { return a + (b - a) * Unit(); }
    float In(const Range& r) { return Between(r.min, r.max); }

private:
    uint64_t mState;
};

// ---- Emitters ----------------------------------------------------------------------------------------

struct Particle
{
    float x, y, vx, vy;
    float age, life;
    // Full widths at birth and at death, with the particle's random scale already in them.
    float size0, size1;
    // Radians and radians per second; Spawn converts from the degrees of the file.
    float angle, spin;
};

// Mixes each 8-bit channel by itself, rounding to the nearest: from 0 to 255 at f = 0.5 is 127.5,
// plus 0.5, so 128.
uint32_t LerpColor(uint32_t a, uint32_t b, float f)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFFu);
        const float cb = static_cast<float>((b >> shift) & 0xFFu);
        const int v = static_cast<int>(ca + (cb - ca) * f + 0.5f);
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// Needs at least one key and keys in order of t, both of which ReadEmitter enforces. Outside the
// keys the nearest one holds. With keys at 0 and 0.5, f = 0.25 is an even mix of the two.
uint32_t ColorAt(const std::vector<ColorKey>& keys, float f)
{
    if (f <= keys.front().t)
        return keys.front().argb;
    for (size_t i = 1; i < keys.size(); ++i) {
        // Where two keys share a t, the earlier one counts up to and at that time and the later
        // one from just after it.
        if (f <= keys[i].t) {
            const float span = keys[i].t - keys[i - 1].t;
            return LerpColor(keys[i - 1].argb, keys[i].argb, span > 0.0f ? (f - keys[i - 1].t) / span : 1.0f);
        }
    }
    return keys.back().argb;
}

// The file's own description of an emitter: only its name is read.
class FileEmitter : public IEffectEmitter
{
public:
    explicit FileEmitter(std::string name) : mName(std::move(name)) {}
    ~FileEmitter() override = default;
    void Render() override {}
    void Update(float, float, float, float, float, int32_t) override {}
    void Move(float, float) override {}
    const char* GetName() override { return mName.c_str(); }
    int32_t HasParticles() override { return 0; }

private:
    std::string mName;
};

// Update moves the particles and makes new ones, Render draws what is there, and neither changes
// the size of the pool. The first mLive entries of mPool are the living particles, in no lasting
// order; the rest are free.
class EngineEmitter : public IEffectEmitter
{
public:
    EngineEmitter(std::shared_ptr<EngineState> state, std::shared_ptr<LoadedDefinition> loaded, size_t index,
                  uint64_t seed)
        : mState(std::move(state)), mLoaded(std::move(loaded)), mIndex(index), mDef(mLoaded->def.emitters[index]),
          mRandom(seed)
    {
        mPool.resize(size_t(mDef.max));
        mBursts.assign(mDef.bursts.size(), false);
        // The vertex buffer is made only here, so an emitter created before the library has a
        // device simulates but does not draw.
        if (mState->device) {
            PyroGraphics::IVertexBuffer* buffer = nullptr;
            // Four corners for each particle of the pool, so Render cannot run past the end even
            // when the pool is full.
            if (mState->device->CreateVertexBuffer(&buffer, uint32_t(mDef.max) * 4u, sizeof(QuadVertex), 0, 0) == 0)
                mBuffer.reset(buffer);
        }
    }
    ~EngineEmitter() override = default;

    void Render() override
    {
        PyroGraphics::IDevice* device = mState->device;
        // The textures are made by EngineFile::OnLoaded; until it has run with a device the list
        // is empty, hence the test of the index.
        if (!device || !mBuffer || mLive == 0 || mIndex >= mLoaded->textures.size() || !mLoaded->textures[mIndex])
            return;
        if (mBuffer->Lock() != 0)
            return;
        auto* out = static_cast<QuadVertex*>(mBuffer->GetBuffer());
        uint32_t quads = 0;
        // Skipped particles take no room: quads counts what was written, and the quads lie without
        // gaps for the one draw call.
        for (size_t i = 0; i < mLive; ++i) {
            const Particle& p = mPool[i];
            const float f = p.life > 0.0f ? Clamp01(p.age / p.life) : 1.0f;
            const uint32_t color = ColorAt(mDef.colors, f);
            if ((color >> 24) == 0)
                continue; // a packed 0 would draw the texture at full strength
            // Half the present width. From 32 to 4 at mid-life the width is 18 and half is 9.
            const float half = 0.5f * (p.size0 + (p.size1 - p.size0) * f);
            if (!(half > 0.0f))
                continue;
            float ax, ay; // half axis along the quad's width
            float bx, by; // half axis along its height
            const float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
            // A stretched quad lies along its velocity, so angle and spin do not count for it.
            // Without speed there is no direction to lie along, and the plain rotation is used.
            if (mDef.stretch > 0.0f && speed > 0.0f) {
                const float dx = p.vx / speed, dy = p.vy / speed;
                // With stretch 1 and speed 100 the length doubles. EmitterDrawnArea reckons with
                // the same formula, so the two must change together.
                const float length = half * (1.0f + mDef.stretch * speed / 100.0f);
                ax = dx * length;
                ay = dy * length;
                bx = -dy * half;
                by = dx * half;
            } else {
                const float c = std::cos(p.angle), s = std::sin(p.angle);
                ax = c * half;
                ay = s * half;
                bx = -s * half;
                by = c * half;
            }
            QuadVertex* q = out + size_t(quads) * 4;
            // Corner k and uv k belong together, going round the quad, so the left edge of the
            // texture stays at the negative end of the width axis.
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                q[k].x = p.x + ax * corners[k][0] + bx * corners[k][1];
                q[k].y = p.y + ay * corners[k][0] + by * corners[k][1];
                q[k].unused0 = 0.0f;
                q[k].unused1 = 0.0f;
                q[k].color = color;
                q[k].u = uv[k][0];
                q[k].v = uv[k][1];
            }
            ++quads;
        }
        // Comes before the test for no quads, so that each successful Lock is matched by an
        // Unlock.
        mBuffer->Unlock();
        if (quads == 0)
            return;
        device->SetRenderState(PyroGraphics::kRenderStateBlend, mDef.additive ? 1 : 0);
        device->SetTexture(0, mLoaded->textures[mIndex].get());
        device->DrawQuads(mBuffer.get(), 0, quads, 0);
    }

    // t is the emitter's time at the end of the call and dt the time since the last one, both in
    // seconds; the span is cut into equal steps, and the position glides from the last one to (x,
    // y).
    void Update(float t, float dt, float x, float y, float z, int32_t emitting) override
    {
        (void)z;
        // One NaN or infinity would stay in the time, the last position and the particles born
        // from it, so such a call is dropped whole.
        if (!std::isfinite(t) || !std::isfinite(dt) || !std::isfinite(x) || !std::isfinite(y))
            return;
        if (t < mTime) {
            // A restart: the schedule begins again; live particles go on.
            mTime = 0.0f;
            mCarry = 0.0f;
            mBurstDone = false;
            std::fill(mBursts.begin(), mBursts.end(), false);
            // Makes the new position count as the last one too, so births do not trail from where
            // the emitter stood before the restart.
            mHavePosition = false;
        }
        mEmitting = emitting == 1;
        if (!mHavePosition) {
            mLastX = x;
            mLastY = y;
            mHavePosition = true;
        }
        // Without elapsed time the emitter just jumps to the new position: no particle ages and no
        // part of the schedule passes.
        if (!(dt > 0.0f)) {
            mLastX = x;
            mLastY = y;
            return;
        }
        // Bounds the loop below to about 108000 steps, however large a dt comes in.
        dt = std::min(dt, 3600.0f);
        const float from = t - dt;
        // Rounded up so that no step is longer than kMaxSubstep: a dt of 0.05 makes two steps of
        // 0.025.
        const int steps = std::max(1, static_cast<int>(std::ceil(dt / kMaxSubstep)));
        const float h = dt / static_cast<float>(steps);
        for (int i = 0; i < steps; ++i) {
            const float a = from + h * static_cast<float>(i);
            // The last step ends at t itself and not at a rounded sum, so a burst set for exactly
            // t goes off in this call.
            const float b = (i + 1 == steps) ? t : a + h;
            // Spreads the births along the path: with two steps from x = 0 to 10 they happen at 5
            // and 10 and not all at 10.
            const float frac = static_cast<float>(i + 1) / static_cast<float>(steps);
            const float px = mLastX + (x - mLastX) * frac;
            const float py = mLastY + (y - mLastY) * frac;
            // Runs before the births, so a new particle ends its first step at its birthplace with
            // age 0.
            Advance(h);
            if (mEmitting)
                Emit(a, b, px, py);
            else
                PassSchedule(b);
        }
        mTime = t;
        mLastX = x;
        mLastY = y;
    }

    void Move(float, float) override {}
    const char* GetName() override { return mDef.name.c_str(); }

    // Says whether anything is alive or can still be born. With emission off the schedule yields
    // nothing, so only living particles count then.
    int32_t HasParticles() override
    {
        if (mLive > 0)
            return 1;
        if (!mEmitting)
            return 0;
        if (mDef.rate > 0.0f && (mDef.duration < 0.0f || mTime < mDef.start + mDef.duration))
            return 1;
        if (mDef.burst > 0 && !mBurstDone)
            return 1;
        // Bursts with a count of 0 are left out, as they would otherwise keep an emitter that has
        // nothing more to give going.
        for (size_t i = 0; i < mBursts.size(); ++i)
            if (!mBursts[i] && mDef.bursts[i].count > 0)
                return 1;
        return 0;
    }

private:
    void Advance(float h)
    {
        // Without the floor a strong drag would turn the velocity round: drag 100 over 1/30 s
        // gives about -2.3.
        const float damp = std::max(0.0f, 1.0f - mDef.drag * h);
        size_t i = 0;
        while (i < mLive) {
            Particle& p = mPool[i];
            p.age += h;
            if (p.age >= p.life) {
                // The last living particle takes the dead one's place, and i stays put because
                // that particle has not had its step yet.
                p = mPool[--mLive];
                continue;
            }
            // The velocity is updated first and the position then uses the new one; swapping the
            // two changes every path.
            p.vx = (p.vx + mDef.gravityX * h) * damp;
            p.vy = (p.vy + mDef.gravityY * h) * damp;
            p.x += p.vx * h;
            p.y += p.vy * h;
            p.angle += p.spin * h;
            ++i;
        }
    }

    // Marks what the time up to b passed without emitting.
    void PassSchedule(float b)
    {
        // What comes due while emission is off is lost: it does not go off late when emission is
        // switched on again.
        if (b >= mDef.start)
            mBurstDone = true;
        for (size_t k = 0; k < mBursts.size(); ++k)
            if (b >= mDef.bursts[k].t)
                mBursts[k] = true;
        mCarry = 0.0f;
    }

    void Emit(float a, float b, float x, float y)
    {
        // Tests only the end of the step, so a time that falls anywhere inside it, or was stepped
        // over, still counts; the flag lets it happen once until a restart.
        if (!mBurstDone && b >= mDef.start) {
            mBurstDone = true;
            Spawn(mDef.burst, x, y);
        }
        for (size_t k = 0; k < mBursts.size(); ++k) {
            if (!mBursts[k] && b >= mDef.bursts[k].t) {
                mBursts[k] = true;
                Spawn(mDef.bursts[k].count, x, y);
            }
        }
        if (mDef.rate <= 0.0f)
            return;
        // Only the part of the step inside the emission window counts. With start 1 and duration
        // 2, a step from 2.98 to 3.01 gives 0.02 s of births.
        const float lo = std::max(a, mDef.start);
        const float hi = mDef.duration < 0.0f ? b : std::min(b, mDef.start + mDef.duration);
        if (hi <= lo)
            return;
        // Keeps the fraction for the next step: a rate of 10 over steps of 0.025 s adds 0.25 each
        // time, so about every fourth step bears a particle. Without the carry none would ever be
        // born.
        mCarry += mDef.rate * (hi - lo);
        const float whole = std::floor(mCarry);
        mCarry -= whole;
        Spawn(static_cast<int>(std::min(whole, static_cast<float>(kMaxParticles))), x, y);
    }

    // Births beyond the free room of the pool are dropped, not put off. The random draws come in a
    // fixed order, so adding or moving one changes the look of every effect with a given seed.
    void Spawn(int count, float x, float y)
    {
        for (int n = 0; n < count && mLive < mPool.size(); ++n) {
            Particle& p = mPool[mLive++];
            float ox = 0.0f, oy = 0.0f;
            if (mDef.shape == BirthShape::Circle) {
                const float angle = mRandom.Between(0.0f, 2.0f * kPi);
                // The square root spreads the births evenly over the disc's area; a plain random
                // radius would crowd them at the centre.
                const float r = mDef.radius * std::sqrt(mRandom.Unit());
                ox = std::cos(angle) * r;
                oy = std::sin(angle) * r;
            } else if (mDef.shape == BirthShape::Rect) {
                ox = mRandom.Between(-0.5f, 0.5f) * mDef.extentX;
                oy = mRandom.Between(-0.5f, 0.5f) * mDef.extentY;
            }
            // The spread is the whole width of the fan: direction 90 with spread 40 gives angles
            // from 70 to 110 degrees.
            const float dir = (mDef.direction + mRandom.Between(-0.5f, 0.5f) * mDef.spread) * kPi / 180.0f;
            const float speed = mRandom.In(mDef.speed);
            p.x = x + ox;
            p.y = y + oy;
            p.vx = std::cos(dir) * speed;
            p.vy = std::sin(dir) * speed;
            p.age = 0.0f;
            p.life = mRandom.In(mDef.life);
            // One scale for both sizes keeps their proportion. Its upper end, 1.2, is also in
            // EmitterDrawnArea, which would reckon too little if only this one grew.
            const float scale = mRandom.Between(0.8f, 1.2f);
            p.size0 = mDef.size.min * scale;
            p.size1 = mDef.size.max * scale;
            p.angle = mRandom.Between(0.0f, 2.0f * kPi);
            p.spin = mRandom.In(mDef.spin) * kPi / 180.0f;
        }
    }

    std::shared_ptr<EngineState> mState;
    std::shared_ptr<LoadedDefinition> mLoaded;
    size_t mIndex;
    // Refers into mLoaded, which keeps it alive, and is set from it in the constructor, so mLoaded
    // must stay declared before it.
    const EmitterDefinition& mDef;
    Generator mRandom;
    std::vector<Particle> mPool;
    size_t mLive = 0;
    std::unique_ptr<PyroGraphics::IVertexBuffer> mBuffer;
    std::vector<bool> mBursts;
    bool mBurstDone = false;
    bool mEmitting = false;
    bool mHavePosition = false;
    float mTime = 0.0f;
    float mCarry = 0.0f;
    float mLastX = 0.0f;
    float mLastY = 0.0f;
};

// One loaded file as the caller sees it. It owns the emitters made from it, while the definition
// and textures are shared with other files of the same path.
class EngineFile : public IEffectFile
{
public:
    EngineFile(std::shared_ptr<EngineState> state, std::shared_ptr<LoadedDefinition> loaded)
        : mState(std::move(state)), mLoaded(std::move(loaded))
    {
        for (const EmitterDefinition& e : mLoaded->def.emitters)
            mFileEmitters.push_back(std::make_unique<FileEmitter>(e.name));
    }
    ~EngineFile() override = default;

    void OnLoaded() override
    {
        LoadedDefinition& d = *mLoaded;
        PyroGraphics::IDevice* device = mState->device;
        // The first file of a path that gets here with a device makes the textures for all of
        // them. Without a device the flag stays false, so a later call can still do it.
        if (d.texturesMade || !device)
            return;
        d.texturesMade = true;
        d.textures.resize(d.def.emitters.size());
        d.texels.resize(d.def.emitters.size());
        for (size_t i = 0; i < d.def.emitters.size(); ++i) {
            const EmitterDefinition& e = d.def.emitters[i];
            d.texels[i] = MakeShape(e.texture, e.textureSize);
            PyroGraphics::CBitmap* bitmap = nullptr;
            // A failure leaves this emitter's texture null, and Render then draws nothing for it;
            // the others are still made.
            if (device->CreateBitmap(&bitmap, d.texels[i].data(), uint32_t(e.textureSize), uint32_t(e.textureSize), 0) != 0 ||
                !bitmap)
                continue;
            // Owns the bitmap for this turn of the loop only; it is deleted once the texture has
            // been made from it.
            std::unique_ptr<PyroGraphics::CBitmap> owned(bitmap);
            PyroGraphics::ITexture* texture = nullptr;
            if (device->CreateTexture(&texture, bitmap, 0) == 0)
                d.textures[i].reset(texture);
        }
    }
    // Deletes the emitters along with the file, so no pointer from CreateEmitter or GetFileEmitter
    // may be used afterwards.
    void Release() override { delete this; }
    IEffectEmitter* CreateEmitter(const char* name) override
    {
        const std::vector<EmitterDefinition>& emitters = mLoaded->def.emitters;
        for (size_t i = 0; i < emitters.size(); ++i) {
            if (name && emitters[i].name == name) {
                // The file's seed is the upper half and the running count the lower: seed 1 for
                // the third emitter gives 0x0000000100000002. The same emitters made in the same
                // order therefore repeat their motion.
                const uint64_t seed = (uint64_t(mLoaded->def.seed) << 32) | mState->emittersMade++;
                mEmitters.push_back(std::make_unique<EngineEmitter>(mState, mLoaded, i, seed));
                return mEmitters.back().get();
            }
        }
        throw CPyroException(": " + mLoaded->fileName + ": no emitter '" +
                             plat::ExcerptUtf8(name ? name : "") + "'");
    }
    int32_t GetEmitterCount() override { return static_cast<int32_t>(mFileEmitters.size()); }
    IEffectEmitter* GetFileEmitter(int32_t index) override
    {
        if (index < 0 || index >= GetEmitterCount())
            return nullptr;
        return mFileEmitters[size_t(index)].get();
    }
    void OnEmittersCreated() override {}

private:
    std::shared_ptr<EngineState> mState;
    std::shared_ptr<LoadedDefinition> mLoaded;
    std::vector<std::unique_ptr<FileEmitter>> mFileEmitters;
    std::vector<std::unique_ptr<EngineEmitter>> mEmitters;
};

class EngineLibrary : public IPyroParticleLibrary
{
public:
    explicit EngineLibrary(uint32_t version) : mVersion(version), mState(std::make_shared<EngineState>()) {}
    // Files and emitters may still hold the state; with the device gone from it they go on without
    // drawing.
    ~EngineLibrary() override { mState->device = nullptr; }

    IEffectFile* LoadEffectFile(const char* path) override
    {
        std::string name = path ? path : "";
        // Makes "./a" and "a" share one cache entry.
        if (name.rfind("./", 0) == 0)
            name.erase(0, 2);
        auto it = mCache.find(name);
        // A path is read and parsed once for the library's life, so later changes to the file are
        // not seen. A failure throws before the entry is made, and the next call tries again.
        if (it == mCache.end()) {
            std::string bytes;
            std::string reason;
            bool read = false;
            if (mState->reader) {
                read = mState->reader(name, bytes, reason);
            } else {
                const plat::ReadResult result = plat::ReadRegularFile(name, plat::kMaxWholeFileBytes, bytes);
                read = result.Read();
                // A missing file leaves the reason empty, which gives the general "cannot be read"
                // below.
                if (result.fault != plat::ReadFault::Missing) reason = result.Reason();
            }
            if (!read)
                throw CPyroException(": " + name + ": " +
                                     (reason.empty() ? std::string("cannot be read") : reason));
            auto loaded = std::make_shared<LoadedDefinition>();
            loaded->fileName = name;
            std::string error;
            if (!ParseEffectDefinition(bytes, name, loaded->def, error))
                throw CPyroException(error);
            it = mCache.emplace(name, std::move(loaded)).first;
        }
        // The caller owns the new file and ends it with Release.
        return new EngineFile(mState, it->second);
    }
    void Init(PyroGraphics::IDevice* device) override { mState->device = device; }
    void Done() override { mState->device = nullptr; }
    PyroGraphics::IDevice* GetDevice() const override { return mState->device; }
    uint32_t GetVersion() const override { return mVersion; }
    // Affects only paths not loaded yet, as the cached ones are not read again.
    void SetFileReader(ParticleFileReader reader) override { mState->reader = std::move(reader); }

private:
    uint32_t mVersion;
    std::shared_ptr<EngineState> mState;
    std::map<std::string, std::shared_ptr<LoadedDefinition>> mCache;
};

} // namespace

IPyroParticleLibrary* CreateEngineLibrary(uint32_t version) { return new EngineLibrary(version); }

} // namespace PyroParticles
