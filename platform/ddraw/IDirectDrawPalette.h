// A 256-entry palette of the DirectDraw-like layer.
#pragma once

#include "platform/ddraw/DDrawTypes.h"

namespace plat {

class IDirectDrawPalette
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetEntries(uint32_t flags, uint32_t base, uint32_t count, DDPaletteEntry* entries) = 0;

protected:
    virtual ~IDirectDrawPalette() = default;
};

} // namespace plat
