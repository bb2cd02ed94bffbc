// Rendering the SVG sources: librsvg draws each into a cairo image of the picture's own size.
#include "SvgArt.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace imagegen {
namespace {

// GObject handles are reference counted, so they are released with an unref, not a delete.
struct HandleFree
{
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
struct SurfaceFree
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Takes over the error: the message is copied before the error is freed, so the caller must not
// use the pointer afterwards.
std::string TakeMessage(GError* error)
{
    std::string text = error && error->message ? error->message : "unknown error";
    if (error) g_error_free(error);
    return text;
}

// One premultiplied channel back to its straight value, rounded.
uint32_t Unpremultiply(uint32_t c, uint32_t a)
{
    // The alpha must not be 0, as it is the divisor. Adding a / 2 rounds to nearest: c = 64 with a
    // = 128 gives (16320 + 64) / 128 = 128.
    return std::min<uint32_t>(255, (c * 255 + a / 2) / a);
}

} // namespace

std::vector<SvgSource> FindSvgSources(const std::filesystem::path& artDir)
{
    std::vector<SvgSource> sources;
    if (!std::filesystem::is_directory(artDir)) throw std::runtime_error("no folder " + artDir.string());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(artDir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".svg") continue;
        SvgSource source;
        source.svg = entry.path();
        // The relative path keeps the subfolders, so sources of the same name in different folders
        // stay apart.
        source.output = std::filesystem::relative(entry.path(), artDir).replace_extension(".png");
        sources.push_back(source);
    }
    std::sort(sources.begin(), sources.end(),
              [](const SvgSource& a, const SvgSource& b) { return a.output < b.output; });
    return sources;
}

ImageLib::ImagePtr RenderSvg(const std::filesystem::path& svg)
{
    // GLib expects the error to be null on entry. A successful load leaves it null, so the render
    // call below can use it again.
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, HandleFree> handle(rsvg_handle_new_from_file(svg.c_str(), &error));
    if (!handle) throw std::runtime_error(svg.string() + ": " + TakeMessage(error));
    // Set before the size is asked for, because lengths in physical units depend on it: 1in
    // becomes 96 pixels.
    rsvg_handle_set_dpi(handle.get(), 96.0);
    gdouble w = 0, h = 0;
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h))
        throw std::runtime_error(svg.string() + ": the svg element needs a width and a height");
    // Whole sizes make the casts below exact, so the viewport matches the surface; 100.5 is
    // refused rather than rounded.
    if (w < 1 || h < 1 || w > 4096 || h > 4096 || w != std::floor(w) || h != std::floor(h))
        throw std::runtime_error(svg.string() + ": the size must be whole pixels from 1 to 4096");
    const int width = int(w), height = int(h);
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, w, h};
    if (!rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
        throw std::runtime_error(svg.string() + ": " + TakeMessage(error));
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached memory.
    cairo_surface_flush(surface.get());

    auto image = std::make_unique<ImageLib::Image>(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Rows may be padded, so they are stepped by the stride in bytes. Within a row each ARGB32
    // pixel is a native 32-bit value with alpha on top, so the shifts do not depend on byte order.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint32_t out = 0;
            // Opaque pixels are the same in both forms and are copied. Alpha 0 stays 0, which also
            // keeps it away from the division.
            if (a == 255)
                out = p;
            else if (a != 0)
                out = (a << 24) | (Unpremultiply((p >> 16) & 0xFF, a) << 16) |
                      (Unpremultiply((p >> 8) & 0xFF, a) << 8) | Unpremultiply(p & 0xFF, a);
            // The image's rows are indexed without padding, unlike the surface's.
            image->mBits[size_t(y) * size_t(width) + size_t(x)] = out;
        }
    }
    return image;
}

} // namespace imagegen
