// The options every program on the framework takes beside its own (kitdemo, the game, the
// level demo): the headless switch and the scripted keys.
#pragma once

#include "platform/win/KeyChord.h"

#include <string>
#include <vector>

namespace Kit {

struct ProgramOptions
{
    // "--keys LIST": chords sent to the main window, one every 10 updates from update 10.
    std::vector<plat::KeyChord> keys;
};

// The options of this run (empty until TakePlatformOptions has read the command line).
ProgramOptions& GetProgramOptions();

// Takes one shared option at args[index] (with its value after it); false when args[index] is
// not one of them. A malformed value sets error (and still returns true).
bool TakeProgramOption(const std::vector<std::string>& args, size_t& index, ProgramOptions& options,
                       std::string& error);

} // namespace Kit
