/*
 * Turns a picture name into 32-bit pixels. A name is split, candidate files are read whole into
 * memory, decoded by format and, when an alpha picture exists, merged with it. GetPixels first
 * asks the DecodeAhead of the calling thread for a picture its workers may already have decoded,
 * and otherwise runs DecodePixels, the same route the workers use. Workers and caller share the
 * item list, the position mPassed and the count of held bytes, all guarded by mLock and signalled
 * through one condition variable. The Image functions are wrappers that copy between blocks and
 * vectors.
 */
#include "duzeze/appframework/files/ImageLib.h"

#include "duzeze/appframework/files/ImageLibDetail.h"
#include "duzeze/appframework/files/PakFile.h"

#include "platform/sys/PixelMemory.h"

#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ImageLib {

// Both sides are widened before the multiplication, so the product is not computed in 32 bits.
// Neither may be negative, since the cast would make it a huge count. The pixels start as 0.
Image::Image(int32_t width, int32_t height)
    : mWidth(width), mHeight(height), mBits(static_cast<size_t>(width) * static_cast<size_t>(height), 0u)
{}

namespace detail {

// False when the file cannot be opened, with out left as it was, or when it cannot be rewound. An
// empty file gives true and an empty vector, so callers leave the size check to the decoder.
bool ReadFileBytes(const std::string& fileName, std::vector<uint8_t>& out)
{
    PakFileHandle* file = PakOpen(fileName, "rb");
    if (!file)
        return false;
    out.clear();
    // The length first, so that the block is made once at its size rather than grown (each growth
    // copies everything read so far), and not cleared (which writes fresh memory twice).
    long length = -1;
    if (PakSeek(file, 0, SEEK_END) == 0) length = PakTell(file);
    if (PakSeek(file, 0, SEEK_SET) != 0) {
        PakClose(file);
        return false;
    }
    // Only a hint for the allocation: when the length is unknown (-1) the loop below still reads
    // to the end, and the vector grows as needed.
    if (length > 0) out.reserve(size_t(length));
    uint8_t block[16384];
    size_t n;
    while ((n = PakRead(block, 1, sizeof block, file)) > 0)
        out.insert(out.end(), block, block + n);
    PakClose(file);
    return true;
}

namespace {

// The decoder writes every byte of a fresh block at once: its pages are made present in one call
// rather than by a fault at the first write to each, which costs far more (a virtual machine pays
// for each fault twice). Only whole pages inside the block; a kernel without the call faults
// them in as before.
void PrefaultPixels(void* block, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so no page shared with a neighbouring block is
    // touched. With 4096-byte pages, a block at 0x1010 of 0x6000 bytes gives 0x2000 to 0x7000,
    // five pages.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    // Four whole pages or fewer are left to ordinary faults. The result is ignored because the
    // block is usable either way.
    if (end > begin + 4 * page) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)block;
    (void)bytes;
#endif
}

} // namespace

