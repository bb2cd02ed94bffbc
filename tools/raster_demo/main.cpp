// raster_demo: draws a textured image into a memory image the ways the software renderer turns
// images (rotated blits with their own bilinear filter, matrix transforms and textured triangles
// through the triangle rasteriser, a skewed draw) and writes the result as a PNG file.
//   raster_demo out.png
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"

#include "ToolHelp.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 400, kHeight = 300, kTexture = 64;

// A checkerboard of warm and cool squares with a colour ramp, an opaque middle and a soft,
// transparent rim, so rotation, filtering and alpha all show.
std::vector<uint32_t> MakeTexture()
{
    std::vector<uint32_t> px(size_t(kTexture) * kTexture);
    for (int y = 0; y < kTexture; ++y)
        for (int x = 0; x < kTexture; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            const uint32_t r = dark ? 40u + uint32_t(x * 2) : 230u;
            const uint32_t g = dark ? 60u : 120u + uint32_t(y * 2);
            const uint32_t b = dark ? 200u : 40u + uint32_t(x + y);
            const int edge = std::min(std::min(x, y), std::min(kTexture - 1 - x, kTexture - 1 - y));
            const uint32_t a = edge >= 3 ? 255u : uint32_t(64 + edge * 64);
            px[size_t(y) * kTexture + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    return px;
}

} // namespace

int main(int argc, char** argv)
{
    const char usage[] = "usage: raster_demo out.png\n";
    if (tools::ShowHelpWhenAsked(argc, argv, usage)) return 0;
    // An option it does not know is no file to read or write.
    if (argc != 2 || tools::HasOptionAmong(argc, argv)) return tools::ShowUsageError(usage);
    Kit::InitTriangleFillTable();

    const std::vector<uint32_t> texels = MakeTexture();
    Kit::MemoryImage texture;
    texture.SetPixels(texels.data(), kTexture, kTexture, true);

    Kit::MemoryImage canvas;
    canvas.CreateBlank(kWidth, kHeight);
    Kit::Graphics g(&canvas);
    g.SetColor(Kit::Color(24, 28, 40));
    g.FillRect(0, 0, kWidth, kHeight);

    // A fan of rotated blits, each 20 degrees further round.
    for (int i = 0; i < 6; ++i)
        g.DrawImageRotatedF(&texture, 20.0f + float(i) * 10.0f, 20.0f + float(i) * 12.0f,
                            i * 0.349065850398866, kTexture / 2.0f, kTexture / 2.0f);

    // Rotated and enlarged through a matrix, point-sampled and filtered.
    Kit::Matrix3 m;
    m.Scale(1.6f, 1.6f);
    m.Rotate(0.6f);
    g.DrawImageMatrix(&texture, m, Kit::Rect(0, 0, kTexture, kTexture), 230.0f, 80.0f);
    g.SetLinearBlend(true);
    m.Rotate(0.5f);
    g.DrawImageMatrix(&texture, m, Kit::Rect(0, 0, kTexture, kTexture), 330.0f, 80.0f);
    g.SetLinearBlend(false);

    // Two textured triangles with vertex colours.
    const Kit::TriVertex triangles[6] = {{200, 170, 0, 0, 0xFFFF4040u}, {300, 180, 1, 0, 0xFF40FF40u},
                                         {210, 280, 0, 1, 0xFF4040FFu}, {300, 180, 1, 0, 0xFF40FF40u},
                                         {310, 290, 1, 1, 0xFFFFFFFFu}, {210, 280, 0, 1, 0xFF4040FFu}};
    g.DrawTrianglesTex(&texture, triangles, 2);

    // Skewed about its middle.
    g.DrawImageSkewed(&texture, 320.0f, 200.0f, 16.0f, kTexture / 2.0f);

    const uint32_t* bits = canvas.GetPixels();
    if (!bits) {
        std::fprintf(stderr, "raster_demo: no pixels\n");
        return 1;
    }
    ImageLib::Image out(kWidth, kHeight);
    std::copy(bits, bits + size_t(kWidth) * kHeight, out.mBits.begin());
    if (!ImageLib::WritePNGImage(argv[1], out)) {
        std::fprintf(stderr, "raster_demo: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("raster_demo: %dx%d written to %s\n", kWidth, kHeight, argv[1]);
    return 0;
}
