// anim_player: plays an animation script of res/animations for a number of 10 ms updates, without a
// window, and shows what it did.
//   anim_player NAME [--image IMAGE_ID] [--block BLOCK] [--frames N] [--trace] [--screenshot FILE.png]
//   anim_player --all [--frames N]
// NAME is started (its block "start"), or reset and BLOCK run. --image sets the effect's image
// before it starts. --trace prints every update's ten values and every completion. --screenshot
// draws the effect's image (a stand-in square when there is none) at the middle of a 1024 x 768
// frame after the last update, with the script's position, scale, angle and alpha, and writes it.
// --all plays every block of every script for N updates each and fails on the first fatal error.
// Run from the folder that holds res/; images come from the groups of res/xml/resources.xml.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include "tavro/FatalDataError.h"
#include "tavro/effects/xml/XmlEffect.h"

#include "ToolHelp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options
{
    std::string name;
    std::string image;
    std::string block;
    std::string screenshot;
    int frames = 100;
    bool trace = false;
    bool all = false;
};

const char kUsage[] = "usage: anim_player NAME [--image IMAGE_ID] [--block BLOCK] [--frames N] [--trace] "
                      "[--screenshot FILE.png]\n       anim_player --all [--frames N]\n";

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string number;
        if (arg == "--image") {
            if (!value(o.image)) return false;
        } else if (arg == "--block") {
            if (!value(o.block)) return false;
        } else if (arg == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (arg == "--frames") {
            if (!value(number)) return false;
            char* end = nullptr;
            const long n = std::strtol(number.c_str(), &end, 10);
            if (!end || *end || n < 0 || n > 100000000) return false;
            o.frames = static_cast<int>(n);
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--all") {
            o.all = true;
        } else if (!arg.empty() && arg[0] != '-' && o.name.empty()) {
            o.name = arg;
        } else {
            return false;
        }
    }
    return o.all || !o.name.empty();
}

// Prints the completions as they come, numbered by the update they happen in.
class TraceListener : public Kit::IXmlEffectListener
{
public:
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override
    {
        ++completions;
        if (trace)
            std::printf("%d complete name=%s tag=%s action=%s\n", update, effectName.c_str(),
                        onComplete.c_str(), actionId.c_str());
    }
    int update = 0;
    int completions = 0;
    bool trace = false;
};

// Loads the manifest groups that hold these images (an id the manifest lacks is left to the lookup,
// which reports it).
void LoadImageGroups(Kit::AppBase& app, const std::set<std::string>& ids)
{
    std::set<std::string> groups;
    const auto& images = app.mResourceManager->GetImageMap();
    for (const std::string& id : ids) {
        auto found = images.find(id);
        if (found != images.end()) groups.insert(found->second->mGroup);
    }
    for (const std::string& group : groups) {
        if (!app.mResourceManager->LoadResources(group))
            throw Kit::ResourceManagerException(app.mResourceManager->GetErrorText());
    }
}

// The images an effect's script can set, and the one asked for.
std::set<std::string> ImagesOf(const Kit::XmlEffect& effect, const std::string& extra)
{
    std::set<std::string> ids;
    for (const auto& [id, action] : effect.actions) {
        if (action->type == Kit::ANIM_SETIMAGE && !action->imageId.empty()) ids.insert(action->imageId);
    }
    if (!extra.empty()) ids.insert(extra);
    return ids;
}

void PrintValues(int update, const Kit::XmlEffect& e)
{
    std::printf(
        "%d x=%g y=%g alpha=%g scalex=%g scaley=%g angle=%g param1=%g param2=%g param3=%g param4=%g\n",
        update, e.x, e.y, e.alpha, e.scalex, e.scaley, e.angle, e.param1, e.param2, e.param3, e.param4);
}

void Play(Kit::XmlEffect& effect, TraceListener& listener, int frames, bool trace)
{
    for (int i = 1; i <= frames; ++i) {
        listener.update = i;
        effect.Update(10);
        if (trace) PrintValues(i, effect);
    }
}

