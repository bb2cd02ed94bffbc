// A weighted list of values: one weighted choice by a random whole number in [0, total].
#pragma once

#include "duzeze/appframework/core/Random.h"

#include <cstddef>
#include <cstdint>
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
        values = newValues;
        weights = newWeights;
        defaultResult = T();
        total = 0;
        for (int32_t w : weights)
            total += w;
    }

    // r = random (0, total), both ends included; the first entry whose running sum of weights is at
    // least r. So the first entry also wins r = 0, even with weight 0. An empty list gives the
    // default result.
    template <class RandomFn>
    T PickWith(RandomFn&& random) const
    {
        const int32_t r = random(0, total);
        int32_t sum = 0;
        const size_t n = values.size() < weights.size() ? values.size() : weights.size();
        for (size_t i = 0; i < n; ++i) {
            sum += weights[i];
            if (sum >= r) return values[i];
        }
        return defaultResult;
    }
    T Pick() const { return PickWith(::RandomInt); }

    bool Empty() const { return values.empty(); }

    std::vector<T> values;
    std::vector<int32_t> weights;
    int32_t total = 0;
    T defaultResult = T();
};

} // namespace Kit
