// How a popup reports the player's choice to whoever opened it (declared with the game, whose
// blast field receives such answers too).
#pragma once

#include "game/IDialogResult.h"
