#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ImageLibDetail.h"

#include "platform/sys/Files.h"

#include <png.h>

#include <cstdlib>
#include <cstring>

namespace ImageLib {

namespace {

// The largest chunk read whole into memory (the figure libpng itself suggests).
constexpr png_alloc_size_t kMaxPngChunkBytes = 8000000;
// The largest block libpng may ask for while it reads. Its own blocks are rows, the inflater's
// state and chunks of at most the size above; the picture's pixels are ours. Some chunks are read
// into a block of the length their header claims before that length is checked, so a file of a
// hundred bytes could otherwise ask for gigabytes.
constexpr png_alloc_size_t kMaxPngBlockBytes = png_alloc_size_t(64) << 20;

png_voidp LimitedMalloc(png_structp, png_alloc_size_t size)
{
    return size <= kMaxPngBlockBytes ? std::malloc(size) : nullptr;
}

void LimitedFree(png_structp, png_voidp block)
{
    std::free(block);
}

struct MemorySource
{
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (source->size - source->position < length)
        png_error(png, "Read Error");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void Quiet(png_structp, png_const_charp) {}

void ThrowBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

} // namespace

Pixels DecodePNGPixels(const uint8_t* data, size_t size)
{
    if (!data)
        return Pixels();
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, ThrowBack, Quiet, nullptr,
                                               LimitedMalloc, LimitedFree);
    if (!png)
        return Pixels();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Pixels();
    }
    // Everything changed after the jump point lives on the heap, so its value is defined when an
    // error jumps back; the half-decoded block goes with it.
    struct State
    {
        MemorySource source;
        Pixels pixels;
        std::vector<png_bytep> rows;
    };
    const auto state = std::make_unique<State>();
    state->source = MemorySource{data, size, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Pixels();
    }
    png_set_read_fn(png, &state->source, ReadFromMemory);
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);

    // Every kind of PNG arrives as B, G, R, A bytes: 0xAARRGGBB in memory, the pixels' own layout,
    // so libpng writes its rows straight into the block. Interlaced files are put together there
    // too: every pixel belongs to exactly one of the passes, so each is written once.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Pixels();
    }
    // Deflate makes at most 1032 bytes of each byte, and a pixel takes at least one bit.
    state->pixels = detail::MakePixels(width, height, detail::PixelsFromData(size, 1032 * 8));
    if (!state->pixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Pixels();
    }
    state->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = reinterpret_cast<png_bytep>(state->pixels.mBits.get() + static_cast<size_t>(y) * width);
    png_read_image(png, state->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return std::move(state->pixels);
}

ImagePtr DecodePNGImage(const uint8_t* data, size_t size)
{
    return detail::ToImage(DecodePNGPixels(data, size));
}

bool WritePNGImage(const std::string& fileName, const Image& image)
{
    if (image.mWidth <= 0 || image.mHeight <= 0 ||
        image.mBits.size() != static_cast<size_t>(image.mWidth) * static_cast<size_t>(image.mHeight))
        return false;
    FILE* file = plat::OpenFile(fileName, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ThrowBack, Quiet);
    if (!png) {
        std::fclose(file);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    const auto rows = std::make_unique<std::vector<png_bytep>>();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_set_bgr(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.mWidth), static_cast<png_uint_32>(image.mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    rows->resize(static_cast<size_t>(image.mHeight));
    for (int32_t y = 0; y < image.mHeight; ++y)
        (*rows)[static_cast<size_t>(y)] = reinterpret_cast<png_bytep>(
            const_cast<uint32_t*>(image.mBits.data() + static_cast<size_t>(y) * static_cast<size_t>(image.mWidth)));
    png_write_image(png, rows->data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace ImageLib
