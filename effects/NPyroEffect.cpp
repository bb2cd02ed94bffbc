/*
 * Plays a particle file through the application's particle library. Init only records the path and
 * position; Start loads the file if needed and sets the clock to zero, so a later Start reuses the
 * emitters. Step then advances the emitters and decides when the effect has ended, and
 * DrawEmitters renders them. Both do nothing unless the effect is loaded and active. A file that
 * cannot be loaded is reported and leaves the effect inactive.
 */
#include "effects/NPyroEffect.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Trace.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"
#include "tavro/XmlLoad.h"

#include <set>

namespace Kit {

namespace {

// One set for all effects, built on first use.
std::set<std::string>& ShownFailures()
{
    static std::set<std::string> shown;
    return shown;
}

} // namespace

std::function<void(const std::string&)> NPyroEffect::messageSink;

void NPyroEffect::ForgetShownFailures() { ShownFailures().clear(); }

NPyroEffect::~NPyroEffect() { ReleaseFile(); }

void NPyroEffect::ReleaseFile()
{
    if (file)
        file->Release();
    file = nullptr;
    // The emitters belong to the file, so the pointers are dropped, not deleted.
    emitters.clear();
    loaded = false;
}

void NPyroEffect::ResetTimes()
{
    lastParticleTime = 0.0f;
    startOffset = 0.0f;
    time = 0.0f;
    previousTime = 0.0f;
}

void NPyroEffect::Init(const std::string& effectName, float atX, float atY)
{
    fileName = "./res/fx/" + effectName + ".pyro";
    active = false;
    device = PyroParticles::GetApplicationParticleDevice();
    // A file held from before is not released here but by the next LoadFile or the destructor.
    loaded = false;
    x = atX;
    y = atY;
    z = 0.0f;
}

void NPyroEffect::LoadFile()
{
    ReleaseFile();
    PyroParticles::IPyroParticleLibrary* library = PyroParticles::GetApplicationParticleLibrary();
    if (!library) {
        TraceToFile("No particle library to load " + fileName);
        return;
    }
    try {
        file = library->LoadEffectFile(fileName.c_str());
        file->OnLoaded();
        const int32_t count = file->GetEmitterCount();
        for (int32_t i = 0; i < count; ++i) {
            // Each emitter described in the file is created by its name; null entries are skipped.
            PyroParticles::IEffectEmitter* described = file->GetFileEmitter(i);
            if (!described)
                continue;
            emitters.push_back(file->CreateEmitter(described->GetName()));
        }
        file->OnEmittersCreated();
        ResetTimes();
        loaded = true;
    } catch (const PyroParticles::CPyroException& e) {
        // A failure halfway also drops the emitters created so far.
        ReleaseFile();
        // The library's message starts with ": " and names the file.
        std::string text = e.GetExceptionMessage();
        if (text.rfind(": ", 0) == 0)
            text.erase(0, 2);
        text += "; the effect is left out";
        // The insert succeeds only for a path not yet in the set, so the same effect failing again
        // goes to the trace alone.
        if (ShownFailures().insert(fileName).second) {
            if (messageSink)
                messageSink(text);
            else
                NoteContentLeftOut(text);
        } else {
            TraceToFile(text);
        }
    }
}

void NPyroEffect::Start()
{
    // After a failed load the flag is still false, so each further Start tries the file again.
    if (!loaded)
        LoadFile();
    if (!loaded) {
        active = false;
        emitting = false;
        return;
    }
    emitting = true;
    active = true;
    ResetTimes();
}

void NPyroEffect::Step(float elapsedMs)
{
    if (!loaded || !active)
        return;
    // Milliseconds become seconds on the effect's own clock: 16 ms after 2.0 gives 2.016.
    const float t = static_cast<float>(static_cast<double>(elapsedMs) / 1000.0 + static_cast<double>(time));
    const float elapsed = t - previousTime;
    time = previousTime = t;
    // All emitters move before the first one is updated.
    for (PyroParticles::IEffectEmitter* emitter : emitters)
        emitter->Move(t - startOffset, elapsed);
    // Emitters are told to emit only while the effect is both active and emitting.
    const int32_t on = (active && emitting) ? 1 : 0;
    for (PyroParticles::IEffectEmitter* emitter : emitters) {
        emitter->Update(t - startOffset, elapsed, x, y, z, on);
        if (emitter->HasParticles() && t > lastParticleTime)
            lastParticleTime = t;
    }
    // The last particle time equals the clock while some emitter has particles. With particles at
    // 1.00 and none at 1.02 the two differ and the effect ends. The test for more than zero keeps
    // an effect alive that has had no particles yet.
    if (active && lastParticleTime > 0.0f && time != lastParticleTime)
        active = false;
}

void NPyroEffect::DrawEmitters(Graphics* g)
{
    if (!loaded || !active)
        return;
    // Falls back to the application's device when none was stored by Init.
    PyroParticles::CGraphics_DuzEze* target = device ? device : PyroParticles::GetApplicationParticleDevice();
    // Render takes no target, so the device must be given the graphics first.
    if (target)
        target->mGraphics = g;
    for (PyroParticles::IEffectEmitter* emitter : emitters)
        emitter->Render();
}

} // namespace Kit
