// The game's reader of effect files, through the pak layer as the game reads them: a file it refuses
// (a FIFO, a file over the limit on disk or in the archive) is left out with the reason told.
#include "pyro/ApplicationParticles.h"

#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakInterface.h"
#include "effects/NPyroEffect.h"
#include "pyro/CGraphics_DuzEze.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testfiles;
namespace fs = std::filesystem;

constexpr const char* kValid = "<effect version=\"1\"><emitter name=\"a\" rate=\"10\" max=\"20\">"
                               "<color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>";

// A valid effect file of exactly `size` bytes: the bytes past the effect are a comment.
std::string ValidOfSize(size_t size)
{
    std::string text = std::string(kValid) + "<!--";
    text += std::string(size - text.size() - 3, 'x');
    return text + "-->";
}

// A pak layer, an engine library reading through ReadEffectFile and a scratch folder holding
// res/fx, all fresh: one row's world.
struct World
{
    explicit World(const std::string& tag) : folder(tag)
    {
        SetSharedPakInterface(&pak);
        library = PyroParticles::CreateParticleLibrary(0x1010A);
        library->Init(&device);
        // The effect's path below the scratch folder, as the game's is below the current folder.
        library->SetFileReader([this](const std::string& path, std::string& bytes, std::string& reason) {
            return PyroParticles::ReadEffectFile(folder / path, bytes, reason);
        });
        PyroParticles::SetApplicationParticles(library, &device);
        Kit::NPyroEffect::ForgetShownFailures();
        Kit::NPyroEffect::messageSink = [this](const std::string& text) { messages.push_back(text); };
        fs::create_directories(folder / "res/fx");
    }
    ~World()
    {
        Kit::NPyroEffect::messageSink = nullptr;
        PyroParticles::SetApplicationParticles(nullptr, nullptr);
        PyroParticles::DestroyParticleLibrary(library);
        SetSharedPakInterface(nullptr);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    ScratchFolder folder;
    PakInterface pak;
    PyroParticles::CGraphics_DuzEze device{nullptr};
    PyroParticles::IPyroParticleLibrary* library = nullptr;
    std::vector<std::string> messages;
};

// Each row puts something under res/fx/Volcano.pyro (on disk or in an archive) and plays the
// effect: it loads, or it is left out with one message naming the file and why.
TEST(EffectFileReader, AFileItRefusesIsLeftOutWithTheReason)
{
    const std::string name = "res/fx/Volcano.pyro";
    const std::string tooLarge = "it holds more than 1048576 bytes, the most such a file may hold";
    const struct Row
    {
        const char* label;
        std::function<void(World&)> make;
        std::string message; // empty: the effect loads
    } rows[] = {
        {"a FIFO", [&](World& w) { ASSERT_EQ(::mkfifo((w.folder / name).c_str(), 0644), 0); },
         name + ": it is a FIFO, not a regular file; the effect is left out"},
        {"a folder", [&](World& w) { fs::create_directories(w.folder / name); },
         name + ": it is a folder, not a regular file; the effect is left out"},
        {"2 MB on disk", [&](World& w) { WriteFile(w.folder / name, ToBytes(ValidOfSize(2000000))); },
         name + ": " + tooLarge + "; the effect is left out"},
        {"one byte past 1 MiB on disk",
         [&](World& w) { WriteFile(w.folder / name, ToBytes(ValidOfSize((1u << 20) + 1))); },
         name + ": " + tooLarge + "; the effect is left out"},
        {"exactly 1 MiB on disk",
         [&](World& w) { WriteFile(w.folder / name, ToBytes(ValidOfSize(1u << 20))); }, ""},
        {"2 MB in the archive",
         [&](World& w) {
             WritePak(w.folder / "main.pak", {{w.folder / name, ToBytes(ValidOfSize(2000000))}});
             ASSERT_TRUE(w.pak.AddPakFile(w.folder / "main.pak"));
         },
         name + ": " + tooLarge + "; the effect is left out"},
        {"exactly 1 MiB in the archive",
         [&](World& w) {
             WritePak(w.folder / "main.pak", {{w.folder / name, ToBytes(ValidOfSize(1u << 20))}});
             ASSERT_TRUE(w.pak.AddPakFile(w.folder / "main.pak"));
         },
         ""},
        {"nothing", [](World&) {}, name + ": cannot be read; the effect is left out"},
    };
    ::alarm(20); // a FIFO opened for reading would wait for a writer
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        World world("EffectFileReader");
        row.make(world);
        Kit::NPyroEffect effect;
        effect.Init("Volcano", 0, 0);
        effect.Start();
        EXPECT_EQ(effect.loaded, row.message.empty());
        EXPECT_EQ(world.messages,
                  row.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.message});
    }
    ::alarm(0);
}

} // namespace
