// Fits the road's cubic spline through knots given on the command line, samples it by arc length
// and draws the knots, the end tangents and the samples into a 1024x768 PNG.
//
//   splinedemo --knots "100,600 300,200 700,500 900,150" [--step 6] [--samples 450] --screenshot out.png
//
// Without --screenshot the sample points are printed instead.
#include "tavro/FPoint.h"
#include "tavro/Spline.h"
#include "tavro/SplineVector.h"

#include "ToolHelp.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads knots and options, takes the end tangents from the outermost segments, and has a Spline
// fitted and sampled. The samples then go either to standard output or onto an in-memory canvas
// that is saved as a PNG. The spline calls run in a fixed order: sizes, knots, fit, sampling, and
// only then reading the points. Drawing order matters as well, because later shapes overwrite
// earlier ones without blending.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Pixels are stored row by row from the top as 0xAARRGGBB and start out as an opaque dark
// background.
struct Canvas
{
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0xFF1E2A22u);

    void Plot(int x, int y, uint32_t argb)
    {
        // The shapes draw through here and do no clipping of their own, so parts that fall outside
        // the image are simply dropped.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        pixels[size_t(y) * kWidth + size_t(x)] = argb;
    }
    void Disc(float cx, float cy, float r, uint32_t argb)
    {
        // The box is rounded outwards and each pixel is then tested against the unrounded centre.
        // A radius of 1.6 around a whole-number centre fills 3x3 pixels: the corners have a
        // squared distance of 2, within 2.56, while two pixels to the side gives 4.
        const int x0 = int(std::floor(cx - r)), x1 = int(std::ceil(cx + r));
        const int y0 = int(std::floor(cy - r)), y1 = int(std::ceil(cy + r));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Plot(x, y, argb);
    }
    // The side is 2 * half + 1 pixels, so a half of 4 gives 9x9.
    void Square(float cx, float cy, int half, uint32_t argb)
    {
        for (int y = -half; y <= half; ++y)
            for (int x = -half; x <= half; ++x)
                Plot(int(std::lround(cx)) + x, int(std::lround(cy)) + y, argb);
    }
    void Line(FPoint a, FPoint b, uint32_t argb)
    {
        // The longer axis sets the step count, so neither coordinate moves more than about a pixel
        // per step and the line has no gaps. From (0,0) to (10,4) it takes 10 steps and 11 plots.
        // The minimum of one step avoids dividing by zero when both ends coincide.
        const float len = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        const int steps = std::max(1, int(std::ceil(len)));
        for (int i = 0; i <= steps; ++i) {
            const float t = float(i) / float(steps);
            Plot(int(std::lround(a.x + (b.x - a.x) * t)), int(std::lround(a.y + (b.y - a.y) * t)), argb);
        }
    }

    bool WritePng(const std::string& path) const
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        // libpng reports errors by jumping back to this setjmp, so a failure in the calls below
        // also ends in this cleanup. The order of the tests matters: png_jmpbuf needs a valid png.
        if (!png || !info || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
            return false;
        }
        png_init_io(png, f);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(size_t(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = pixels[size_t(y) * kWidth + size_t(x)];
                // The casts keep the low 8 bits, and alpha is left out: 0xFF1E2A22 is written as
                // 1E, 2A, 22.
                row[size_t(x) * 3 + 0] = png_byte(p >> 16);
                row[size_t(x) * 3 + 1] = png_byte(p >> 8);
                row[size_t(x) * 3 + 2] = png_byte(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        // Closing flushes what is still buffered, so a full disk may show up only here; its result
        // therefore decides success.
        return std::fclose(f) == 0;
    }
};

// Reads pairs separated by white space and appends them to out. On failure the pairs already read
// stay in out, so the caller must not use it then.
bool ParseKnots(const std::string& text, std::vector<FPoint>& out)
{
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        const size_t comma = pair.find(',');
        if (comma == std::string::npos) return false;
        char* end = nullptr;
        const float x = std::strtof(pair.c_str(), &end);
        // The number must stop exactly at the comma, which rejects "10a,5".
        if (end != pair.c_str() + comma) return false;
        const char* ys = pair.c_str() + comma + 1;
        const float y = std::strtof(ys, &end);
        // Rejects a missing y as in "100,", trailing text as in "1,2,3", and the "inf" and "nan"
        // that strtof accepts.
        if (end == ys || *end != '\0' || !std::isfinite(x) || !std::isfinite(y)) return false;
        out.emplace_back(x, y);
    }
    return true;
}

