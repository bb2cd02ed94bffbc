#include "duzeze/appframework/files/ImageLib.h"

#include "duzeze/appframework/files/ImageLibDetail.h"
#include "duzeze/appframework/files/PakFile.h"

#include <cctype>

namespace ImageLib {

Image::Image(int32_t width, int32_t height)
    : mWidth(width), mHeight(height), mBits(static_cast<size_t>(width) * static_cast<size_t>(height), 0u)
{}

namespace detail {

bool ReadFileBytes(const std::string& fileName, std::vector<uint8_t>& out)
{
    PakFileHandle* file = PakOpen(fileName, "rb");
    if (!file)
        return false;
    out.clear();
    uint8_t block[16384];
    size_t n;
    while ((n = PakRead(block, 1, sizeof block, file)) > 0)
        out.insert(out.end(), block, block + n);
    PakClose(file);
    return true;
}

ImagePtr MakeImage(uint64_t width, uint64_t height, uint64_t maxPixelsFromData)
{
    if (width == 0 || height == 0 || width > static_cast<uint64_t>(kMaxDimension) ||
        height > static_cast<uint64_t>(kMaxDimension) || width * height > kMaxPixels ||
        width * height > maxPixelsFromData)
        return nullptr;
    return std::make_unique<Image>(static_cast<int32_t>(width), static_cast<int32_t>(height));
}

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

ImagePtr FindImage(const std::string& name)
{
    const NameParts parts = SplitName(name);
    const std::string& ext = parts.extension;
    ImagePtr image;
    if (ext.empty() || SameNoCase(ext, ".png"))
        image = ReadPNGImage(parts.base + ".png");
    if (!image && (ext.empty() || SameNoCase(ext, ".jpg")))
        image = ReadJPEGImage(parts.base + ".jpg");
    if (!image && (ext.empty() || SameNoCase(ext, ".tga")))
        image = ReadTGAImage(parts.base + ".tga");
    if (!image && (ext.empty() || SameNoCase(ext, ".gif")))
        image = ReadGIFImage(parts.base + ".gif");
    return image;
}

} // namespace

ImagePtr GetImage(const std::string& fileName, bool lookForAlphaImage, const std::string& alphaFileName,
                  uint32_t alphaComposeColor)
{
    ImagePtr image = FindImage(fileName);

    ImagePtr alpha;
    if (!alphaFileName.empty()) {
        alpha = GetImage(SplitName(alphaFileName).base, false, std::string(), alphaComposeColor);
    } else if (lookForAlphaImage) {
        const NameParts parts = SplitName(fileName);
        alpha = GetImage(parts.directory + "_" + fileName.substr(parts.directory.size()), false, std::string(),
                         alphaComposeColor);
        if (!alpha)
            alpha = GetImage(fileName + "_", false, std::string(), alphaComposeColor);
    }

    if (alpha) {
        if (image) {
            if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
                for (size_t i = 0; i < image->mBits.size(); ++i)
                    image->mBits[i] = (image->mBits[i] & 0x00FFFFFF) | (alpha->mBits[i] << 24);
            }
        } else {
            for (auto& p : alpha->mBits)
                p = (p << 24) | (alphaComposeColor & 0x00FFFFFF);
            image = std::move(alpha);
        }
    }
    return image;
}

ImagePtr ReadPNGImage(const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    return detail::ReadFileBytes(fileName, bytes) ? DecodePNGImage(bytes.data(), bytes.size()) : nullptr;
}

ImagePtr ReadJPEGImage(const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    return detail::ReadFileBytes(fileName, bytes) ? DecodeJPEGImage(bytes.data(), bytes.size()) : nullptr;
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

ImagePtr DecodeTGAImage(const uint8_t* data, size_t size)
{
    constexpr size_t kHeaderSize = 18;
    if (!data || size < kHeaderSize)
        return nullptr;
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
