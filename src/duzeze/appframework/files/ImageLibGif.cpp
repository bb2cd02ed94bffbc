/*
 * Turns the first picture of a GIF held in memory into an image of 0xAARRGGBB pixels.
 * DecodeGIFImage walks the header and the blocks before the picture, and settles the palette, the
 * transparent index and the row order. DecodeLzw then pulls codes through CodeReader and pushes
 * palette indices into PixelSink, which writes the image. One Reader is shared by all these steps,
 * and its position is the only record of progress, so they must run in file order. A header cut
 * short gives null, while pixel data cut short still gives the image with what was decoded.
 */
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ImageLibDetail.h"

#include <array>
#include <cstring>

namespace ImageLib {

namespace {

constexpr int kTableSize = 4096;
// Marks that no code has been read since the start or the last clear code, so there is no string
// to extend yet.
constexpr int kNoCode = -1;

// Bytes of the file with bounds checks: reading past the end yields nothing.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    bool AtEnd() const { return mPosition >= mSize; }
    size_t Remaining() const { return mPosition < mSize ? mSize - mPosition : 0; }
    bool Byte(uint8_t& out)
    {
        if (mPosition >= mSize)
            return false;
        out = mData[mPosition++];
        return true;
    }
    bool Short(uint32_t& out)
    {
        uint8_t lo, hi;
        if (!Byte(lo) || !Byte(hi))
            return false;
        // Little-endian: bytes 0x40 0x01 give 0x0140, which is 320.
        out = uint32_t(lo) | uint32_t(hi) << 8;
        return true;
    }
    bool Skip(size_t count)
    {
        // All or nothing: a refused skip leaves the position where it was. The subtraction cannot
        // wrap, since the position never passes mSize.
        if (mSize - mPosition < count)
            return false;
        mPosition += count;
        return true;
    }
    const uint8_t* Here() const { return mData + mPosition; }

    // Skips a run of data sub-blocks up to its zero length byte.
    void SkipSubBlocks()
    {
        uint8_t length;
        // A sub-block claiming more bytes than are left sends the position to the end, so the next
        // Byte fails and the loop stops.
        while (Byte(length) && length != 0)
            if (!Skip(length))
                mPosition = mSize;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPosition = 0;
};

// The LZW code stream, taken least-significant bit first from the data sub-blocks.
class CodeReader
{
public:
    explicit CodeReader(Reader& reader) : mReader(reader) {}

    // Fills mBits from the top and takes codes from the bottom, so bits left from one byte begin
    // the next code. With width 9, bytes 0x04 0x01 make 0x0104: the code is 260 and 7 bits stay
    // for the next call. Widths go up to 12, so at most 11 + 8 = 19 bits are held and 32 are
    // enough.
    bool Next(int width, int& code)
    {
        while (mBitCount < width) {
            uint8_t byte;
            if (!NextByte(byte))
                return false;
            mBits |= uint32_t(byte) << mBitCount;
            mBitCount += 8;
        }
        code = static_cast<int>(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return true;
    }

private:
    bool NextByte(uint8_t& byte)
    {
        if (mEnded)
            return false;
        // The current sub-block is used up, so the next byte is a length, not code data. A zero
        // length ends the stream, and mEnded keeps later calls from reading into the block that
        // follows.
        if (mLeft == 0) {
            uint8_t length;
            if (!mReader.Byte(length) || length == 0) {
                mEnded = true;
                return false;
            }
            mLeft = length;
        }
        if (!mReader.Byte(byte)) {
            mEnded = true;
            return false;
        }
        --mLeft;
        return true;
    }

    Reader& mReader;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mLeft = 0;
    bool mEnded = false;
};

// Places decoded palette indices row by row, in the interlaced order when asked.
class PixelSink
{
public:
    // Keeps references to the image and the palette, so both must outlive the sink.
    PixelSink(Image& image, const std::array<uint32_t, 256>& palette, int transparent, bool interlaced)
        : mImage(image), mPalette(palette), mTransparent(transparent), mInterlaced(interlaced)
    {}

    bool Full() const { return mRow >= mImage.mHeight; }

