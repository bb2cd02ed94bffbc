// The options every program on the framework takes beside its own (kitdemo, the game, the
// level demo): the headless switch, the scripted keys and the frame dump.
#pragma once

#include "platform/win/KeyChord.h"

#include <string>
#include <vector>

namespace Kit {

struct ProgramOptions
{
    // "--keys LIST": chords sent to the main window, one every 10 updates from update 10.
    std::vector<plat::KeyChord> keys;
    // "--dump-frames FOLDER": every frame presented is written there as "frame-NNNNNN.png"
    // (numbered from 0; the folder is made when missing).
    std::string dumpFramesFolder;
};

// The options of this run (empty until TakePlatformOptions has read the command line).
ProgramOptions& GetProgramOptions();

// Takes one shared option at args[index] (with its value after it); false when args[index] is
// not one of them. A malformed value sets error (and still returns true).
bool TakeProgramOption(const std::vector<std::string>& args, size_t& index, ProgramOptions& options,
                       std::string& error);

} // namespace Kit
