// fxview: plays an effect of res/fx or a level's weather headless, as the level draws it, over a
// dark background the size of the board, with 10 ms updates.
//   fxview (--effect NAME | --weather rain|snow|sand) [--frames N] [--stop-emitting-at N]
//          [--screenshot FILE] [--sheet FILE] [--root DIR]
// A weather period starts with the first update and emits until --stop-emitting-at (or to the end);
// then its last particles finish.
// --screenshot writes the last frame; --sheet writes a 4 x 4 sheet of frames at even intervals (each
// a quarter of the frame's size, the first cell after the first update, the last after the last).
// For every sheet cell a line "cell K frame F lit P brightness B" gives the pixels that differ from
// the background and the frame's mean channel sum (the background's is printed first). --root names the folder holding res/ (default: the current one).
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "effects/NPyroEffect.h"
#include "game/other/weather/Weather.h"
#include "platform/sys/Files.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"
#include "tavro/FatalDataError.h"

#include "ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 714; // the board below the panel
constexpr uint32_t kBackground = 0xFF1C2418u;
constexpr int kSheetColumns = 4;
constexpr int kSheetCells = 16;

struct Options
{
    std::string effect;
    std::string weather;
    int frames = 300;
    int stopEmittingAt = -1;
    std::string screenshot;
    std::string sheet;
    std::string root = ".";
};

// What fxview plays: an effect file or a weather kind.
class Source
{
public:
    virtual ~Source() = default;
    virtual bool Start() = 0;
    virtual void Update(int ms) = 0;
    virtual void Draw(Kit::Graphics* g) = 0;
    virtual void StopEmitting() = 0;
    virtual bool Active() = 0;
};

class EffectSource : public Source
{
public:
    EffectSource(std::string name, const std::string& root) : mName(std::move(name))
    {
        mLibrary = PyroParticles::CreateParticleLibrary(0x1010A);
        mDevice = std::make_unique<PyroParticles::CGraphics_DuzEze>(nullptr);
        mLibrary->Init(mDevice.get());
        mLibrary->SetFileReader([root](const std::string& path, std::string& bytes, std::string&) {
            return plat::ReadWholeFile(root + "/" + path, bytes);
        });
        PyroParticles::SetApplicationParticles(mLibrary, mDevice.get());
        Kit::NPyroEffect::messageSink = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    }
    ~EffectSource() override
    {
        mEffect.reset();
        PyroParticles::SetApplicationParticles(nullptr, nullptr);
        mDevice.reset();
        PyroParticles::DestroyParticleLibrary(mLibrary);
    }
    bool Start() override
    {
        mEffect = std::make_unique<Kit::NPyroEffect>();
        mEffect->Init(mName, kWidth / 2.0f, kHeight / 2.0f);
        mEffect->Start();
        return mEffect->loaded;
    }
    void Update(int ms) override { mEffect->Update(ms); }
    void Draw(Kit::Graphics* g) override { mEffect->Draw(g); }
    void StopEmitting() override { mEffect->emitting = false; }
    bool Active() override { return mEffect->IsActive(); }

private:
    std::string mName;
    PyroParticles::IPyroParticleLibrary* mLibrary = nullptr;
    std::unique_ptr<PyroParticles::CGraphics_DuzEze> mDevice;
    std::unique_ptr<Kit::NPyroEffect> mEffect;
};

