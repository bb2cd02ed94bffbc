// The process's audio output: the process mixer with the backend the table chooses, opened by its
// first user and closed by its last.
#pragma once

#include <string>

namespace plat {

class AudioMixer;

// Opens the output on first use (QUORVALE_AUDIO_FILE → file, headless → null, else SDL2) and
// returns the process mixer; null when the chosen backend cannot be opened.
AudioMixer* AcquireAudioOutput();
// Drops one use; the last one closes the backend (a file backend writes what is due first).
void ReleaseAudioOutput();
// The name of the open backend ("file", "null", "sdl2"), or null while closed.
const char* CurrentAudioBackend();
// Why the last attempt to open the output failed ("the sdl2 output could not be opened: <the
// system's reason>"); empty after a successful open.
std::string LastAudioOutputError();

} // namespace plat
