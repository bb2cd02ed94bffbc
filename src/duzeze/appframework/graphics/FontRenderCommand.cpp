// The program-wide glyph-draw pool and font-drawing lock.
#include "duzeze/appframework/graphics/FontRenderCommand.h"

namespace Kit {

FontRenderCommand gFontRenderPool[kFontRenderPoolSize];
CriticalSection gFontDrawLock;

} // namespace Kit