// The effect drawn as the game's owners draw it: its image (a stand-in square when the script
// and --image set none) at the middle of the frame moved by (x, y), scaled, turned by the angle
// and with the alpha, all from the script's values after the last update.
void DrawAsOwnersDo(Kit::Graphics& g, Kit::XmlEffect& effect)
{
    Kit::Image* image = effect.mImage;
    Kit::MemoryImage standIn;
    if (!image) {
        // 64 x 64: a white square with a dark upper-left quarter, so the turn shows.
        std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFFu);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pixels[size_t(y) * 64 + size_t(x)] = 0xFF4060A0u;
        standIn.SetPixels(pixels.data(), 64, 64, true);
        image = &standIn;
        std::fprintf(stderr, "anim_player: the script sets no image; a 64 x 64 square stands in\n");
    }
    if (!effect.mVisible || !std::isfinite(effect.alpha)) return;
    const int alpha = int(std::clamp(effect.alpha, 0.0f, 255.0f));
    // Scaled and turned pictures go through the triangle rasteriser, whose table is made once.
    static const bool triangles = (Kit::InitTriangleFillTable(), true);
    (void)triangles;
    Kit::Transform2D transform;
    transform.Scale(effect.scalex, effect.scaley);
    if (effect.angle != 0.0f) transform.RotateDeg(effect.angle);
    g.SetColor(Kit::Color(255, 255, 255, alpha));
    g.SetColorizeImages(true);
    g.DrawImageTransformedRect(image, transform, image->GetCelRect(0), 512.0f + effect.x, 384.0f + effect.y);
    g.SetColorizeImages(false);
}

int PlayOne(Kit::AppBase& app, const Options& o)
{
    Kit::XmlEffect effect;
    TraceListener listener;
    listener.trace = o.trace;
    effect.listener = &listener;
    effect.Load(o.name);
    LoadImageGroups(app, ImagesOf(effect, o.image));
    if (!o.image.empty()) effect.SetImageById(o.image);
    if (o.block.empty()) {
        effect.Start();
    } else {
        effect.Reset();
        effect.RunBlock(o.block);
    }
    if (o.trace) PrintValues(0, effect);
    Play(effect, listener, o.frames, o.trace);

    if (!o.screenshot.empty()) {
        Kit::MemoryImage frame;
        frame.CreateBlank(1024, 768);
        Kit::Graphics g(&frame);
        g.SetColor(Kit::Color(40, 40, 48));
        g.FillRect(0, 0, 1024, 768);
        DrawAsOwnersDo(g, effect);
        ImageLib::Image out(1024, 768);
        const uint32_t* pixels = frame.GetPixels();
        out.mBits.assign(pixels, pixels + size_t(1024) * 768);
        if (!ImageLib::WritePNGImage(o.screenshot, out)) {
            std::fprintf(stderr, "anim_player: cannot write %s\n", o.screenshot.c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "%s: %d updates, %d completions, %s\n", o.name.c_str(), o.frames,
                 listener.completions, effect.mRunning ? "running" : "stopped");
    return 0;
}

int PlayAll(Kit::AppBase& app, const Options& o)
{
    std::vector<std::string> names;
    const std::filesystem::path folder = "res/animations";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            names.push_back(entry.path().stem().string());
    }
    if (ec || names.empty()) {
        std::fprintf(stderr, "anim_player: no scripts in %s\n", folder.c_str());
        return 1;
    }
    std::sort(names.begin(), names.end());
    int blocks = 0;
    for (const std::string& name : names) {
        Kit::XmlEffect effect;
        TraceListener listener;
        effect.listener = &listener;
        effect.Load(name);
        LoadImageGroups(app, ImagesOf(effect, ""));
        std::vector<std::string> ids;
        for (const auto& [id, block] : effect.blocks)
            ids.push_back(id);
        for (const std::string& id : ids) {
            if (id == "start") {
                effect.Start();
            } else {
                effect.Reset();
                effect.RunBlock(id);
            }
            Play(effect, listener, o.frames, false);
            ++blocks;
        }
        std::printf("%s: %zu blocks, %d completions\n", name.c_str(), ids.size(), listener.completions);
    }
    std::printf("%zu scripts, %d blocks played\n", names.size(), blocks);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    Options o;
    if (!ParseOptions(argc, argv, o)) return tools::ShowUsageError(kUsage);
    Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    try {
        Kit::AppBase app;
        if (!app.mResourceManager->ParseManifestFile("res/xml/resources.xml")) {
            std::fprintf(stderr, "anim_player: %s\n", app.mResourceManager->GetErrorText().c_str());
            return 1;
        }
        return o.all ? PlayAll(app, o) : PlayOne(app, o);
    } catch (const Kit::FatalDataException& e) {
        std::fprintf(stderr, "FATAL ERROR: %s\n", e.what());
    } catch (const Kit::ResourceManagerException& e) {
        std::fprintf(stderr, "anim_player: %s\n", e.mText.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "anim_player: %s\n", e.what());
    }
    return 1;
}
