// Feeds arbitrary bytes to the comics page reader as a page script, with a tiny manifest so that
// picture lookups either find its one picture or throw the resource manager's exception; a page
// that loads is stepped and drawn.
#include "dialogs/ComicsXml.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Fixture
{
    Kit::AppBase app;
    Kit::MemoryImage canvas;

    Fixture()
    {
        const std::filesystem::path folder(FuzzScratchFolder());
        std::filesystem::create_directories(folder / "res/xml/comics");
        std::filesystem::create_directories(folder / "pictures");
        ImageLib::Image dot(6, 4);
        dot.mBits.assign(24, 0xFFC08040u);
        ImageLib::WritePNGImage((folder / "pictures/dot.png").string(), dot);
        {
            std::ofstream manifest(folder / "manifest.xml", std::ios::binary);
            manifest << "<ResourceManifest><Resources id=\"COMICS\"><SetDefaults path=\"pictures\" idprefix=\"IMAGE_\"/>"
                        "<Image id=\"W\" path=\"dot.png\"/></Resources></ResourceManifest>";
        }
        EnterFuzzScratchFolder();
        app.mResourceManager->ParseManifestFile("manifest.xml");
        app.mResourceManager->LoadResources("COMICS");
        canvas.CreateBlank(64, 48);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* fixture = new Fixture();
    {
        std::ofstream page("res/xml/comics/page.xml", std::ios::binary | std::ios::trunc);
        page.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Kit::ComicsXml comics;
    try {
        comics.Load("page");
    } catch (const Kit::ResourceManagerException&) {
        return 0;
    }
    for (const Kit::ComicsLayer& layer : comics.mLayers)
        if (!layer.mImage)
            __builtin_trap(); // every layer read has its picture
    Kit::Graphics g(&fixture->canvas);
    for (int i = 0; i < 20; ++i) {
        comics.Update();
        comics.Draw(&g, 32.0f, 24.0f);
    }
    return 0;
}
