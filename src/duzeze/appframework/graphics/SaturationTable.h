// A channel's saturating-add table: entry i is the smaller of i and the channel's largest value.
#pragma once

#include <cstdint>
#include <vector>

namespace Kit {

class SaturationTable
{
public:
    // 2n + 1 entries for n = 2^bits - 1.
    explicit SaturationTable(int32_t bits)
    {
        const int32_t top = bits > 0 && bits < 31 ? (1 << bits) - 1 : 0;
        mEntries.resize(size_t(2 * top + 1));
        for (int32_t i = 0; i <= 2 * top; ++i)
            mEntries[size_t(i)] = i < top ? i : top;
    }
    int32_t operator[](size_t i) const { return mEntries[i]; }
    size_t Size() const { return mEntries.size(); }
    int32_t Top() const { return mEntries.empty() ? 0 : mEntries.back(); }

private:
    std::vector<int32_t> mEntries;
};

} // namespace Kit