const char kUsage[] = "usage: splinedemo --knots \"x,y x,y ...\" [--step 6] [--samples 450] [--screenshot out.png]\n";

int Usage() { return tools::ShowUsageError(kUsage); }

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    std::vector<FPoint> knots;
    double step = 6.0;
    int capacity = 450;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--knots" && hasValue) {
            if (!ParseKnots(argv[++i], knots)) return Usage();
        } else if (arg == "--step" && hasValue) {
            step = std::atof(argv[++i]);
        } else if (arg == "--samples" && hasValue) {
            capacity = std::atoi(argv[++i]);
        } else if (arg == "--screenshot" && hasValue) {
            screenshot = argv[++i];
        } else if (arg == "--headless") {
            // Nothing opens a window here; accepted like every program of the project.
        } else {
            return Usage();
        }
    }
    // A curve needs two knots. The negated comparison also turns down a NaN step, and text that is
    // not a number reads as 0 and fails here too.
    if (knots.size() < 2 || !(step > 0.0) || capacity < 1) return Usage();

    // End tangents as the road takes them: the first and last segments' angles and lengths.
    const int n = int(knots.size());
    SplineVector first = SplineVector::FromPoints(knots[0], knots[1]);
    // With just two knots this is the same segment as the first, so both ends get the same angle
    // and length.
    SplineVector last = SplineVector::FromPoints(knots[size_t(n - 2)], knots[size_t(n - 1)]);
    const double startAngle = first.GetAngle();
    const double endAngle = last.GetAngle();

    Spline spline;
    spline.Init(n, n, capacity);
    for (int i = 0; i < n; ++i)
        spline.SetKnot(i, knots[size_t(i)].x, knots[size_t(i)].y);
    spline.Build(n, startAngle, endAngle, first.length, last.length);
    spline.SampleByLength(step);
    std::printf("knots %d, built %s, samples %d\n", n, spline.IsBuilt() ? "yes" : "no", spline.GetSampleCount());

    if (screenshot.empty()) {
        for (int i = 0; i < spline.GetSampleCount(); ++i) {
            const FPoint p = spline.GetSamplePoint(i);
            std::printf("%d %.3f %.3f\n", i, p.x, p.y);
        }
        return 0;
    }

    Canvas canvas;
    // The curve as a polyline through the samples, then the samples themselves.
    for (int i = 1; i < spline.GetSampleCount(); ++i)
        canvas.Line(spline.GetSamplePoint(i - 1), spline.GetSamplePoint(i), 0xFF9FB4A4u);
    // A separate pass after the whole polyline, so that no line segment covers a dot.
    for (int i = 0; i < spline.GetSampleCount(); ++i) {
        const FPoint p = spline.GetSamplePoint(i);
        canvas.Disc(p.x, p.y, 1.6f, 0xFFF2C94Cu);
    }
    // Tangents at both ends (blue), along the angles handed to the fit.
    auto tangent = [&](FPoint at, double angle, float length) {
        // The tip lies one segment length along the angle: from (100,600) with angle 0 and length
        // 200 it is (300,600).
        const FPoint tip(at.x + float(std::cos(angle)) * length, at.y + float(std::sin(angle)) * length);
        canvas.Line(at, tip, 0xFF4C9AF2u);
        canvas.Disc(tip.x, tip.y, 3.0f, 0xFF4C9AF2u);
    };
    tangent(knots.front(), startAngle, first.length);
    tangent(knots.back(), endAngle, last.length);
    // Knots are drawn last so that their squares stay visible over the curve and the tangents,
    // which start at the end knots.
    for (const FPoint& k : knots)
        canvas.Square(k.x, k.y, 4, 0xFFE0483Eu);

    if (!canvas.WritePng(screenshot)) {
        std::fprintf(stderr, "splinedemo: cannot write %s\n", screenshot.c_str());
        return 1;
    }
    std::printf("wrote %s (%dx%d)\n", screenshot.c_str(), kWidth, kHeight);
    return 0;
}
