// A game file that includes the dialogs above it.
#include "tavro/NText.h"
#include "dialogs/DialogManager.h"
