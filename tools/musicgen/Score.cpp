// Parsing the score files.
#include "Score.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace musicgen {
namespace {

// Turns a score file's text into a Score, one line at a time: the first word of a line picks what
// the rest means, and the small parsers for numbers, pitches and chords handle the words. They
// report mistakes by throwing plain messages, and ReadScore catches these and puts the path and
// line number in front. Part settings stay as text and become numbers only when Part::Get is asked
// for them.
int PitchClass(char letter)
{
    switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: throw std::runtime_error(std::string("bad note letter ") + letter);
    }
}

// The whole text must be a number: strtod leaves `end` at the first character it could not use, so
// "72x" throws. Empty text needs its own test, because there `end` already points at the
// terminator and the result would pass as 0.
double Number(const std::string& text)
{
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end)
        throw std::runtime_error("bad number " + text);
    return v;
}

} // namespace

// The value is parsed on each lookup, so a malformed number throws when the setting is asked for,
// outside ReadScore's handler and thus without a line number. The fallback covers only a missing
// key, not a bad value.
double Part::Get(const std::string& key, double fallback) const
{
    auto it = params.find(key);
    return it == params.end() ? fallback : Number(it->second);
}

std::string Part::GetText(const std::string& key, const std::string& fallback) const
{
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
}

int ParsePitch(const std::string& text)
{
    if (text == "r")
        return -1;
    // A letter and an octave are the least a note can have, and this also makes reading text[1]
    // below valid.
    if (text.size() < 2)
        throw std::runtime_error("bad pitch " + text);
    int pc = PitchClass(text[0]);
    size_t at = 1;
    if (text[at] == '#') {
        ++pc;
        ++at;
    } else if (text[at] == 'b') {
        --pc;
        ++at;
    }
    if (at >= text.size())
        throw std::runtime_error("bad pitch " + text);
    const int octave = int(Number(text.substr(at)));
    // The pitch class is not wrapped here, so accidentals cross the octave properly: "Cb4" gives
    // 12 * 5 - 1 = 59, the same as "B3", and "Bb3" gives 12 * 4 + 10 = 58.
    return 12 * (octave + 1) + pc;
}

Chord ParseChord(const std::string& text)
{
    if (text.empty())
        throw std::runtime_error("empty chord");
    Chord c;
    c.root = PitchClass(text[0]);
    size_t at = 1;
    if (at < text.size() && text[at] == '#') {
        c.root += 1;
        ++at;
    } else if (at < text.size() && text[at] == 'b') {
        // A flat adds 11 instead of taking 1 away, so the root is never negative when the
        // remainder is taken: "Cb" gives 11, and "B#" goes from 12 to 0.
        c.root += 11;
        ++at;
    }
    c.root %= 12;
    if (at < text.size() && text[at] == 'm') {
        c.minor = true;
        ++at;
    }
    if (at < text.size() && text[at] == '7') {
        c.seventh = true;
        ++at;
    }
    // The suffixes are read in a fixed order, accidental, 'm', then '7', and anything left over is
    // an error. "F#m7" passes, while "Cmaj7" loses its 'm' and then fails on "aj7".
    if (at != text.size())
        throw std::runtime_error("bad chord " + text);
    return c;
}

Score ReadScore(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    Score score;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A comment starts with '#' at the start of a word ("F#5" is a note).
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                line.erase(i);
                break;
            }
        std::istringstream words(line);
        std::string head;
        // Lines that are blank, or were nothing but a comment, end here but have still been
        // counted, so reported line numbers match the file.
        if (!(words >> head))
            continue;
        try {
            std::string w;
            if (head == "name") {
                words >> score.name;
            } else if (head == "tempo") {
                words >> w;
                // With no value after the word, `w` stays empty and Number throws, so the default
                // is not kept silently.
                score.tempo = Number(w);
            } else if (head == "beats") {
                words >> w;
                score.beatsPerBar = int(Number(w));
            } else if (head == "seed") {
                words >> w;
                score.seed = unsigned(Number(w));
            } else if (head == "chords") {
                while (words >> w)
                    if (w != "|")
                        score.bars.push_back(ParseChord(w));
            } else if (head == "melody") {
                while (words >> w) {
                    if (w == "|")
                        continue;
                    Note n;
                    const size_t colon = w.find(':');
                    // Without a colon, find gives npos and substr takes the whole word, so "G5"
                    // keeps the default of one beat, while "r:0.5" becomes a rest of half a beat.
                    n.pitch = ParsePitch(w.substr(0, colon));
                    if (colon != std::string::npos)
                        n.beats = Number(w.substr(colon + 1));
                    score.melody.push_back(n);
                }
            } else if (head == "part") {
                Part p;
                if (!(words >> p.role))
                    throw std::runtime_error("part without a role");
                while (words >> w) {
                    const size_t eq = w.find('=');
                    if (eq == std::string::npos)
                        throw std::runtime_error("expected key=value: " + w);
                    // The split is at the first '=', so a value may itself contain '='. A key
                    // given twice keeps its last value.
                    p.params[w.substr(0, eq)] = w.substr(eq + 1);
                }
                score.parts.push_back(p);
            } else {
                throw std::runtime_error("unknown line " + head);
            }
        } catch (const std::exception& e) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": " + e.what());
        }
    }
    // Checked only after the last line, since chords may stand anywhere in the file. The number of
    // bars sets the song's length in RenderSong.
    if (score.bars.empty())
        throw std::runtime_error(path + ": no chords");
    return score;
}

} // namespace musicgen
