// A drawing file that reaches up into the widgets.
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/graphics/Canvas.h"
#include "duzeze/appframework/widgets/Widget.h"
