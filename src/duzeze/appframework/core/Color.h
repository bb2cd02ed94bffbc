// A colour as four integer channels (red, green, blue, alpha; 255 alpha is opaque).
#pragma once

#include <cstdint>

namespace Kit {

class Color
{
public:
    int32_t mRed;
    int32_t mGreen;
    int32_t mBlue;
    int32_t mAlpha;

    // Opaque black.
    constexpr Color() : mRed(0), mGreen(0), mBlue(0), mAlpha(255) {}
    // From 0xAARRGGBB; an alpha byte of 0 is taken as opaque.
    constexpr explicit Color(int32_t packed)
        : mRed((packed >> 16) & 0xFF), mGreen((packed >> 8) & 0xFF), mBlue(packed & 0xFF),
          mAlpha(((uint32_t(packed) >> 24) & 0xFF) == 0 ? 255 : int32_t((uint32_t(packed) >> 24) & 0xFF))
    {
    }
    // From 0x??RRGGBB (top byte ignored) and an alpha taken as it is, 0 included.
    constexpr Color(int32_t packed, int32_t alpha)
        : mRed((packed >> 16) & 0xFF), mGreen((packed >> 8) & 0xFF), mBlue(packed & 0xFF), mAlpha(alpha)
    {
    }
    constexpr Color(int32_t red, int32_t green, int32_t blue)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(255)
    {
    }
    constexpr Color(int32_t red, int32_t green, int32_t blue, int32_t alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha)
    {
    }
    // Red, green and blue from the first three entries; opaque.
    constexpr explicit Color(const int32_t* rgb) : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]), mAlpha(255) {}

    // Transparent black: all four channels 0.
    static constexpr Color Zero() { return Color(0, 0, 0, 0); }

    constexpr int32_t GetRed() const { return mRed; }
    constexpr int32_t GetGreen() const { return mGreen; }
    constexpr int32_t GetBlue() const { return mBlue; }
    constexpr int32_t GetAlpha() const { return mAlpha; }

    // 0xAARRGGBB, without masking the channels.
    constexpr uint32_t ToInt() const
    {
        return (uint32_t(mAlpha) << 24) | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | uint32_t(mBlue);
    }

    // True for exactly (255, 255, 255, 255), the colour that leaves an image unchanged.
    constexpr bool IsWhite() const { return mRed == 255 && mGreen == 255 && mBlue == 255 && mAlpha == 255; }

    static const Color Black;
    static const Color White;
};

inline constexpr Color Color::Black{0, 0, 0, 255};
inline constexpr Color Color::White{255, 255, 255, 255};

constexpr bool operator==(const Color& a, const Color& b)
{
    return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue && a.mAlpha == b.mAlpha;
}
constexpr bool operator!=(const Color& a, const Color& b)
{
    return !(a == b);
}

} // namespace Kit
