// The entry-point tables of the two music fronts, as the module table lists them.
#pragma once

#include "platform/sys/ModuleTable.h"

#include <vector>

namespace plat {

// "bass.dll": the 48 names of the streaming front (those the program never calls answer 0).
std::vector<ModuleExport> BassLikeExports();
// "fmod.dll": the 30 decorated names of the sample front.
std::vector<ModuleExport> FmodLikeExports();

} // namespace plat
