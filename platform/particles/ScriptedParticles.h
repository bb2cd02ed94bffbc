// The scripted particle library for tests: it answers from a table the test fills and records every
// call. Made with CreateParticleLibraryBackend("scripted", 0x1010A).
#pragma once

#include "platform/particles/ParticleLibrary.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace PyroParticles {

struct ScriptedEmitter
{
    std::string name;
    // Updates (with a positive dt) from the start during which it has particles. Negative: it has
    // particles while emitting, and for -steps updates after emitting was cleared.
    int steps = 0;
};

struct ScriptedFile
{
    std::vector<ScriptedEmitter> emitters;
    bool fails = false;       // LoadEffectFile throws
    std::string failMessage;  // with this message
};

struct ScriptedCall
{
    std::string what; // "move", "update", "render"
    std::string emitter;
    float t = 0.0f;
    float dt = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    int32_t emitting = 0;
};

struct ScriptedLog
{
    std::map<std::string, int> loads;      // path as given -> LoadEffectFile calls
    std::vector<std::string> created;      // CreateEmitter names in order
    std::vector<ScriptedCall> calls;       // Move, Update and Render in order
    int renders = 0;
    int releases = 0;
    int liveFiles = 0;
};

class ScriptedParticleLibrary : public IPyroParticleLibrary
{
public:
    explicit ScriptedParticleLibrary(uint32_t version) : mVersion(version) {}
    ~ScriptedParticleLibrary() override;

    IEffectFile* LoadEffectFile(const char* path) override;
    void Init(PyroGraphics::IDevice* device) override { mDevice = device; }
    void Done() override { mDevice = nullptr; }
    PyroGraphics::IDevice* GetDevice() const override { return mDevice; }
    uint32_t GetVersion() const override { return mVersion; }
    void SetFileReader(ParticleFileReader reader) override { mReader = std::move(reader); }

    // Path (as given) -> what loading it gives; a path not in the table fails with "no such file".
    std::map<std::string, ScriptedFile> script;
    ScriptedLog log;
    // Called at every Render, before it is recorded.
    std::function<void(const std::string& emitter)> onRender;

private:
    uint32_t mVersion;
    PyroGraphics::IDevice* mDevice = nullptr;
    ParticleFileReader mReader;
};

} // namespace PyroParticles
