// The process's audio output: the process mixer with the backend the table chooses, opened by its
// first user and closed by its last.
#pragma once

namespace plat {

class AudioMixer;

// Opens the output on first use (QUORVALE_AUDIO_FILE → file, headless → null, else SDL2) and
// returns the process mixer; null when the chosen backend cannot be opened.
AudioMixer* AcquireAudioOutput();
// Drops one use; the last one closes the backend (a file backend writes what is due first).
void ReleaseAudioOutput();
// The name of the open backend ("file", "null", "sdl2"), or null while closed.
const char* CurrentAudioBackend();

} // namespace plat