    void Put(uint8_t index)
    {
        if (Full())
            return;
        const size_t at = static_cast<size_t>(mRow) * static_cast<size_t>(mImage.mWidth) + static_cast<size_t>(mX);
        // A transparent value of -1 equals no index, so nothing is then transparent. A transparent
        // pixel is stored as 0, with its colour cleared as well as its alpha.
        mImage.mBits[at] = index == mTransparent ? 0u : mPalette[index];
        if (++mX < mImage.mWidth)
            return;
        mX = 0;
        NextRow();
    }

private:
    void NextRow()
    {
        if (!mInterlaced) {
            ++mRow;
            return;
        }
        // Each pass has its first row and its step. With 10 rows the order is 0, 8, then 4, then
        // 2, 6, then 1, 3, 5, 7, 9.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        mRow += kStep[mPass];
        // A loop, not a single test, because a low image has passes with no rows: with height 1
        // the starts 4, 2 and 1 are all outside. After the last pass mRow stays past the end,
        // which is what Full tests.
        while (mRow >= mImage.mHeight && mPass < 3) {
            ++mPass;
            mRow = kStart[mPass];
        }
    }

    Image& mImage;
    const std::array<uint32_t, 256>& mPalette;
    int mTransparent;
    bool mInterlaced;
    int32_t mRow = 0;
    int32_t mX = 0;
    int mPass = 0;
};

// Clears `ok` when the file ends early and never sets it, so the caller must start it as true.
// Entries from `count` on keep their earlier values.
void ReadColorTable(Reader& reader, int count, std::array<uint32_t, 256>& palette, bool& ok)
{
    for (int i = 0; i < count; ++i) {
        uint8_t r, g, b;
        if (!reader.Byte(r) || !reader.Byte(g) || !reader.Byte(b)) {
            ok = false;
            return;
        }
        palette[static_cast<size_t>(i)] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    }
}

// Rebuilds the strings as it reads. Codes below `clear` stand for themselves, and each later entry
// is a prefix code plus one last index. For a minimum size of 2, clear is 4, end is 5, the first
// free entry is 6 and codes start 3 bits wide.
void DecodeLzw(Reader& reader, int minimumCodeSize, PixelSink& sink)
{
    const int clear = 1 << minimumCodeSize;
    const int end = clear + 1;
    int next = clear + 2;
    int width = minimumCodeSize + 1;
    int previous = kNoCode;
    uint8_t firstChar = 0;

    std::vector<uint16_t> prefix(kTableSize, 0);
    std::vector<uint8_t> suffix(kTableSize, 0);
    for (int i = 0; i < clear && i < kTableSize; ++i)
        suffix[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    // One slot more than the table, for the root index pushed after the walk has reached its
    // bound.
    std::vector<uint8_t> stack(kTableSize + 1);

    CodeReader codes(reader);
    int code;
    while (!sink.Full() && codes.Next(width, code)) {
        if (code > next || code == end)
            break;
        if (code == clear) {
            width = minimumCodeSize + 1;
            next = clear + 2;
            previous = kNoCode;
            continue;
        }
        // The first code after a clear adds no entry, as there is no earlier string to extend.
        if (previous == kNoCode) {
            firstChar = suffix[static_cast<size_t>(code)];
            sink.Put(firstChar);
            previous = code;
            continue;
        }
        size_t depth = 0;
        int current = code;
        // The code names the entry about to be made: the previous string followed by its own first
        // index. After clear, codes 1 and 6 at minimum size 2 show it: 6 is still free, so 1 is
        // stacked, the walk starts from code 1, and the pixels 1, 1 come out.
        if (code >= next) {
            stack[depth++] = firstChar;
            current = previous;
        }
        // Prefixes always point to smaller codes, so the walk ends; the bound is a second guard.
        while (current >= clear && depth < kTableSize) {
            stack[depth++] = suffix[static_cast<size_t>(current)];
            current = prefix[static_cast<size_t>(current)];
        }
        firstChar = suffix[static_cast<size_t>(current)];
        stack[depth++] = firstChar;
        // The walk found the string last index first, so unwinding the stack puts it in reading
        // order. Put ignores what runs past the last row.
        while (depth > 0)
            sink.Put(stack[--depth]);

        if (next >= kTableSize)
            break;
        prefix[static_cast<size_t>(next)] = static_cast<uint16_t>(previous);
        suffix[static_cast<size_t>(next)] = firstChar;
        ++next;
        // Codes grow one bit when the next entry no longer fits: at width 9, once next is 512,
        // width becomes 10. The second test holds the width at 12 when the table fills.
        if (next % (1 << width) == 0 && next < kTableSize)
            ++width;
        previous = code;
    }
}

} // namespace

ImagePtr DecodeGIFImage(const uint8_t* data, size_t size)
{
    if (!data || size < 6)
        return nullptr;
    // The sixth byte, the version letter, is not compared.
    if (std::memcmp(data, "GIF87", 5) != 0 && std::memcmp(data, "GIF89", 5) != 0)
        return nullptr;
    Reader reader(data, size);
    reader.Skip(6);

    // Logical screen: width and height (not used), flags, background index, aspect.
    uint32_t screenWidth, screenHeight;
    uint8_t flags, background, aspect;
    if (!reader.Short(screenWidth) || !reader.Short(screenHeight) || !reader.Byte(flags) ||
        !reader.Byte(background) || !reader.Byte(aspect))
        return nullptr;
    std::array<uint32_t, 256> globalPalette{};
    bool ok = true;
    // The low three bits give the table size: 0 means 2 colours, 7 means 256.
    if (flags & 0x80)
        ReadColorTable(reader, 1 << ((flags & 7) + 1), globalPalette, ok);
    if (!ok)
        return nullptr;

    int transparent = -1;
    for (;;) {
        uint8_t block;
        if (!reader.Byte(block) || block == ';')
            return nullptr;
        if (block == ',')
            break;
        // Stray bytes between blocks are passed over one at a time.
        if (block != '!')
            continue;
        uint8_t label;
        if (!reader.Byte(label))
            return nullptr;
        if (label == 0xF9) {
            // Graphic control: packed flags, delay, transparent index.
            uint8_t length;
            if (!reader.Byte(length))
                return nullptr;
            if (length >= 4) {
                // Taken before the skip but read only after it succeeds, which proves that the
                // bytes are there.
                const uint8_t* p = reader.Here();
                if (!reader.Skip(length))
                    return nullptr;
                if (p[0] & 1)
                    transparent = p[3];
            } else if (length > 0 && !reader.Skip(length)) {
                return nullptr;
            }
            // A zero length was itself the end of the run; skipping again would swallow the block
            // after it.
            if (length != 0)
                reader.SkipSubBlocks();
        } else {
            // Application (loop count), comment and any other extension: nothing is used.
            reader.SkipSubBlocks();
        }
    }

    // Image descriptor: left, top (not used), width, height, flags.
    uint32_t left, top, width, height;
    uint8_t imageFlags;
    if (!reader.Short(left) || !reader.Short(top) || !reader.Short(width) || !reader.Short(height) ||
        !reader.Byte(imageFlags))
        return nullptr;
    std::array<uint32_t, 256> palette = globalPalette;
    if (imageFlags & 0x80) {
        // A local table replaces the global one entirely, so an index beyond its colours gives 0,
        // not a global colour.
        palette.fill(0);
        ReadColorTable(reader, 1 << ((imageFlags & 7) + 1), palette, ok);
        if (!ok)
            return nullptr;
    }
    const bool interlaced = (imageFlags & 0x40) != 0;
    uint8_t minimumCodeSize;
    // The upper limit keeps the first code width within 12 bits and the first free entry, at most
    // 2050, inside the table.
    if (!reader.Byte(minimumCodeSize) || minimumCodeSize < 1 || minimumCodeSize > 11)
        return nullptr;
    // Each code takes at least minimumCodeSize + 1 bits and gives at most 4096 pixels: an image
    // larger than the bytes left can make is refused before it is allocated.
    const uint64_t codes = uint64_t(reader.Remaining()) * 8 / (minimumCodeSize + 1u);
    ImagePtr image = detail::MakeImage(width, height, detail::PixelsFromData(codes, 4096));
    if (!image)
        return nullptr;
    PixelSink sink(*image, palette, transparent, interlaced);
    DecodeLzw(reader, minimumCodeSize, sink);
    return image;
}

} // namespace ImageLib
