// Entry points of the DirectDraw-like layer (also found by name in the built-in "ddraw.dll"
// module) and the layer's own additions for presenting.
#pragma once

#include "platform/ddraw/DDrawTypes.h"
#include "platform/ddraw/IDirectDraw.h"
#include "platform/ddraw/IDirectDraw7.h"
#include "platform/ddraw/IDirectDrawClipper.h"
#include "platform/ddraw/IDirectDrawPalette.h"
#include "platform/ddraw/IDirectDrawSurface.h"
#include "platform/ddraw/IDirectDrawSurface7.h"

namespace plat {

class Presenter;

// A new device; iid must be IID_IDirectDraw7. Only the default device (null guid) exists.
HRESULT DirectDrawCreateEx(const DDGuid* guid, void** object, InterfaceId iid, void* outer);
// A new device seen through its first interface version.
HRESULT DirectDrawCreate(const DDGuid* guid, IDirectDraw** object, void* outer);

using DirectDrawCreateExProc = HRESULT (*)(const DDGuid*, void**, InterfaceId, void*);
using DirectDrawCreateProc = HRESULT (*)(const DDGuid*, IDirectDraw**, void*);

// Shows what was drawn onto the primary from another thread since its last present. Presenting
// happens on the thread that made the primary only; from other threads a blit onto the primary
// changes memory and leaves the present to this call. DD_OK when nothing waited.
HRESULT PresentPendingArea(IDirectDrawSurface* primary);
// While held, what is drawn onto the primary is not presented, not even from its own thread: the
// changes wait for PresentPendingArea (a frame is made ready at once and shown at the blank).
void HoldPresents(IDirectDrawSurface* primary, bool hold);
// Copies `area` (all of it when null) of `source` onto the same place of `target`, a surface of the
// same size and format, writing and presenting only the parts that differ from what `target` holds;
// a primary presents (possibly nothing) at once. Surfaces it cannot compare are blitted as Blt does.
HRESULT BltChangedArea(IDirectDrawSurface* target, IDirectDrawSurface* source, const DDRect* area);
// The same for the parts of `source` that may have changed since the last such copy (every other
// pixel of the two is known to be equal), in one present; false (nothing done) where the surfaces
// cannot be compared, for BltChangedArea to do instead.
bool BltChangedAreas(IDirectDrawSurface* target, IDirectDrawSurface* source, const DDRect* areas, int count,
                     HRESULT& result);
// The presenter of a primary surface (null for other surfaces).
Presenter* GetSurfacePresenter(IDirectDrawSurface* primary);

// A video-memory size to report, total and free, in bytes.
struct VideoMemorySize
{
    uint32_t total = 0;
    uint32_t free = 0;
};
// Makes every device's GetAvailableVidMem report `size` (tests set odd cards); null gives back the
// device's own account (its desktop's video memory less what video-memory surfaces take).
void SetVideoMemoryOverride(const VideoMemorySize* size);

} // namespace plat