// The weather of a level, its pictures loaded from the shipped manifest (the current folder holds
// res/). The pauses are long enough that no second period starts within a run.
class WeatherSource : public Source
{
public:
    explicit WeatherSource(Kit::WeatherKind kind) : mKind(kind) {}
    ~WeatherSource() override
    {
        mWeather.reset();
        if (mApp) mApp->mResourceManager->UnloadGroup("");
    }
    bool Start() override
    {
        mApp = std::make_unique<Kit::AppBase>();
        Kit::ResourceManager& rm = *mApp->mResourceManager;
        if (!rm.ParseManifestFile("res/xml/resources.xml") || !rm.LoadResources("LEVELS_SHARED")) {
            std::fprintf(stderr, "fxview: %s\n", rm.GetErrorText().c_str());
            return false;
        }
        mWeather = std::make_unique<Kit::Weather>();
        mWeather->Init(mKind, 0, kEndless, kEndless, kEndless);
        return true;
    }
    void Update(int ms) override { mWeather->Update(ms); }
    void Draw(Kit::Graphics* g) override { mWeather->Draw(g); }
    // The emitting part of the period ends now; the tail follows.
    void StopEmitting() override
    {
        mWeather->periodLength = std::min(mWeather->periodLength, mWeather->periodTime);
    }
    bool Active() override { return mWeather->active; }

private:
    static constexpr int32_t kEndless = 1000000000;
    Kit::WeatherKind mKind;
    std::unique_ptr<Kit::AppBase> mApp;
    std::unique_ptr<Kit::Weather> mWeather;
};

bool ParseInt(const char* text, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--effect" && hasValue)
            o.effect = argv[++i];
        else if (arg == "--weather" && hasValue)
            o.weather = argv[++i];
        else if (arg == "--frames" && hasValue) {
            if (!ParseInt(argv[++i], o.frames) || o.frames < 1)
                return false;
        } else if (arg == "--stop-emitting-at" && hasValue) {
            if (!ParseInt(argv[++i], o.stopEmittingAt))
                return false;
        } else if (arg == "--screenshot" && hasValue)
            o.screenshot = argv[++i];
        else if (arg == "--sheet" && hasValue)
            o.sheet = argv[++i];
        else if (arg == "--root" && hasValue)
            o.root = argv[++i];
        else
            return false;
    }
    return o.effect.empty() != o.weather.empty();
}

// The weather kind of a name, or none.
Kit::WeatherKind WeatherByName(const std::string& name)
{
    if (name == "rain") return Kit::WEATHER_RAIN;
    if (name == "snow") return Kit::WEATHER_SNOW;
    if (name == "sand") return Kit::WEATHER_SAND;
    return Kit::WEATHER_NONE;
}

// Effect names become part of a path: letters, digits, '_' and '-' only.
bool SafeName(const std::string& name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    return true;
}

bool WritePng(const std::string& file, const uint32_t* pixels, int width, int height)
{
    ImageLib::Image out(width, height);
    std::copy(pixels, pixels + size_t(width) * size_t(height), out.mBits.begin());
    return ImageLib::WritePNGImage(file, out);
}

