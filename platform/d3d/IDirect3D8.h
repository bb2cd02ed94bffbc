// The eighth interface version of the 3-D side, as far as the adapter's identity goes.
#pragma once

#include "platform/d3d/D3DTypes.h"

namespace plat {

class IDirect3D8
{
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;

protected:
    virtual ~IDirect3D8() = default;
};

} // namespace plat
