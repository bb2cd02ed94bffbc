// The parsed form of an effect file (see docs/particle-effects.md) and its reader.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PyroParticles {

enum class ParticleShape { Soft, Disc, Ring, Spark, Star, Square };
enum class BirthShape { Point, Circle, Rect };

struct ColorKey
{
    float t = 0.0f;
    uint32_t argb = 0;
};

struct BurstKey
{
    float t = 0.0f; // seconds of effect time
    int count = 0;
};

struct Range
{
    float min = 0.0f;
    float max = 0.0f;
};

struct EmitterDefinition
{
    std::string name;
    ParticleShape texture = ParticleShape::Soft;
    int textureSize = 32;
    bool additive = false;
    float start = 0.0f;
    float duration = -1.0f; // -1: endless
    float rate = 0.0f;
    int burst = 0;
    int max = 100;
    Range life{1.0f, 1.0f};
    Range speed{0.0f, 0.0f};
    Range size{16.0f, 16.0f}; // width at birth and at death
    Range spin{0.0f, 0.0f};
    float direction = 0.0f;
    float spread = 360.0f;
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    float drag = 0.0f;
    BirthShape shape = BirthShape::Point;
    float radius = 0.0f;
    float extentX = 0.0f;
    float extentY = 0.0f;
    float stretch = 0.0f;
    std::vector<ColorKey> colors;
    std::vector<BurstKey> bursts;
};

struct EffectDefinition
{
    uint32_t seed = 0;
    std::vector<EmitterDefinition> emitters;
};

// Limits checked on reading.
inline constexpr int kMaxEmitters = 16;
inline constexpr int kMaxParticles = 4096;
inline constexpr int kMinTextureSize = 8;
inline constexpr int kMaxTextureSize = 128;

// What one file may ask of a frame, over all of its emitters. Every particle of a full pool is moved
// (and, while it lives for less than a step, born again) at each step of at most 1/30 s, and drawn
// at each frame: the pools together hold at most kMaxEffectParticles, and with every pool full the
// particles cover at most kMaxEffectPixels (each emitter's "max" x EmitterDrawnArea). The rate and
// the bursts ask no more than that: a pool never holds more than its "max".
inline constexpr int kMaxEffectParticles = 8192;
inline constexpr int64_t kMaxEffectPixels = 1800000;

// The drawing work of one particle of the emitter, in pixels: its widest size (times 1.2, the
// largest random scale) across, and as long, or lengthened by its stretch at the fastest speed it can
// reach (its fastest birth speed, plus its gravity over its longest life); each row it crosses counts
// four pixels more, as starting a row costs about as much as drawing four pixels.
double EmitterDrawnArea(const EmitterDefinition& e);

// Parses the file's bytes. On a fault returns false and sets error to ": FILE:LINE: FAULT".
bool ParseEffectDefinition(std::string_view bytes, const std::string& fileName, EffectDefinition& out,
                           std::string& error);

} // namespace PyroParticles
