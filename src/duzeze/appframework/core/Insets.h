// Four margins (left, top, right, bottom) of a widget or dialog.
#pragma once

#include <cstdint>

namespace Kit {

class Insets
{
public:
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;

    constexpr Insets() = default;
    constexpr Insets(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : mLeft(left), mTop(top), mRight(right), mBottom(bottom)
    {
    }

    constexpr bool operator==(const Insets&) const = default;
};

} // namespace Kit