// Null when a side is 0, a limit is passed, or the picture claims more pixels than
// maxPixelsFromData, so a short file with a large header causes no large allocation.
ImagePtr MakeImage(uint64_t width, uint64_t height, uint64_t maxPixelsFromData)
{
    // The sides are checked before they are multiplied: at most 16384 each, the product cannot
    // overflow. 8192 x 8192 is exactly kMaxPixels and passes; 16384 x 16384 is refused.
    if (width == 0 || height == 0 || width > static_cast<uint64_t>(kMaxDimension) ||
        height > static_cast<uint64_t>(kMaxDimension) || width * height > kMaxPixels ||
        width * height > maxPixelsFromData)
        return nullptr;
    return std::make_unique<Image>(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

// The same limits as MakeImage, but the block is not cleared, so whoever asks for it must write
// every pixel. Empty on refusal or when the allocation fails.
Pixels MakePixels(uint64_t width, uint64_t height, uint64_t maxPixelsFromData)
{
    Pixels pixels;
    if (width == 0 || height == 0 || width > static_cast<uint64_t>(kMaxDimension) ||
        height > static_cast<uint64_t>(kMaxDimension) || width * height > kMaxPixels ||
        width * height > maxPixelsFromData)
        return pixels;
    pixels.mBits.reset(static_cast<uint32_t*>(plat::AllocatePixels((width * height + 1) * sizeof(uint32_t))));
    // The size is set only once there is a block, so a failed allocation leaves Count() at 0.
    if (pixels.mBits) {
        pixels.mWidth = static_cast<int32_t>(width);
        pixels.mHeight = static_cast<int32_t>(height);
        PrefaultPixels(pixels.mBits.get(), (width * height + 1) * sizeof(uint32_t));
    }
    return pixels;
}

Pixels ToPixels(const ImagePtr& image)
{
    if (!image)
        return Pixels();
    Pixels pixels = MakePixels(static_cast<uint64_t>(image->mWidth), static_cast<uint64_t>(image->mHeight));
    // The fields of an Image are public, so its vector may not match its sides. A mismatch gives
    // an empty result rather than a copy past the end of either buffer.
    if (pixels && image->mBits.size() == pixels.Count())
        std::memcpy(pixels.mBits.get(), image->mBits.data(), pixels.Count() * sizeof(uint32_t));
    else
        pixels = Pixels();
    return pixels;
}

// Copies Count() pixels and leaves out the spare word at the end of the block. Empty pixels give
// null.
ImagePtr ToImage(const Pixels& pixels)
{
    if (!pixels)
        return nullptr;
    auto image = std::make_unique<Image>();
    image->mWidth = pixels.mWidth;
    image->mHeight = pixels.mHeight;
    image->mBits.assign(pixels.mBits.get(), pixels.mBits.get() + pixels.Count());
    return image;
}

// Upper bound on the pixels that so many bytes can hold, for the maxPixelsFromData argument. It
// stops at UINT64_MAX instead of wrapping round to a small number; a factor of 0 gives 0 and is
// tested first to avoid dividing by it.
uint64_t PixelsFromData(uint64_t bytes, uint64_t pixelsPerByte)
{
    return pixelsPerByte != 0 && bytes > UINT64_MAX / pixelsPerByte ? UINT64_MAX : bytes * pixelsPerByte;
}

} // namespace detail

namespace {

struct NameParts
{
    std::string directory; // up to and including the separator
    std::string base;      // the whole name without its extension
    std::string extension; // from the '.' on, or empty
};

// Takes both kinds of separator, the last one of either counting. "art/btn.v2.png" gives directory
// "art/", base "art/btn.v2" and extension ".png".
NameParts SplitName(const std::string& name)
{
    NameParts parts;
    const size_t back = name.rfind('\\');
    const size_t slash = name.rfind('/');
    size_t separator = std::string::npos;
    if (back != std::string::npos && slash != std::string::npos)
        separator = std::max(back, slash);
    else if (back != std::string::npos)
        separator = back;
    else
        separator = slash;
    const size_t dot = name.rfind('.');
    // A dot before the last separator belongs to a directory: "a.b/c" has no extension.
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        parts.base = name.substr(0, dot);
        parts.extension = name.substr(dot);
    } else {
        parts.base = name;
    }
    parts.directory = separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
    return parts;
}

bool SameNoCase(const std::string& a, const char* b)
{
    const std::string other(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    return true;
}

Pixels ReadPNGPixels(const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    return detail::ReadFileBytes(fileName, bytes) ? DecodePNGPixels(bytes.data(), bytes.size()) : Pixels();
}

Pixels ReadJPEGPixels(const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    return detail::ReadFileBytes(fileName, bytes) ? DecodeJPEGPixels(bytes.data(), bytes.size()) : Pixels();
}

// The extension is compared without case but the file is opened with the lower-case one, so
// "a.PNG" opens "a.png". Without an extension, a file that is missing or does not decode leads on
// to the next format. An extension other than these four finds nothing.
Pixels FindPixels(const std::string& name)
{
    const NameParts parts = SplitName(name);
    const std::string& ext = parts.extension;
    Pixels pixels;
    if (ext.empty() || SameNoCase(ext, ".png"))
        pixels = ReadPNGPixels(parts.base + ".png");
    if (!pixels && (ext.empty() || SameNoCase(ext, ".jpg")))
        pixels = ReadJPEGPixels(parts.base + ".jpg");
    // TGA and GIF are rare: their readers fill an image, copied here.
    if (!pixels && (ext.empty() || SameNoCase(ext, ".tga")))
        pixels = detail::ToPixels(ReadTGAImage(parts.base + ".tga"));
    if (!pixels && (ext.empty() || SameNoCase(ext, ".gif")))
        pixels = detail::ToPixels(ReadGIFImage(parts.base + ".gif"));
    return pixels;
}

// GetPixels without the pictures decoded ahead.
Pixels DecodePixels(const std::string& fileName, bool lookForAlphaImage, const std::string& alphaFileName,
                    uint32_t alphaComposeColor)
{
    Pixels image = FindPixels(fileName);

    Pixels alpha;
    if (!alphaFileName.empty()) {
        // The extension is cut off so that the alpha picture may be in another format than the one
        // named. Passing false and no alpha name ends the recursion after one level and keeps
        // these lookups away from DecodeAhead.
        alpha = GetPixels(SplitName(alphaFileName).base, false, std::string(), alphaComposeColor);
    } else if (lookForAlphaImage) {
        const NameParts parts = SplitName(fileName);
        // For "ui/btn" this asks for "ui/_btn", and the next attempt for "ui/btn_".
        alpha = GetPixels(parts.directory + "_" + fileName.substr(parts.directory.size()), false, std::string(),
                          alphaComposeColor);
        if (!alpha)
            alpha = GetPixels(fileName + "_", false, std::string(), alphaComposeColor);
    }

    if (alpha) {
        if (image) {
            // An alpha picture of another size is ignored and the image keeps its own alpha.
            if (image.mWidth == alpha.mWidth && image.mHeight == alpha.mHeight) {
                uint32_t* bits = image.mBits.get();
                const uint32_t* alphaBits = alpha.mBits.get();
                // The blue channel of the alpha picture replaces the alpha: 0xFF102030 with
                // 0xFF808080 gives 0x80102030.
                for (size_t i = 0, count = image.Count(); i < count; ++i)
                    bits[i] = (bits[i] & 0x00FFFFFF) | (alphaBits[i] << 24);
            }
        } else {
            // With no colour picture the alpha block is rewritten in place and becomes the result:
            // 0xFF404040 with colour 0xFFFFFF gives 0x40FFFFFF.
            uint32_t* bits = alpha.mBits.get();
            for (size_t i = 0, count = alpha.Count(); i < count; ++i)
                bits[i] = (bits[i] << 24) | (alphaComposeColor & 0x00FFFFFF);
            image = std::move(alpha);
        }
    }
    return image;
}

} // namespace

Pixels GetPixels(const std::string& fileName, bool lookForAlphaImage, const std::string& alphaFileName,
                 uint32_t alphaComposeColor)
{
    Pixels pixels;
    // Only this combination of arguments matches what the workers decode. True with empty pixels
    // means the announced picture could not be found or decoded, and it is not tried again.
    if (lookForAlphaImage && alphaFileName.empty() && DecodeAhead::Take(fileName, alphaComposeColor, pixels))
        return pixels;
    return DecodePixels(fileName, lookForAlphaImage, alphaFileName, alphaComposeColor);
}

// ----- decoding ahead -----

namespace {

// The DecodeAhead objects alive, newest last.
std::mutex gAheadLock;
// Guarded by gAheadLock. Each object enters itself in its constructor and leaves in its
// destructor.
std::vector<DecodeAhead*> gAhead;

} // namespace

// One announced picture, guarded by mLock. It goes from Waiting to Running to Done to Gone; a
// failed decode goes back to Waiting with workersSkip set, and a dropped one goes to Gone without
// being taken.
struct DecodeAhead::Item
{
    enum State { Waiting, Running, Done, Gone };
    Request request;
    State state = Waiting;
    bool workersSkip = false; // a worker failed on it: left to the caller
    bool passedOver = false;  // a later picture was taken first: this one is not wanted
    Pixels pixels;
};

unsigned DecodeAhead::DefaultWorkers()
{
    // The processors this process may run on (a container or `taskset` may give it fewer than the
    // machine has).
    unsigned processors = std::thread::hardware_concurrency();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // If the call fails, the hardware figure stands; a figure of 0 or 1 gives no workers. 4
    // processors give 3 workers, 16 give kMaxWorkers.
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = unsigned(CPU_COUNT(&allowed));
    return processors > 1 ? std::min(processors - 1, kMaxWorkers) : 0;
}

DecodeAhead::DecodeAhead(std::vector<Request> requests, unsigned workers, size_t aheadBytes)
    : mAheadBytes(aheadBytes), mOwner(std::this_thread::get_id())
{
    // Sized once, before any thread starts, and never again: workers and TakeOwn keep references
    // to items while the lock is released.
    mItems.resize(requests.size());
    for (size_t i = 0; i < requests.size(); ++i)
        mItems[i].request = std::move(requests[i]);
    {
        std::lock_guard<std::mutex> lock(gAheadLock);
        gAhead.push_back(this);
    }
    // More threads than pictures would have nothing to do: 2 requests with 6 workers start 2.
    workers = unsigned(std::min<size_t>(workers, mItems.size()));
    for (unsigned i = 0; i < workers; ++i)
        mWorkers.emplace_back([this] { Work(); });
}

DecodeAhead::~DecodeAhead()
{
    {
        std::lock_guard<std::mutex> lock(gAheadLock);
        gAhead.erase(std::find(gAhead.begin(), gAhead.end(), this));
    }
    {
        std::lock_guard<std::mutex> lock(mLock);
        // Set under mLock so that a worker which has just tested it and is about to wait cannot
        // miss the wake-up. A decode under way still runs to its end before the join returns.
        mStopping = true;
    }
    mChanged.notify_all();
    for (std::thread& worker : mWorkers)
        worker.join();
}

// Searches from the back, so that of nested objects on one thread the innermost answers. The
// pointer is used after the lock is released, so the object must not be destroyed from another
// thread meanwhile.
DecodeAhead* DecodeAhead::OfThisThread()
{
    std::lock_guard<std::mutex> lock(gAheadLock);
    for (auto it = gAhead.rbegin(); it != gAhead.rend(); ++it)
        if ((*it)->mOwner == std::this_thread::get_id()) return *it;
    return nullptr;
}

bool DecodeAhead::Take(const std::string& fileName, uint32_t alphaComposeColor, Pixels& out)
{
    DecodeAhead* own = OfThisThread();
    return own && own->TakeOwn(fileName, alphaComposeColor, out);
}

void DecodeAhead::WaitUntilSettled()
{
    // Without workers, waiting items would stay startable for ever and the wait below would not
    // end.
    if (mWorkers.empty()) return;
    std::unique_lock<std::mutex> lock(mLock);
    mChanged.wait(lock, [this] {
        bool startable = false;
        // Starts at mPassed, so a worker still busy with a dropped picture is not waited for.
        for (size_t i = mPassed; i < mItems.size(); ++i) {
            if (mItems[i].state == Item::Running) return false;
            startable = startable || (mItems[i].state == Item::Waiting && !mItems[i].workersSkip);
        }
        return mStopping || !startable || mHeldBytes >= mAheadBytes;
    });
}

bool DecodeAhead::TakeOwn(const std::string& fileName, uint32_t alphaComposeColor, Pixels& out)
{
    std::vector<Pixels> dropped; // released outside the lock
    std::unique_lock<std::mutex> lock(mLock);
    // Requests match by exact name and colour. With A, B, C and D announced, asking for C drops A
    // and B and sets mPassed to 3; asking for A afterwards returns false, and GetPixels decodes it
    // in the usual way. A name that is not found changes nothing.
    size_t k = mPassed;
    // Every item before mPassed is taken or dropped; none after it is.
    while (k < mItems.size() &&
           (mItems[k].request.fileName != fileName || mItems[k].request.alphaComposeColor != alphaComposeColor))
        ++k;
    if (k == mItems.size()) return false;
    for (size_t j = mPassed; j < k; ++j) {
        mItems[j].passedOver = true; // one a worker still decodes goes when it is done
        // The pixels of a running item are still in its worker's hands and not yet counted in
        // mHeldBytes, so only the mark is left for that worker to act on.
        if (mItems[j].state != Item::Running) {
            if (mItems[j].state == Item::Done) mHeldBytes -= mItems[j].pixels.Count() * sizeof(uint32_t);
            mItems[j].state = Item::Gone;
            dropped.push_back(std::move(mItems[j].pixels));
        }
    }
    // Workers look from mPassed on, so from here none can start item k, even after the lock is
    // released for decoding it here.
    mPassed = k + 1;
    Item& item = mItems[k];
    mChanged.notify_all(); // the window moved on
    // Waits only when a worker has this very picture. If that worker fails, the item is Waiting
    // again and is decoded below.
    mChanged.wait(lock, [&item] { return item.state != Item::Running; });
    const bool decodeHere = item.state == Item::Waiting;
    if (item.state == Item::Done) {
        mHeldBytes -= item.pixels.Count() * sizeof(uint32_t);
        mChanged.notify_all(); // room under the bound again
    }
    item.state = Item::Gone;
    out = std::move(item.pixels);
    const Request request = item.request; // decoded here as a worker would have decoded it
    lock.unlock();
    dropped.clear();
    if (decodeHere) out = DecodePixels(request.fileName, true, std::string(), request.alphaComposeColor);
    return true;
}

void DecodeAhead::Work()
{
    std::unique_lock<std::mutex> lock(mLock);
    while (!mStopping) {
        // Searched afresh each round, because the caller may have moved mPassed while the lock was
        // released.
        size_t next = mPassed;
        while (next < mItems.size() && (mItems[next].state != Item::Waiting || mItems[next].workersSkip))
            ++next;
        // No item becomes startable later, as failed ones are marked to be skipped, so the thread
        // can end.
        if (next == mItems.size()) return;
        // Tested before a start, and pictures being decoded are not counted, so the total can go
        // past the bound. At 64 MiB and 4 MiB a picture (1024 x 1024), a start is allowed with 15
        // held and refused with 16.
        if (mHeldBytes >= mAheadBytes) {
            mChanged.wait(lock);
            continue;
        }
        Item& item = mItems[next];
        // Marked before the lock is released, so that no other worker picks it and the caller
        // knows to wait for it.
        item.state = Item::Running;
        const Request request = item.request;
        lock.unlock();
        Pixels pixels;
        bool failed = false;
        // An exception leaving the thread's function would end the process.
        try {
            pixels = DecodePixels(request.fileName, true, std::string(), request.alphaComposeColor);
        } catch (...) {
            failed = true; // the caller decodes it again and meets the fault itself
        }
        lock.lock();
        if (failed) {
            item.state = Item::Waiting;
            item.workersSkip = true;
        } else if (item.passedOver) {
            item.state = Item::Gone;
            // Freeing a large block can take time, so it is done without holding up the caller and
            // the other workers.
            lock.unlock();
            pixels = Pixels();
            lock.lock();
        } else {
            item.state = Item::Done;
            item.pixels = std::move(pixels);
            mHeldBytes += item.pixels.Count() * sizeof(uint32_t);
        }
        // Wakes all, since the caller, idle workers and WaitUntilSettled wait on the same variable
        // for different conditions.
        mChanged.notify_all();
    }
}

// Goes through GetPixels, so it too can take a picture decoded ahead; the pixels are then copied
// into the vector of the Image.
ImagePtr GetImage(const std::string& fileName, bool lookForAlphaImage, const std::string& alphaFileName,
                  uint32_t alphaComposeColor)
{
    return detail::ToImage(GetPixels(fileName, lookForAlphaImage, alphaFileName, alphaComposeColor));
}

ImagePtr ReadPNGImage(const std::string& fileName)
{
    return detail::ToImage(ReadPNGPixels(fileName));
}

ImagePtr ReadJPEGImage(const std::string& fileName)
{
    return detail::ToImage(ReadJPEGPixels(fileName));
}

ImagePtr ReadTGAImage(const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    return detail::ReadFileBytes(fileName, bytes) ? DecodeTGAImage(bytes.data(), bytes.size()) : nullptr;
}

ImagePtr ReadGIFImage(const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    return detail::ReadFileBytes(fileName, bytes) ? DecodeGIFImage(bytes.data(), bytes.size()) : nullptr;
}

// Accepts only 32 bits per pixel with descriptor 0x28, which means 8 alpha bits and rows from the
// top, so rows need no flipping. Any other kind gives null.
ImagePtr DecodeTGAImage(const uint8_t* data, size_t size)
{
    constexpr size_t kHeaderSize = 18;
    if (!data || size < kHeaderSize)
        return nullptr;
    // Low byte first: 0x40 followed by 0x01 is 320. The size check above keeps the offsets used
    // below inside the data.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8); };
    // ID length, colour-map type, image type, colour-map origin (2), length (2), entry size,
    // x and y origin (2 each), width, height, bits per pixel, descriptor.
    const uint32_t width = u16(12);
    const uint32_t height = u16(14);
    const uint8_t bitsPerPixel = data[16];
    const uint8_t descriptor = data[17];
    if (bitsPerPixel != 32 || descriptor != 0x28)
        return nullptr;
    // Four bytes per pixel must all be there.
    ImagePtr image = detail::MakeImage(width, height, (size - kHeaderSize) / 4);
    if (!image)
        return nullptr;
    const size_t count = image->mBits.size();
    const uint8_t* p = data + kHeaderSize;
    for (size_t i = 0; i < count; ++i, p += 4)
        image->mBits[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return image;
}

} // namespace ImageLib
