// Something that moves and draws until it ends: particle effects and particles in effect pools.
#pragma once

namespace Kit {

class Graphics;

class IMoveItem
{
public:
    virtual ~IMoveItem() = default;
    virtual void Draw(Graphics* g) = 0;
    virtual void Update(int elapsedMs) = 0;
    // False once the item has ended.
    virtual bool IsActive() = 0;
    virtual void Start() = 0;
};

} // namespace Kit
