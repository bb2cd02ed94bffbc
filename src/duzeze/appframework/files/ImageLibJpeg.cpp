/*
 * Decodes JPEG data from memory and writes images as JPEG files, both through libjpeg.
 * DecodeJPEGPixels gives the library its bytes through the MemorySource callbacks and has it write
 * rows straight into the pixel block; DecodeJPEGImage copies that block into an image. A fatal
 * library error leaves through ErrorExit and lands at the setjmp of the running function, which
 * frees the library object and reports failure. For this the setjmp must come before the first
 * library call that can fail, and the state must live outside the function's locals.
 */
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ImageLibDetail.h"

#include "platform/sys/Files.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace ImageLib {

namespace {

// libjpeg reports a fatal error here: its message goes out through the standard routine and
// control jumps back to the caller, which frees everything.
struct ErrorManager
{
    // Must stay the first member: libjpeg knows only the address of `pub`, and ErrorExit casts
    // that address back to the whole struct.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->output_message)(info);
    // Must not return, since libjpeg does not expect to go on after a fatal error. The jump runs
    // no destructors, so the callbacks it passes through must hold no objects that need one.
    std::longjmp(errors->jump, 1);
}

// Hands the bytes to libjpeg in blocks of 4096; an early end is completed by an end-of-image
// marker after a warning, and no data at all is an error.
constexpr size_t kBlockSize = 4096;

// `position` counts the bytes handed to the library, not those it has used; `pub` tracks the
// latter. `started` tells an empty input from one that ends early. As in ErrorManager, `pub` must
// come first for the casts.
struct MemorySource
{
    jpeg_source_mgr pub;
    const uint8_t* data;
    size_t size;
    size_t position;
    bool started;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
    auto* src = reinterpret_cast<MemorySource*>(info->src);
    // For 10000 bytes the calls hand out 4096, 4096 and 1808, and after that 0.
    const size_t n = std::min(kBlockSize, src->size - src->position);
    if (n == 0) {
        if (!src->started)
            ERREXIT(info, JERR_INPUT_EMPTY);
        WARNMS(info, JWRN_JPEG_EOF);
        // The position does not move, so each further call gives the marker again. The answer is
        // TRUE here too, so the decoder is never told to wait for more data.
        src->pub.next_input_byte = kEndOfImage;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    src->pub.next_input_byte = src->data + src->position;
    src->pub.bytes_in_buffer = n;
    src->position += n;
    src->started = true;
    return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    auto* src = reinterpret_cast<MemorySource*>(info->src);
    if (count <= 0)
        return;
    // Uses up whole blocks until the rest lies within the current one. With 1000 bytes buffered
    // and 5000 to skip, 1000 go, a block of 4096 is fetched, 4000 of it are passed and 96 remain.
    // The pointer needs no change inside the loop, as FillInputBuffer resets it.
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInputBuffer(info);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// Everything the decoder changes after the jump point lives here, on the heap.
struct DecodeState
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    MemorySource source;
    Pixels pixels;
    // Pointers into the block of `pixels`, valid only while that block is held here.
    std::vector<JSAMPROW> rows;
};

} // namespace

Pixels DecodeJPEGPixels(const uint8_t* data, size_t size)
{
    if (!data)
        return Pixels();
    const auto state = std::make_unique<DecodeState>();
    jpeg_decompress_struct& info = state->info;
    // The error manager goes in before the decompressor is created, because creation itself can
    // report an error through it.
    info.err = jpeg_std_error(&state->errors.pub);
    state->errors.pub.error_exit = ErrorExit;
    if (setjmp(state->errors.jump)) {
        jpeg_destroy_decompress(&info);
        return Pixels();
    }
    jpeg_create_decompress(&info);
    // The empty `pub` starts with no bytes buffered, so the library's first read calls
    // FillInputBuffer.
    state->source = MemorySource{{}, data, size, 0, false};
    state->source.pub.init_source = InitSource;
    state->source.pub.fill_input_buffer = FillInputBuffer;
    state->source.pub.skip_input_data = SkipInputData;
    state->source.pub.resync_to_restart = jpeg_resync_to_restart;
    state->source.pub.term_source = TermSource;
    info.src = &state->source.pub;

    jpeg_read_header(&info, TRUE);
    // Works out the output size before decompression starts, so a refused size costs no decoding.
    jpeg_calc_output_dimensions(&info);
    const int components = info.output_components;
    // Tested while the library's default output format still stands: 1 is grey and 3 is colour, so
    // four-component files such as CMYK are refused. After the switch to BGRA below, the count
    // would be 4 for any file. The size limit for 1000 bytes of data is 4,096,000 pixels.
    if ((components != 1 && components != 3) ||
        !(state->pixels = detail::MakePixels(info.output_width, info.output_height,
                                             // an 8 x 8 block takes at least a few bits per component
                                             detail::PixelsFromData(size, 4096)))) {
        jpeg_destroy_decompress(&info);
        return Pixels();
    }
    // Grey and colour files alike come out as B, G, R, A bytes (alpha 255): 0xAARRGGBB in memory,
    // written by the library straight into the block, row by row.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // The rows below are laid out for 4 bytes a pixel at the block's own size; any other output
    // would be written outside them.
    if (info.output_components != 4 || info.output_width != static_cast<JDIMENSION>(state->pixels.mWidth) ||
        info.output_height != static_cast<JDIMENSION>(state->pixels.mHeight)) {
        jpeg_destroy_decompress(&info);
        return Pixels();
    }
    const size_t width = info.output_width;
    const size_t height = info.output_height;
    uint32_t* bits = state->pixels.mBits.get();
    state->rows.resize(height);
    for (size_t y = 0; y < height; ++y)
        state->rows[y] = reinterpret_cast<JSAMPROW>(bits + y * width);
    // One call may return fewer rows than asked for, so each round goes on from output_scanline,
    // which the library advances.
    while (info.output_scanline < info.output_height) {
        const JDIMENSION at = info.output_scanline;
        if (jpeg_read_scanlines(&info, state->rows.data() + at, info.output_height - at) == 0)
            break;
    }
    // Rows the decoder gave nothing for are blank, as they always were.
    if (info.output_scanline < info.output_height)
        std::memset(bits + size_t(info.output_scanline) * width, 0,
                    (height - info.output_scanline) * width * sizeof(uint32_t));
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // A member is not moved on return by itself, so the move is spelled out to hand over the
    // block.
    return std::move(state->pixels);
}

ImagePtr DecodeJPEGImage(const uint8_t* data, size_t size)
{
    return detail::ToImage(DecodeJPEGPixels(data, size));
}

namespace {

// Held on the heap so that the error branch finds the file still set, and so that the row buffer
// is freed on that path too.
struct EncodeState
{
    jpeg_compress_struct info;
    ErrorManager errors;
    std::vector<JSAMPLE> row;
    FILE* file = nullptr;
};

} // namespace

// Writes at quality 80 and drops alpha. False when the size does not match the pixel count, the
// file cannot be opened, the library fails or the close fails.
bool WriteJPEGImage(const std::string& fileName, const Image& image)
{
    if (image.mWidth <= 0 || image.mHeight <= 0 ||
        image.mBits.size() != static_cast<size_t>(image.mWidth) * static_cast<size_t>(image.mHeight))
        return false;
    const auto state = std::make_unique<EncodeState>();
    state->file = plat::OpenFile(fileName, "wb");
    if (!state->file)
        return false;
    jpeg_compress_struct& info = state->info;
    info.err = jpeg_std_error(&state->errors.pub);
    state->errors.pub.error_exit = ErrorExit;
    if (setjmp(state->errors.jump)) {
        jpeg_destroy_compress(&info);
        std::fclose(state->file);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, state->file);
    info.image_width = static_cast<JDIMENSION>(image.mWidth);
    info.image_height = static_cast<JDIMENSION>(image.mHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality, so
    // that is set after.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t width = static_cast<size_t>(image.mWidth);
    state->row.resize(width * 3);
    while (info.next_scanline < info.image_height) {
        const uint32_t* in = image.mBits.data() + static_cast<size_t>(info.next_scanline) * width;
        for (size_t x = 0; x < width; ++x) {
            // The casts keep the low byte: 0x80FF4020 gives 0xFF, 0x40, 0x20.
            state->row[3 * x] = static_cast<JSAMPLE>(in[x] >> 16);
            state->row[3 * x + 1] = static_cast<JSAMPLE>(in[x] >> 8);
            state->row[3 * x + 2] = static_cast<JSAMPLE>(in[x]);
        }
        JSAMPROW rowPointer = state->row.data();
        jpeg_write_scanlines(&info, &rowPointer, 1);
    }
    // Puts the last buffered data into the file, so it must come before the close.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The C library may still hold unwritten data, so a full disk may show only here.
    return std::fclose(state->file) == 0;
}

} // namespace ImageLib
