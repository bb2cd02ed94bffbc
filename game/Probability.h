// A weighted list of values: one weighted choice by a random whole number in [0, total].
#pragma once

#include "duzeze/appframework/core/Random.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

template <class T>
class Probability
{
public:
    Probability() = default;
    virtual ~Probability() = default;
    Probability(const Probability&) = default;
    Probability& operator=(const Probability&) = default;

    // Replaces both lists by copies; the default result becomes T() and the total the weights' sum.
    void Set(const std::vector<T>& newValues, const std::vector<int32_t>& newWeights)
    {
        Setup(newValues, newWeights, T());
    }

    // Stores the default result, replaces both lists by copies and sums the weights (the sum stops
    // at the integer maximum rather than wrapping).
    void Setup(const std::vector<T>& newValues, const std::vector<int32_t>& newWeights, const T& fallback)
    {
        values = newValues;
        weights = newWeights;
        defaultResult = fallback;
        int64_t sum = 0;
        for (int32_t w : weights)
            sum += w;
        if (sum > INT32_MAX) sum = INT32_MAX;
        if (sum < INT32_MIN) sum = INT32_MIN;
        total = int32_t(sum);
    }

    // r = random (0, total), both ends included; the first entry whose running sum of weights is at
    // least r. So the first entry also wins r = 0, even with weight 0. An empty list, or a total
    // below 0 (negative weights), gives the default result.
    template <class RandomFn>
    T PickWith(RandomFn&& random) const
    {
        if (total < 0) return defaultResult;
        const int32_t r = random(0, total);
        int64_t sum = 0;
        const size_t n = values.size() < weights.size() ? values.size() : weights.size();
        for (size_t i = 0; i < n; ++i) {
            sum += weights[i];
            if (sum >= r) return values[i];
        }
        return defaultResult;
    }
    T Pick() const { return PickWith(::RandomInt); }
    // The generators' name for the same weighted choice.
    T Choose() const { return Pick(); }

    bool Empty() const { return values.empty(); }

    std::vector<T> values;
    std::vector<int32_t> weights;
    int32_t total = 0;
    T defaultResult = T();
};

// Cuts the text at every comma; the pieces that are not empty, unchanged, replace the list.
inline void SplitList(const std::string& text, std::vector<std::string>& list)
{
    list.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) list.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// Reads a decimal number at the start of the text and after every comma (leading blanks skipped,
// an optional sign, 0 when there is no number; values beyond the 32-bit range stop at its ends).
// An empty text leaves the list as it is.
inline void SplitIntList(const std::string& text, std::vector<int32_t>& list)
{
    if (text.empty()) return;
    list.clear();
    size_t pos = 0;
    for (;;) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' ||
                                     text[pos] == '\r' || text[pos] == '\v' || text[pos] == '\f'))
            ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negative = text[pos] == '-';
            ++pos;
        }
        int64_t value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            if (value <= int64_t(INT32_MAX) + 1) value = value * 10 + (text[pos] - '0');
            ++pos;
        }
        if (negative) value = -value;
        if (value > INT32_MAX) value = INT32_MAX;
        if (value < INT32_MIN) value = INT32_MIN;
        list.push_back(int32_t(value));
        const size_t comma = text.find(',', pos);
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
}

} // namespace Kit
