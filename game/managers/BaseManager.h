// The base of the twelve managers of a level: it keeps the board; update and draw do nothing.
#pragma once

#include <cstdint>

namespace Kit {

class Graphics;
class LevelBoard;

class BaseManager
{
public:
    BaseManager() = default;
    virtual ~BaseManager() = default;
    BaseManager(const BaseManager&) = delete;
    BaseManager& operator=(const BaseManager&) = delete;

    // Stores the board (not owned).
    virtual void Init(LevelBoard* owner) { board = owner; }
    virtual void Update(int32_t /*elapsedMs*/) {}
    virtual void Draw(Graphics& /*g*/) {}

    LevelBoard* board = nullptr;
};

} // namespace Kit