const char kUsage[] = "usage: fxview (--effect NAME | --weather rain|snow|sand) [--frames N] "
                      "[--stop-emitting-at N] [--screenshot FILE] [--sheet FILE] [--root DIR]\n";

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    Options o;
    if (!ParseOptions(argc, argv, o)) return tools::ShowUsageError(kUsage);
    if (!o.effect.empty() && !SafeName(o.effect)) {
        std::fprintf(stderr, "fxview: bad effect name\n");
        return 2;
    }
    const Kit::WeatherKind weatherKind = WeatherByName(o.weather);
    if (!o.weather.empty() && weatherKind == Kit::WEATHER_NONE) {
        std::fprintf(stderr, "fxview: no such weather (rain, snow or sand)\n");
        return 2;
    }
    Kit::InitTriangleFillTable();
    Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    std::unique_ptr<Source> source;
    const std::string what = o.effect.empty() ? o.weather : o.effect;
    try {
        if (o.effect.empty()) {
            // The pictures load from the root's manifest; the output files stay where they were named.
            if (!o.screenshot.empty()) o.screenshot = std::filesystem::absolute(o.screenshot).string();
            if (!o.sheet.empty()) o.sheet = std::filesystem::absolute(o.sheet).string();
            std::error_code error;
            std::filesystem::current_path(o.root, error);
            if (error) {
                std::fprintf(stderr, "fxview: cannot enter %s\n", o.root.c_str());
                return 1;
            }
            source = std::make_unique<WeatherSource>(weatherKind);
        } else {
            source = std::make_unique<EffectSource>(o.effect, o.root);
        }
        if (!source->Start()) {
            std::fprintf(stderr, "fxview: %s did not load\n", what.c_str());
            return 1;
        }
    } catch (const Kit::FatalDataException& e) {
        std::fprintf(stderr, "fxview: %s\n", e.what());
        return 1;
    } catch (const Kit::ResourceManagerException& e) {
        std::fprintf(stderr, "fxview: %s\n", e.mText.c_str());
        return 1;
    }

    Kit::MemoryImage canvas;
    canvas.CreateBlank(kWidth, kHeight);
    Kit::Graphics g(&canvas);
    const int cellW = kWidth / kSheetColumns, cellH = kHeight / kSheetColumns;
    std::vector<uint32_t> sheet(o.sheet.empty() ? 0 : size_t(kWidth) * size_t(cellH * kSheetColumns), kBackground);
    int cell = 0;
    const auto brightness = [](const uint32_t* px, size_t count) {
        double sum = 0.0;
        for (size_t i = 0; i < count; ++i)
            sum += double(((px[i] >> 16) & 0xFF) + ((px[i] >> 8) & 0xFF) + (px[i] & 0xFF));
        return sum / double(count);
    };
    std::printf("background brightness %.2f\n", brightness(&kBackground, 1));
    for (int frame = 1; frame <= o.frames; ++frame) {
        if (frame - 1 == o.stopEmittingAt)
            source->StopEmitting();
        source->Update(10);
        // The frame at which the next sheet cell is taken: cells 0..15 spread from frame 1 to the last.
        const int cellFrame = cell < kSheetCells ? 1 + (cell * (o.frames - 1)) / (kSheetCells - 1) : -1;
        const bool drawNow = frame == o.frames || frame == cellFrame;
        if (!drawNow)
            continue;
        std::fill(canvas.GetPixels(), canvas.GetPixels() + size_t(kWidth) * kHeight, kBackground);
        canvas.MarkPixelsChanged();
        source->Draw(&g);
        const uint32_t* px = canvas.GetPixels();
        while (frame == cellFrame && cell < kSheetCells &&
               frame == 1 + (cell * (o.frames - 1)) / (kSheetCells - 1)) {
            int lit = 0;
            for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
                lit += (px[i] & 0xFFFFFFu) != (kBackground & 0xFFFFFFu);
            std::printf("cell %d frame %d lit %d brightness %.2f\n", cell, frame, lit,
                        brightness(px, size_t(kWidth) * kHeight));
            if (!sheet.empty()) {
                const int ox = (cell % kSheetColumns) * cellW, oy = (cell / kSheetColumns) * cellH;
                for (int y = 0; y < cellH; ++y)
                    for (int x = 0; x < cellW; ++x) {
                        uint32_t sum[3] = {0, 0, 0};
                        for (int dy = 0; dy < 4; ++dy)
                            for (int dx = 0; dx < 4; ++dx) {
                                const uint32_t p = px[size_t(y * 4 + dy) * kWidth + size_t(x * 4 + dx)];
                                sum[0] += (p >> 16) & 0xFF;
                                sum[1] += (p >> 8) & 0xFF;
                                sum[2] += p & 0xFF;
                            }
                        sheet[size_t(oy + y) * kWidth + size_t(ox + x)] =
                            0xFF000000u | ((sum[0] / 16) << 16) | ((sum[1] / 16) << 8) | (sum[2] / 16);
                    }
            }
            ++cell;
        }
        if (frame == o.frames && !o.screenshot.empty() && !WritePng(o.screenshot, px, kWidth, kHeight)) {
            std::fprintf(stderr, "fxview: cannot write %s\n", o.screenshot.c_str());
            return 1;
        }
    }
    if (!sheet.empty() && !WritePng(o.sheet, sheet.data(), kWidth, cellH * kSheetColumns)) {
        std::fprintf(stderr, "fxview: cannot write %s\n", o.sheet.c_str());
        return 1;
    }
    std::printf("fxview: %s %d frames, %s at the end\n", what.c_str(), o.frames,
                source->Active() ? "active" : "ended");
    return 0;
}
