// The scripted particle library.
#include "platform/particles/ScriptedParticles.h"

#include "platform/particles/ParticleBackends.h"

#include <memory>

namespace PyroParticles {
namespace {

// Plays back a scripted table in place of real particle effects and logs what the caller does.
// Loading a path looks it up in the library's script and gives a file object, which in turn makes
// emitters by name. Those emitters simulate nothing: they count updates, and HasParticles answers
// from that count and the scripted steps. Files and created emitters write to the one log of the
// library that made them.
class ScriptedEmitterInstance : public IEffectEmitter
{
public:
    ScriptedEmitterInstance(ScriptedParticleLibrary* library, ScriptedEmitter def) : mLibrary(library), mDef(std::move(def)) {}
    ~ScriptedEmitterInstance() override = default;

    void Render() override
    {
        if (!mLibrary)
            return;
        // The callback runs first, so it sees a log that does not yet hold this render.
        if (mLibrary->onRender)
            mLibrary->onRender(mDef.name);
        ++mLibrary->log.renders;
        mLibrary->log.calls.push_back({"render", mDef.name});
    }
    void Update(float t, float dt, float x, float y, float z, int32_t emitting) override
    {
        if (mLibrary)
            mLibrary->log.calls.push_back({"update", mDef.name, t, dt, x, y, z, emitting});
        // Only a smaller t restarts the counts; an equal t carries on.
        if (t < mLastT) {
            mUpdates = 0;
            mAfterEmitting = 0;
        }
        mLastT = t;
        mEmitting = emitting;
        // An update without positive dt is logged and still sets the time and the emitting state,
        // but does not use up a step.
        if (dt <= 0.0f)
            return;
        ++mUpdates;
        if (!emitting)
            ++mAfterEmitting;
    }
    void Move(float t, float dt) override
    {
        if (mLibrary)
            mLibrary->log.calls.push_back({"move", mDef.name, t, dt});
    }
    const char* GetName() override { return mDef.name.c_str(); }
    int32_t HasParticles() override
    {
        // With steps 3, updates 1 to 3 give 1 and the fourth gives 0. Before the first counted
        // update the answer is 0.
        if (mDef.steps >= 0)
            return mUpdates > 0 && mUpdates <= mDef.steps ? 1 : 0;
        if (mUpdates == 0)
            return 0;
        // With steps -2, the first two counted updates after emitting is cleared still give 1, and
        // the third gives 0.
        return mEmitting || mAfterEmitting <= -mDef.steps ? 1 : 0;
    }

    ScriptedParticleLibrary* mLibrary;

private:
    ScriptedEmitter mDef;
    float mLastT = 0.0f;
    int mUpdates = 0;
    int mAfterEmitting = 0;
    int32_t mEmitting = 0;
};

// Owns both its descriptions and the emitters it creates, so Release, which deletes the object,
// ends every emitter pointer it gave out.
class ScriptedFileInstance : public IEffectFile
{
public:
    ScriptedFileInstance(ScriptedParticleLibrary* library, const ScriptedFile& def) : mLibrary(library), mDef(def)
    {
        // The null library keeps these descriptions out of the log and makes their Render do
        // nothing.
        for (const ScriptedEmitter& e : mDef.emitters)
            mFileEmitters.push_back(std::make_unique<ScriptedEmitterInstance>(nullptr, e));
    }
    ~ScriptedFileInstance() override = default;

    void OnLoaded() override {}
    void Release() override
    {
        ++mLibrary->log.releases;
        --mLibrary->log.liveFiles;
        delete this;
    }
    IEffectEmitter* CreateEmitter(const char* name) override
    {
        for (const ScriptedEmitter& e : mDef.emitters) {
            // With duplicate names the first entry wins, and an unknown name throws without being
            // logged.
            if (e.name == name) {
                mLibrary->log.created.push_back(name);
                mCreated.push_back(std::make_unique<ScriptedEmitterInstance>(mLibrary, e));
                return mCreated.back().get();
            }
        }
        throw CPyroException(std::string(": unknown emitter '") + name + "'");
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
    ScriptedParticleLibrary* mLibrary;
    // A copy, so changing the script table later does not affect a loaded file.
    ScriptedFile mDef;
    std::vector<std::unique_ptr<ScriptedEmitterInstance>> mFileEmitters;
    // Held by pointer so that emitters already handed out stay put when the vector grows.
    std::vector<std::unique_ptr<ScriptedEmitterInstance>> mCreated;
};

} // namespace

ScriptedParticleLibrary::~ScriptedParticleLibrary() = default;

IEffectFile* ScriptedParticleLibrary::LoadEffectFile(const char* path)
{
    // Counted before the lookup, so failed loads show up too, while liveFiles rises only on
    // success.
    ++log.loads[path];
    auto it = script.find(path);
    if (it == script.end())
        throw CPyroException(std::string(": ") + path + ": no such file");
    if (it->second.fails)
        throw CPyroException(it->second.failMessage);
    ++log.liveFiles;
    return new ScriptedFileInstance(this, it->second);
}

IPyroParticleLibrary* CreateScriptedLibrary(uint32_t version) { return new ScriptedParticleLibrary(version); }

} // namespace PyroParticles
