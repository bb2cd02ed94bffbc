// Whether the program runs without a display or audio device (QUORVALE_HEADLESS=1 or --headless).
#pragma once

namespace plat {

// True when QUORVALE_HEADLESS is set to a non-empty value other than "0", or after SetHeadless(true).
bool IsHeadless();
// Forces the choice (the command line's --headless does this before anything opens).
void SetHeadless(bool headless);
// The display size the headless backends pretend to have, from QUORVALE_DISPLAY_SIZE ("1280x1024"):
// false (and the sizes untouched) when it is not set or not two positive numbers up to 16384.
bool HeadlessDisplaySize(int& width, int& height);

} // namespace plat
