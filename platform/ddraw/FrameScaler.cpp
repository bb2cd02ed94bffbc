// Bilinear frame scaling. Positions are 16.16 fixed point, weights 6 bits (0-64); a destination
// pixel is the horizontal blend of two source pixels on each of two source rows (exact, in 16 bits;
// each source row blended once for the destination rows that read it), the two rows blended with a
// rounded multiply, then rounded to 8 bits. The vector code computes the same integers as the plain
// code.
#include "platform/ddraw/FrameScaler.h"

#include "platform/sys/SystemInfo.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PLAT_X86 1
#define PLAT_AVX2 __attribute__((target("avx2")))
#endif

namespace plat {

namespace {

// One destination pixel's row blend: four 16-bit channels (0-16320) of each of the two source rows'
// horizontal blends and the row weight (0-63); the 8-bit channels packed.
inline uint32_t BlendRowsPixel(const uint16_t* h0, const uint16_t* h1, int rowWeight)
{
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) {
        // A rounded (a * b) >> 15 with b = weight << 9, as the vector multiply computes it.
        const int v = h0[c] + (((h1[c] - h0[c]) * (rowWeight << 9) + 0x4000) >> 15);
        out |= uint32_t((v + 32) >> 6) << (8 * c);
    }
    return out;
}

#if defined(PLAT_X86)
// Horizontal blends of a row's destination pixels. Where a column's group of eight reads only the
// eight source pixels from its first one (the frame enlarged), they are loaded once and each
// pixel's pair moved into place; elsewhere each pixel's pair is gathered as one 64-bit word, four
// pixels a round. Returns how many pixels it did (a multiple of 4).
PLAT_AVX2 int BlendAcrossAvx2(const uint32_t* row, uint16_t* out, const int32_t* first, const uint64_t* weights,
                              const uint64_t* places, const uint8_t* inReach, int count)
{
    const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2,
                                                6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
    const __m256i one = _mm256_set1_epi32(1);
    const auto* base = reinterpret_cast<const long long*>(row);
    int i = 0;
    for (;;) {
        if (i + 8 <= count && inReach[i]) {
            // The left pixels of the pairs of pixels 0, 1, 4, 5, 2, 3, 6, 7, and the right ones: byte
            // by byte interleaved, the lower halves of the two lanes hold pixels 0-3, the upper 4-7.
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first[i]));
            const __m256i left =
                _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(places + i)));
            const __m256i a = _mm256_permutevar8x32_epi32(pixels, left);
            const __m256i b = _mm256_permutevar8x32_epi32(pixels, _mm256_add_epi32(left, one));
            const __m256i low = _mm256_maddubs_epi16(
                _mm256_unpacklo_epi8(a, b), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i)));
            const __m256i high = _mm256_maddubs_epi16(
                _mm256_unpackhi_epi8(a, b), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i + 4)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), low);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i + 16), high);
            i += 8;
            continue;
        }
        if (i + 4 > count)
            break;
        const __m256i pairs =
            _mm256_i32gather_epi64(base, _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + i)), 4);
        const __m256i blended = _mm256_maddubs_epi16(_mm256_shuffle_epi8(pairs, interleave),
                                                     _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * i), blended);
        i += 4;
    }
    return i;
}

// The row blend of four destination pixels (16-bit channels, rounded down to 8 bits' range).
PLAT_AVX2 inline __m256i BlendDownFour(const uint16_t* h0, const uint16_t* h1, __m256i factor)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h0));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(h1));
    const __m256i v = _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), factor));
    return _mm256_srli_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(32)), 6);
}

// Row blends of eight destination pixels a round; returns how many pixels it wrote (a multiple of 8).
PLAT_AVX2 int BlendDownAvx2(const uint16_t* h0, const uint16_t* h1, uint32_t* out, int count, int rowWeight)
{
    const __m256i factor = _mm256_set1_epi16(int16_t(rowWeight << 9));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i first = BlendDownFour(h0 + 4 * i, h1 + 4 * i, factor);
        const __m256i second = BlendDownFour(h0 + 4 * i + 16, h1 + 4 * i + 16, factor);
        // Lanes hold pixels 0-1 and 4-5, then 2-3 and 6-7: put them back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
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
    // The groups of eight columns whose pairs lie within the eight source pixels from the group's
    // first: each column's place among them, in the order the vector code unpacks them.
    mColumnPlaces.assign(mColumns.size(), 0);
    mColumnsInReach.assign(mColumns.size(), 0);
    static constexpr int kOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (size_t i = 0; i + 8 <= mColumns.size(); ++i) {
        const int32_t start = mColumnFirst[i];
        if (start + 8 > sourceWidth || mColumnFirst[i + 7] + 1 - start > 7)
            continue;
        uint64_t places = 0;
        for (int k = 0; k < 8; ++k)
            places |= uint64_t(mColumnFirst[i + size_t(kOrder[k])] - start) << (8 * k);
        mColumnPlaces[i] = places;
        mColumnsInReach[i] = 1;
    }
}

void FrameScaler::BlendAcross(const uint32_t* row, uint16_t* out, int x0, int x1) const
{
    int i = 0;
#if defined(PLAT_X86)
    if (ProcessorHasAvx2() && mSourceWidth >= 2)
        i = BlendAcrossAvx2(row, out, mColumnFirst.data() + x0, mColumnWeights.data() + x0,
                            mColumnPlaces.data() + x0, mColumnsInReach.data() + x0, x1 - x0);
#endif
    for (; i < x1 - x0; ++i) {
        const Tap tap = mColumns[size_t(x0 + i)];
        const uint32_t a = row[tap.first], b = row[std::min(tap.first + 1, mSourceWidth - 1)];
        for (int c = 0; c < 4; ++c)
            out[4 * i + c] = uint16_t(int((a >> (8 * c)) & 0xFF) * (64 - tap.weight) + int((b >> (8 * c)) & 0xFF) * tap.weight);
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
    const int count = x1 - x0;
    // Two source rows blended across, kept while the next destination rows read them.
    for (std::vector<uint16_t>& line : mAcross)
        line.resize(size_t(count) * 4);
    int held[2] = {-1, -1};
    auto across = [&](int sourceRow, int keep) -> const uint16_t* {
        for (int slot = 0; slot < 2; ++slot)
            if (held[slot] == sourceRow) return mAcross[slot].data();
        const int slot = held[0] == keep ? 1 : 0;
        BlendAcross(reinterpret_cast<const uint32_t*>(source + size_t(sourceRow) * size_t(sourcePitch)),
                    mAcross[slot].data(), x0, x1);
        held[slot] = sourceRow;
        return mAcross[slot].data();
    };
    for (int y = y0; y < y1; ++y) {
        const Tap row = mRows[size_t(y)];
        // A row weight of 0 reads the upper row only.
        const int lower = row.weight ? std::min(row.first + 1, mSourceHeight - 1) : row.first;
        const uint16_t* h0 = across(row.first, lower);
        const uint16_t* h1 = across(lower, row.first);
        auto* out = reinterpret_cast<uint32_t*>(destination + size_t(y) * size_t(destinationPitch)) + x0;
        int i = 0;
#if defined(PLAT_X86)
        if (ProcessorHasAvx2()) i = BlendDownAvx2(h0, h1, out, count, row.weight);
#endif
        for (; i < count; ++i)
            out[i] = BlendRowsPixel(h0 + 4 * i, h1 + 4 * i, row.weight);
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
