// Image files to 32-bit pixel arrays and back: PNG and JPEG through libpng and libjpeg, TGA and
// GIF by our own readers, all read through the pak layer; PNG and JPEG written to disk.
#pragma once

#include "platform/sys/PixelMemory.h"

#include <cstddef>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ImageLib {

// Decoded images larger than this on either side, or than kMaxPixels in all, are refused.
inline constexpr int32_t kMaxDimension = 16384;
inline constexpr size_t kMaxPixels = size_t(1) << 26;

// The colour given to an image made from an alpha file alone, unless the caller names another.
inline constexpr uint32_t kDefaultAlphaComposeColor = 0xFFFFFF;

// Pixels 0xAARRGGBB, rows from the top, no padding.
class Image
{
public:
    Image() = default;
    Image(int32_t width, int32_t height);
    virtual ~Image() = default;

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    uint32_t* GetBits() { return mBits.empty() ? nullptr : mBits.data(); }
    const uint32_t* GetBits() const { return mBits.empty() ? nullptr : mBits.data(); }

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::vector<uint32_t> mBits;
};

using ImagePtr = std::unique_ptr<Image>;

// Decoded pixels in a block of plat::AllocatePixels (released with plat::FreePixels): 0xAARRGGBB, rows
// from the top, no padding, and one word to spare after the last pixel, where the image that takes
// the block over writes its guard word. The decoders write every pixel, so the block is never
// cleared first and the pixels are never copied on their way to the image that shows them.
struct FreePixelBlock
{
    void operator()(uint32_t* block) const noexcept { plat::FreePixels(block); }
};
using PixelBlock = std::unique_ptr<uint32_t[], FreePixelBlock>;

struct Pixels
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    PixelBlock mBits;

    explicit operator bool() const { return mBits != nullptr; }
    size_t Count() const { return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight); }
};

// Finds the file for a name by trying PNG, JPEG, TGA and GIF in that order (only the format of
// its extension when it has one), and merges a greyscale alpha image: alphaFileName when given,
// else with lookForAlphaImage "_name" and then "name_". An alpha image alone gives
// alphaComposeColor pixels with its blue channel as their alpha. Null when nothing is found.
ImagePtr GetImage(const std::string& fileName, bool lookForAlphaImage = true,
                  const std::string& alphaFileName = std::string(),
                  uint32_t alphaComposeColor = kDefaultAlphaComposeColor);

// GetImage's search and alpha merge, into a block the caller takes over (empty when nothing is
// found). The route the game's images take.
Pixels GetPixels(const std::string& fileName, bool lookForAlphaImage = true,
                 const std::string& alphaFileName = std::string(),
                 uint32_t alphaComposeColor = kDefaultAlphaComposeColor);

// Pictures decoded ahead on worker threads, for a caller about to ask for them one after another
// (a group of the resource manager is loaded record by record): while the caller makes the image
// of one picture, the workers decode the files of the next ones. GetPixels(name, true, "", colour)
// on the thread that made this object takes the announced picture's pixels from here: the same
// pixels, decoded by the same route, as without it. Pictures are taken in the announced order; one
// asked for further on drops those before it that were not taken. A picture no worker has started
// yet is decoded by the asking thread itself, so a caller never waits for a worker that is not
// busy with that very picture. The workers start no further picture while the pictures decoded
// and not yet taken hold kAheadBytes or more (which bounds the memory held ahead of the caller; a
// caller keeps what it takes, so pictures decoded early cost no more memory in the end). Destroying
// it stops the workers, waits for them and drops what was not taken.
class DecodeAhead
{
public:
    struct Request
    {
        std::string fileName;
        uint32_t alphaComposeColor = kDefaultAlphaComposeColor;
    };

    // `workers` threads beside the caller; none decode nothing ahead. The workers start no picture
    // while those decoded and not yet taken hold `aheadBytes` or more.
    DecodeAhead(std::vector<Request> requests, unsigned workers, size_t aheadBytes = kAheadBytes);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The workers worth starting beside one loading thread: one fewer than the processors this
    // process may run on, at most kMaxWorkers; none on a single processor.
    static unsigned DefaultWorkers();
    static constexpr unsigned kMaxWorkers = 6;
    static constexpr size_t kAheadBytes = size_t(64) << 20;

    // For GetPixels: the announced picture of that name and colour made by this thread's newest
    // DecodeAhead; false when there is none.
    static bool Take(const std::string& fileName, uint32_t alphaComposeColor, Pixels& out);
    // The newest DecodeAhead this thread made that is still alive; null when there is none.
    static DecodeAhead* OfThisThread();
    // Waits until no worker is decoding and none can start a picture: all are started, or the
    // pictures held reach the bound.
    void WaitUntilSettled();

private:
    struct Item;
    bool TakeOwn(const std::string& fileName, uint32_t alphaComposeColor, Pixels& out);
    void Work();

    std::vector<Item> mItems;
    size_t mPassed = 0; // items before this one are taken or dropped
    size_t mHeldBytes = 0; // the pixels of the pictures decoded and not yet taken
    size_t mAheadBytes;
    bool mStopping = false;
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<std::thread> mWorkers;
    std::thread::id mOwner;
};

// Each reads its file through the pak layer; null when the file is missing or not a usable image.
ImagePtr ReadPNGImage(const std::string& fileName);
ImagePtr ReadJPEGImage(const std::string& fileName);
ImagePtr ReadTGAImage(const std::string& fileName);
ImagePtr ReadGIFImage(const std::string& fileName);

// The same decoders on bytes already in memory.
ImagePtr DecodePNGImage(const uint8_t* data, size_t size);
ImagePtr DecodeJPEGImage(const uint8_t* data, size_t size);
ImagePtr DecodeTGAImage(const uint8_t* data, size_t size);
ImagePtr DecodeGIFImage(const uint8_t* data, size_t size);
// PNG and JPEG straight into a pixel block (empty on any failure: no half image is kept).
Pixels DecodePNGPixels(const uint8_t* data, size_t size);
Pixels DecodeJPEGPixels(const uint8_t* data, size_t size);

// Write real files: PNG as 8-bit RGBA, JPEG as RGB at quality 80. False on any failure.
bool WritePNGImage(const std::string& fileName, const Image& image);
bool WriteJPEGImage(const std::string& fileName, const Image& image);

} // namespace ImageLib
