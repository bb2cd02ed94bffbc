// Bilinear frame scaling. Positions are 16.16 fixed point, weights 6 bits (0-64); a destination
// pixel is the horizontal blend of two source pixels on each of two source rows (exact, in 16 bits),
// the two rows blended with a rounded multiply, then rounded to 8 bits. The vector code computes the
// same integers as the plain code.
#include "platform/ddraw/FrameScaler.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLAT_X86 1
#define PLAT_AVX2 __attribute__((target("avx2")))
#endif

namespace plat {

namespace {

// One channel: the two rows' horizontal blends h0 and h1 (0-16320) and the row weight (0-63).
inline int BlendChannel(int h0, int h1, int rowWeight)
{
    // A rounded (a * b) >> 15 with b = weight << 9, as the vector multiply computes it.
    const int v = h0 + (((h1 - h0) * (rowWeight << 9) + 0x4000) >> 15);
    return (v + 32) >> 6;
}

inline uint32_t ScalePixel(const uint32_t* row0, const uint32_t* row1, int first, int second, int weight,
                           int rowWeight)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int h0 = int((row0[first] >> shift) & 0xFF) * (64 - weight) + int((row0[second] >> shift) & 0xFF) * weight;
        const int h1 = int((row1[first] >> shift) & 0xFF) * (64 - weight) + int((row1[second] >> shift) & 0xFF) * weight;
        out |= uint32_t(BlendChannel(h0, h1, rowWeight)) << shift;
    }
    return out;
}

bool HasAvx2()
{
#if defined(PLAT_X86)
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

#if defined(PLAT_X86)
// Four destination pixels: their source pairs gathered as one 64-bit word per row, blended across,
// then down; 16-bit channels.
PLAT_AVX2 inline __m256i BlendFour(const long long* row0, const long long* row1, __m128i index, __m256i weight,
                                   __m256i rowFactor)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2,
                                                6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i h0 =
        _mm256_maddubs_epi16(_mm256_shuffle_epi8(_mm256_i32gather_epi64(row0, index, 4), interleave), weight);
    const __m256i h1 =
        _mm256_maddubs_epi16(_mm256_shuffle_epi8(_mm256_i32gather_epi64(row1, index, 4), interleave), weight);
    const __m256i v = _mm256_add_epi16(h0, _mm256_mulhrs_epi16(_mm256_sub_epi16(h1, h0), rowFactor));
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(32)), 6);
}

// Eight destination pixels a round; returns how many pixels it wrote (a multiple of 8).
PLAT_AVX2 int ScaleRowAvx2(const uint32_t* row0, const uint32_t* row1, uint32_t* out, const int32_t* first,
                           const uint64_t* weights, int count, int rowWeight)
{
    const __m256i rowFactor = _mm256_set1_epi16(int16_t(rowWeight << 9));
    const auto* base0 = reinterpret_cast<const long long*>(row0);
    const auto* base1 = reinterpret_cast<const long long*>(row1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i a = BlendFour(base0, base1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i)), rowFactor);
        const __m256i b = BlendFour(base0, base1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i + 4)),
                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i + 4)), rowFactor);
        // Lanes hold pixels 0-1 and 4-5, then 2-3 and 6-7: put them back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    return i;
}
#endif

} // namespace

std::vector<FrameScaler::Tap> FrameScaler::MakeTaps(int sourceSize, int size)
{
    std::vector<Tap> taps(size_t(std::max(size, 0)));
    for (int i = 0; i < size; ++i) {
        // The destination pixel's centre in source pixels, less half a pixel: 16.16 fixed point.
        const int64_t position = (int64_t(2 * i + 1) * sourceSize * 65536) / (2 * int64_t(size)) - 32768;
        Tap tap{0, 0};
        if (position > 0) {
            tap.first = int32_t(position >> 16);
            tap.weight = int32_t((position & 0xFFFF) >> 10);
        }
        if (tap.first >= sourceSize - 1) tap = Tap{std::max(sourceSize - 1, 0), 0};
        taps[size_t(i)] = tap;
    }
    return taps;
}

void FrameScaler::Prepare(int sourceWidth, int sourceHeight, int width, int height)
{
    mSourceWidth = sourceWidth;
    mSourceHeight = sourceHeight;
    mWidth = width;
    mHeight = height;
    mColumns = MakeTaps(sourceWidth, width);
    mRows = MakeTaps(sourceHeight, height);
    mColumnFirst.resize(mColumns.size());
    mColumnWeights.resize(mColumns.size());
    for (size_t i = 0; i < mColumns.size(); ++i) {
        Tap tap = mColumns[i];
        // The last column reads its pair from the left, so that no read passes the row's end.
        if (tap.first == sourceWidth - 1 && sourceWidth >= 2) tap = Tap{sourceWidth - 2, 64};
        mColumnFirst[i] = tap.first;
        mColumnWeights[i] = 0x0001000100010001ull * uint64_t(uint32_t(64 - tap.weight) | uint32_t(tap.weight) << 8);
    }
}

void FrameScaler::Scale(const uint8_t* source, int sourcePitch, uint8_t* destination, int destinationPitch, int x0,
                        int y0, int x1, int y1)
{
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, mWidth);
    y1 = std::min(y1, mHeight);
    if (x1 <= x0 || y1 <= y0 || mSourceWidth <= 0 || mSourceHeight <= 0) return;
    const bool vector = HasAvx2() && mSourceWidth >= 2;
    for (int y = y0; y < y1; ++y) {
        const Tap row = mRows[size_t(y)];
        const auto* row0 = reinterpret_cast<const uint32_t*>(source + size_t(row.first) * size_t(sourcePitch));
        const auto* row1 = reinterpret_cast<const uint32_t*>(
            source + size_t(std::min(row.first + 1, mSourceHeight - 1)) * size_t(sourcePitch));
        auto* out = reinterpret_cast<uint32_t*>(destination + size_t(y) * size_t(destinationPitch));
        int x = x0;
#if defined(PLAT_X86)
        if (vector)
            x += ScaleRowAvx2(row0, row1, out + x0, mColumnFirst.data() + x0, mColumnWeights.data() + x0, x1 - x0,
                              row.weight);
#else
        (void)vector;
#endif
        for (; x < x1; ++x) {
            const Tap column = mColumns[size_t(x)];
            out[x] = ScalePixel(row0, row1, column.first, std::min(column.first + 1, mSourceWidth - 1), column.weight,
                                row.weight);
        }
    }
}

void FrameScaler::Span(const std::vector<Tap>& taps, int from, int to, int& first, int& last)
{
    // Taps are in order; a destination pixel reads its first source pixel and the next one.
    const auto begin = std::lower_bound(taps.begin(), taps.end(), from - 1,
                                        [](const Tap& tap, int value) { return tap.first < value; });
    const auto end = std::upper_bound(taps.begin(), taps.end(), to - 1,
                                      [](int value, const Tap& tap) { return value < tap.first; });
    first = int(begin - taps.begin());
    last = int(end - taps.begin());
}

void FrameScaler::DestinationOf(int x0, int y0, int x1, int y1, int& dx, int& dy, int& dw, int& dh) const
{
    int left = 0, right = 0, top = 0, bottom = 0;
    Span(mColumns, x0, x1, left, right);
    Span(mRows, y0, y1, top, bottom);
    dx = left;
    dy = top;
    dw = std::max(right - left, 0);
    dh = std::max(bottom - top, 0);
    if (dw == 0 || dh == 0) dw = dh = 0;
}

} // namespace plat
