// The clipper of the DirectDraw-like layer: keeps blits onto the primary inside the window.
#pragma once

#include "platform/ddraw/DDrawTypes.h"

namespace plat {

class IDirectDrawClipper
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT SetHWnd(uint32_t flags, Window* window) = 0;

protected:
    virtual ~IDirectDrawClipper() = default;
};

} // namespace plat
