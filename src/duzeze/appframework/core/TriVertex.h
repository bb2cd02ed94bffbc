// One corner of a textured triangle: position, texture coordinates in 0..1 and an optional colour.
#pragma once

#include <cstdint>

namespace Kit {

class TriVertex
{
public:
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    // 0xAARRGGBB; 0 means the vertex has no colour of its own.
    uint32_t color = 0;

    constexpr TriVertex() = default;
    constexpr TriVertex(float px, float py, float pu, float pv) : x(px), y(py), u(pu), v(pv), color(0) {}
    constexpr TriVertex(float px, float py, float pu, float pv, uint32_t c)
        : x(px), y(py), u(pu), v(pv), color(c)
    {
    }
};

} // namespace Kit
