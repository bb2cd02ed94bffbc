// The base of the twelve managers of a level: an event listener that keeps the board; its event
// handler, update and draw do nothing.
#pragma once

#include "tavro/EventListener.h"

#include <cstdint>

namespace Kit {

class Graphics;
class LevelBoard;

class BaseManager : public EventListener
{
public:
    BaseManager() = default;
    ~BaseManager() override = default;
    BaseManager(const BaseManager&) = delete;
    BaseManager& operator=(const BaseManager&) = delete;

    // Every delivered event while registered; empty here.
    void OnEvent(Event* /*event*/) override {}
    // Stores the board (not owned).
    virtual void Init(LevelBoard* owner) { board = owner; }
    virtual void Draw(Graphics& /*g*/) {}
    // Elapsed milliseconds since the previous board update, never more than 200.
    virtual void Update(int32_t /*elapsedMs*/) {}

    LevelBoard* board = nullptr;
};

} // namespace Kit
