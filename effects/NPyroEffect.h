// A particle effect played from an effect file at a board position.
#pragma once

#include "effects/IMoveItem.h"

#include <string>

namespace Kit {

class NPyroEffect : public IMoveItem
{
public:
    // Inactive, with an empty file name.
    NPyroEffect() = default;
    ~NPyroEffect() override = default;

    // The file "./res/fx/<name>.pyro" and the position; not loaded and inactive. Reads no file.
    void Init(const std::string& effectName, float atX, float atY);
    // Loads the effect; until the particle library is there it is loaded without emitters.
    void LoadFile();
    // Loads it when needed; active and emitting, its clock at 0.
    void Start() override;
    // Advances it; it ends when no particles are left.
    void Step(float elapsedMs);
    void DrawEmitters(Graphics* g);
    void Draw(Graphics* g) override { DrawEmitters(g); }
    void Update(int elapsedMs) override { Step(float(elapsedMs)); }
    bool IsActive() override { return active; }
    // Ends it at once.
    void Stop() { active = false; emitting = false; }

    std::string fileName;
    float x = 0.0f;
    float y = 0.0f;
    bool loaded = false;
    bool active = false;
    bool emitting = false;
    float clockMs = 0.0f;
    int particleCount = 0;
};

} // namespace Kit
