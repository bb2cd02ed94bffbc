// A song's score: tempo, bars of chords, a melody and the parts that play them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace musicgen {

// One note of the melody: a MIDI pitch (-1 rest) and its length in beats.
struct Note
{
    int pitch = -1;
    double beats = 1.0;
};

// One chord of a bar: its root (pitch class 0-11), minor flag and added seventh.
struct Chord
{
    int root = 0;
    bool minor = false;
    bool seventh = false;
};

// A part: an instrument playing one role ("pad", "bass", "arp", "melody", "bell", "drums") over a
// range of bars.
struct Part
{
    std::string role;
    std::map<std::string, std::string> params;

    double Get(const std::string& key, double fallback) const;
    std::string GetText(const std::string& key, const std::string& fallback) const;
};

struct Score
{
    std::string name;
    double tempo = 100.0; // beats per minute
    int beatsPerBar = 4;
    unsigned seed = 1;
    std::vector<Chord> bars;
    std::vector<Note> melody;
    std::vector<Part> parts;
};

// Reads a score file; throws std::runtime_error with the line on a mistake.
//   tempo 72 | beats 4 | seed 11
//   chords C Am F G7 ...            (one chord per bar; several lines add up)
//   melody E5:2 G5 r:0.5 C#5:1.5 |  (pitch with octave, or r; ':' beats, default 1; '|' is ignored)
//   part <role> key=value ...       (from/to bars, gain, pan, octave, pattern, ...)
Score ReadScore(const std::string& path);

// "C#5" → 73 (C4 is 60); -1 for "r". Throws on anything else.
int ParsePitch(const std::string& text);
Chord ParseChord(const std::string& text);

} // namespace musicgen
