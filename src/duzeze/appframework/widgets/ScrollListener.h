// What a scroll control tells the control it scrolls.
#pragma once

namespace Kit {

class ScrollListener
{
public:
    virtual ~ScrollListener() = default;

    virtual void OnScrollPositionChanged(void* source, double position)
    {
        (void)source;
        (void)position;
    }
};

} // namespace Kit
