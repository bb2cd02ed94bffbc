// The program-wide glyph-draw pool and font-drawing lock.
#include "duzeze/appframework/FontRenderCommand.h"

namespace Kit {

FontRenderCommand gFontRenderPool[kFontRenderPoolSize];
CriticalSection gFontDrawLock;

} // namespace Kit
