// A widget file that includes downwards only.
#include "duzeze/appframework/graphics/Canvas.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "platform/sys/Files.h"
