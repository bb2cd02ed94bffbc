// The steps file of quorvale's --steps: one step a line, run in order by the program.
//   screen NAME     wait until the router's current screen NAME has faded in ("level": the level)
//   popup NAME      wait until NAME is the top popup
//   wait N          N updates
//   keys LIST       key chords in the --keys syntax, one every 10 updates
//   click ID        a left click at the centre of control ID of the top dialog
//   click X Y       a left click at a screen position
//   doubleclick X Y a double click at a screen position
// Empty lines and lines starting with '#' are skipped.
#pragma once

#include "platform/win/KeyChord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

struct RunStep
{
    enum class Kind
    {
        Screen,
        Popup,
        Wait,
        Keys,
        ClickControl,
        ClickAt,
        DoubleClickAt
    };
    Kind kind = Kind::Wait;
    std::string name;                   // screen, popup or control id
    int32_t count = 0;                  // updates to wait
    int32_t x = 0;                      // screen position
    int32_t y = 0;
    std::vector<plat::KeyChord> chords; // keys
    std::string text;                   // the line as written
};

// The largest steps file read, in bytes.
constexpr int64_t kStepsFileLimit = 1 << 20;

// Reads the steps; false with "FILE:LINE: FAULT" in error at the first line that is not a step (a
// line holding a control character other than a tab, and a CR before its line feed, among them).
// A fault quotes at most plat::kExcerptLength characters of the line.
bool ReadRunSteps(const std::string& content, const std::string& fileName, std::vector<RunStep>& steps,
                  std::string& error);
// Reads the steps of a file: a regular file (after links) of at most kStepsFileLimit bytes, opened
// so that it never waits (a FIFO is refused, not read). False with "FILE:0: FAULT" when the file
// cannot be read, is no regular file, is too large or holds no steps, or as ReadRunSteps.
bool ReadRunStepsFile(const std::string& fileName, std::vector<RunStep>& steps, std::string& error);

} // namespace Kit
