// fxview: plays an effect of res/fx headless, as the level draws it, over a dark background the
// size of the board, with 10 ms updates.
//   fxview --effect NAME [--frames N] [--stop-emitting-at N] [--screenshot FILE] [--sheet FILE]
//          [--root DIR]
// --screenshot writes the last frame; --sheet writes a 4 x 4 sheet of frames at even intervals (each
// a quarter of the frame's size, the first cell after the first update, the last after the last).
// For every sheet cell a line "cell K frame F lit P" gives the pixels that differ from the
// background. --root names the folder holding res/ (default: the current one).
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "effects/NPyroEffect.h"
#include "platform/sys/Files.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    int frames = 300;
    int stopEmittingAt = -1;
    std::string screenshot;
    std::string sheet;
    std::string root = ".";
};

// What fxview plays: an effect file now; other sources (weather) plug in beside it.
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
        mLibrary->SetFileReader([root](const std::string& path, std::string& bytes) {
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
    return !o.effect.empty();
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

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseOptions(argc, argv, o)) {
        std::fprintf(stderr, "usage: fxview --effect NAME [--frames N] [--stop-emitting-at N] [--screenshot FILE] "
                             "[--sheet FILE] [--root DIR]\n");
        return 2;
    }
    if (!SafeName(o.effect)) {
        std::fprintf(stderr, "fxview: bad effect name\n");
        return 2;
    }
    Kit::InitTriangleFillTable();
    std::unique_ptr<Source> source = std::make_unique<EffectSource>(o.effect, o.root);
    if (!source->Start()) {
        std::fprintf(stderr, "fxview: %s did not load\n", o.effect.c_str());
        return 1;
    }

    Kit::MemoryImage canvas;
    canvas.CreateBlank(kWidth, kHeight);
    Kit::Graphics g(&canvas);
    const int cellW = kWidth / kSheetColumns, cellH = kHeight / kSheetColumns;
    std::vector<uint32_t> sheet(o.sheet.empty() ? 0 : size_t(kWidth) * size_t(cellH * kSheetColumns), kBackground);
    int cell = 0;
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
            std::printf("cell %d frame %d lit %d\n", cell, frame, lit);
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
    std::printf("fxview: %s %d frames, %s at the end\n", o.effect.c_str(), o.frames,
                source->Active() ? "active" : "ended");
    return 0;
}
