// A particle effect played from an effect file at a board position.
#pragma once

#include "effects/IMoveItem.h"

#include <functional>
#include <string>
#include <vector>

namespace PyroParticles {
class CGraphics_DuzEze;
class IEffectFile;
class IEffectEmitter;
} // namespace PyroParticles

namespace Kit {

class NPyroEffect : public IMoveItem
{
public:
    // Inactive, with no file and an empty file name.
    NPyroEffect() = default;
    // Releases the held file (its emitters go with it).
    ~NPyroEffect() override;
    NPyroEffect(const NPyroEffect&) = delete;
    NPyroEffect& operator=(const NPyroEffect&) = delete;

    // The file "./res/fx/<name>.pyro" and the position; not loaded and inactive. Reads no file.
    void Init(const std::string& effectName, float atX, float atY);
    // Loads the file through the application's particle library and creates its emitters; a file held
    // from before is released first. A failure leaves the effect not loaded.
    void LoadFile();
    // Loads it when needed; active and emitting from time 0. Stays inactive when the file cannot load.
    void Start() override;
    // Advances the effect; it ends at the first step after it had particles in which none are left.
    void Step(float elapsedMs);
    // Renders every emitter into g, through the application's particle device.
    void DrawEmitters(Graphics* g);
    void Draw(Graphics* g) override { DrawEmitters(g); }
    void Update(int elapsedMs) override { Step(static_cast<float>(elapsedMs)); }
    bool IsActive() override { return active; }
    // Ends it at once.
    void Stop()
    {
        active = false;
        emitting = false;
    }

    // Where load failures are shown; empty: stderr and the trace (an effect is optional content:
    // the run goes on without it). A path is shown once per run, later failures of it write a
    // trace line.
    static std::function<void(const std::string&)> messageSink;
    // Forgets which paths were shown (for tests).
    static void ForgetShownFailures();

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float lastParticleTime = 0.0f; // seconds
    float startOffset = 0.0f;      // seconds
    float time = 0.0f;             // seconds
    float previousTime = 0.0f;     // seconds
    bool active = false;
    bool emitting = false;
    PyroParticles::CGraphics_DuzEze* device = nullptr;
    PyroParticles::IEffectFile* file = nullptr;
    bool loaded = false;
    std::string fileName; // the file's path
    std::vector<PyroParticles::IEffectEmitter*> emitters;

private:
    void ResetTimes();
    void ReleaseFile();
};

} // namespace Kit
