// Fuzzes the effect-file reader and the engine: every input is refused with a message naming the file
// and its line, or loads and plays 100 steps (drawn into a small memory image) without a fault.
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "platform/particles/ParticleLibrary.h"
#include "pyro/CGraphics_DuzEze.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression ties the table's setup to a static, so it runs once, ahead of all
    // drawing.
    static bool tableReady = (Kit::InitTriangleFillTable(), true);
    (void)tableReady;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Has no graphics while the file loads; the canvas is attached only after a successful load.
    PyroParticles::CGraphics_DuzEze device(nullptr);
    PyroParticles::IPyroParticleLibrary* library = PyroParticles::CreateParticleLibrary(0x1010A);
    library->Init(&device);
    // Every file name yields the input. The bytes are captured by reference, so they must outlive
    // the library.
    library->SetFileReader([&bytes](const std::string&, std::string& out, std::string&) {
        out = bytes;
        return true;
    });
    // Stays null when loading throws, which skips playback but still reaches the library's
    // destruction.
    PyroParticles::IEffectFile* file = nullptr;
    try {
        file = library->LoadEffectFile("./fuzz.pyro");
    } catch (const PyroParticles::CPyroException& e) {
        const std::string message = e.GetExceptionMessage();
        // ": fuzz.pyro:LINE: fault"
        if (message.rfind(": fuzz.pyro:", 0) != 0)
            std::abort();
        // The prefix is 12 characters long, so this is the line number's first digit; it can't be
        // 0, as lines count from 1.
        size_t at = 12;
        if (at >= message.size() || message[at] < '1' || message[at] > '9')
            std::abort();
        while (at < message.size() && message[at] >= '0' && message[at] <= '9')
            ++at;
        // Fault text must follow the number. In ": fuzz.pyro:7: x" the digits end at 13, the
        // separator fills 13 and 14, and the length of 16 exceeds 15.
        if (message.compare(at, 2, ": ") != 0 || message.size() <= at + 2)
            std::abort();
    }
    if (file) {
        Kit::MemoryImage canvas;
        canvas.CreateBlank(128, 96);
        Kit::Graphics g(&canvas);
        device.mGraphics = &g;
        // The calls go in order: loaded, emitters created by name, then the notice that they
        // exist, all before the first step.
        file->OnLoaded();
        std::vector<PyroParticles::IEffectEmitter*> emitters;
        for (int32_t i = 0; i < file->GetEmitterCount(); ++i)
            emitters.push_back(file->CreateEmitter(file->GetFileEmitter(i)->GetName()));
        file->OnEmittersCreated();
        float t = 0.0f;
        for (int step = 0; step < 100; ++step) {
            t += 0.05f;
            for (PyroParticles::IEffectEmitter* e : emitters) {
                e->Move(t, 0.05f);
                // The x position cycles from 64 to 70. The last argument is 1 for steps 0 to 59
                // and 0 for the other 40, so both values are played.
                e->Update(t, 0.05f, 64.0f + float(step % 7), 48.0f, 0.0f, step < 60 ? 1 : 0);
                (void)e->HasParticles();
            }
            // Draws after steps 9, 19 and so on to 99, ten times in all, four of them after the
            // switch at step 60.
            if (step % 10 == 9)
                for (PyroParticles::IEffectEmitter* e : emitters)
                    e->Render();
        }
        // The file goes before the library that loaded it, and its emitters aren't touched
        // afterwards.
        file->Release();
    }
    PyroParticles::DestroyParticleLibrary(library);
    return 0;
}
