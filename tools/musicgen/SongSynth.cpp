// The instruments, the parts that turn chords and the melody into notes, and the stereo mix.
#include "SongSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace musicgen {
namespace {

// Builds a song by computing each note as a separate mono buffer and adding it to a growing stereo
// mix. RenderSong goes through the parts in score order, works out pitches and start times in
// seconds from the bars, and has the part's instrument or the drum generator make each sound. When
// the parts are done, the mix gets a cross-fed echo, a fade-out and a scaling to 16 bits. The
// noise seeds come from one counter that runs through the whole song, so the order in which notes
// are made affects the samples.
constexpr double kPi = 3.14159265358979323846;

// A small deterministic noise source.
struct Noise
{
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    double Next()
    {
        // The arithmetic is unsigned 32-bit and wraps by design, so a seed gives the same sequence
        // on each run. The top 24 bits, divided by 2^23 and less 1, give values from -1 up to just
        // below 1.
        state = state * 1664525u + 1013904223u;
        return double(state >> 8) / double(1u << 23) - 1.0;
    }
};

// Equal temperament around A4: pitch 69 is 440 Hz and each 12 steps double it, so 81 is 880 Hz and
// 60 about 261.6 Hz.
double Frequency(int pitch) { return 440.0 * std::pow(2.0, (pitch - 69) / 12.0); }

// One mono voice written into the song at a time, panned.
struct Mix
{
    std::vector<double> left, right;
    void Add(const std::vector<double>& voice, double start, double pan, double gain)
    {
        // A start before zero is moved to the song's beginning, as a negative value could not
        // become a sample index.
        const size_t at = size_t(std::max(0.0, start) * kRate);
        // Both sides grow together, so checking the left one is enough. New samples are zero, and
        // voices that overlap simply add up.
        if (at + voice.size() > left.size()) {
            left.resize(at + voice.size(), 0.0);
            right.resize(at + voice.size(), 0.0);
        }
        // Pan -1 to 1 becomes an angle from 0 to a quarter turn, so the squares of the two gains
        // add up to gain squared and loudness holds across the field. In the middle each side gets
        // about 0.707 of the gain.
        const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
        const double gl = std::cos(angle) * gain, gr = std::sin(angle) * gain;
        for (size_t i = 0; i < voice.size(); ++i) {
            left[at + i] += voice[i] * gl;
            right[at + i] += voice[i] * gr;
        }
    }
};

// Attack, then level 1 until `length`, then a release of `release` seconds.
double Envelope(double t, double attack, double length, double release)
{
    // Testing `attack` first avoids dividing by zero. The release multiplies the attack value, so
    // a note shorter than its attack fades from the level it had reached. With length 1 and
    // release 0.5, the level at 1.25 s is 0.5.
    double e = attack > 0 && t < attack ? t / attack : 1.0;
    if (t > length)
        e *= std::max(0.0, 1.0 - (t - length) / release);
    return e;
}

std::vector<double> Pad(double f, double length)
{
    const double release = 0.8;
    // The buffer is longer than the note by the release, so that the fade has room to reach zero;
    // the pluck, lead and bass do the same. The next note therefore overlaps this tail.
    std::vector<double> v(size_t((length + release) * kRate));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        double s = 0;
        // Three copies, 0.3% apart, beat slowly against each other. Each sums six harmonics at
        // strength 1/h, a sawtooth-like tone. The sum can go a little above 1, which does no harm
        // because the finished mix is scaled by its peak.
        for (double detune : {0.997, 1.0, 1.003})
            for (int h = 1; h <= 6; ++h)
                s += std::sin(2 * kPi * f * detune * h * t) / h;
        const double swell = 0.8 + 0.2 * std::sin(2 * kPi * 0.3 * t);
        v[i] = s / 6.0 * swell * Envelope(t, 0.4, length, release);
    }
    return v;
}

std::vector<double> Pluck(double f, double length, double damp, uint32_t seed)
{
    const double ring = 0.6;
    std::vector<double> v(size_t((length + ring) * kRate));
    // Karplus-Strong string: a loop of noise one period long is played round and round. The length
    // is rounded to whole samples, so 440 Hz gives 100 samples, which is 441 Hz. The minimum of
    // two keeps a distinct next sample to average with.
    const size_t period = std::max<size_t>(2, size_t(kRate / f + 0.5));
    std::vector<double> line(period);
    Noise noise(seed);
    for (double& x : line)
        x = noise.Next();
    // Smooth the first excitation a little for a softer string.
    for (size_t i = 1; i < period; ++i)
        line[i] = 0.5 * (line[i] + line[i - 1]);
    size_t at = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t next = (at + 1) % period;
        const double out = line[at];
        // Each sample is played and then replaced by the damped mean of itself and its neighbour,
        // so high overtones die first and the string mellows. A smaller `damp` makes it die away
        // sooner.
        line[at] = damp * 0.5 * (line[at] + line[next]);
        at = next;
        const double t = double(i) / kRate;
        v[i] = out * Envelope(t, 0.002, length, ring);
    }
    return v;
}

std::vector<double> Bell(double f, double decay)
{
    // The length follows from the decay, not from the note: at 1.5 it is about 2.77 s, when the
    // lowest partial is down to under 2%.
    const double seconds = 4.0 / decay + 0.1;
    std::vector<double> v(size_t(seconds * kRate));
    const double ratios[] = {1.0, 2.0, 2.76, 5.4};
    const double amps[] = {1.0, 0.5, 0.35, 0.15};
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        double s = 0;
        // The partials are not all whole multiples of the pitch, which gives the metallic sound.
        // Partial p decays 1 + p times as fast, so the highest vanish first. The amplitudes add up
        // to 2, hence the division below.
        for (int p = 0; p < 4; ++p)
            s += amps[p] * std::sin(2 * kPi * f * ratios[p] * t) * std::exp(-decay * (1 + p) * t);
        v[i] = s / 2.0 * Envelope(t, 0.003, seconds, 0.01);
    }
    return v;
}

std::vector<double> Lead(double f, double length)
{
    const double release = 0.15;
    std::vector<double> v(size_t((length + release) * kRate));
    double phase = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        const double vibrato = t > 0.25 ? 1.0 + 0.004 * std::sin(2 * kPi * 5.0 * t) : 1.0;
        // The phase is accumulated instead of computed as f * t, so that the changing vibrato
        // frequency bends the pitch without jumps in the wave.
        phase += 2 * kPi * f * vibrato / kRate;
        const double s = std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.12 * std::sin(3 * phase);
        v[i] = s / 1.4 * Envelope(t, 0.04, length, release);
    }
    return v;
}

std::vector<double> Bass(double f, double length)
{
    const double release = 0.08;
    std::vector<double> v(size_t((length + release) * kRate));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        const double s = std::sin(2 * kPi * f * t) + 0.4 * std::sin(4 * kPi * f * t) + 0.1 * std::sin(6 * kPi * f * t);
        v[i] = s / 1.5 * std::exp(-1.5 * t) * Envelope(t, 0.006, length, release);
    }
    return v;
}

std::vector<double> Drum(char kind, uint32_t seed)
{
    Noise noise(seed);
    const double seconds = kind == 'k' ? 0.35 : kind == 's' ? 0.25 : kind == 'o' ? 0.3 : 0.08;
    std::vector<double> v(size_t(seconds * kRate));
    double phase = 0, last = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = double(i) / kRate;
        // Noise is drawn for each sample whatever the kind, though the kick makes no use of it.
        const double n = noise.Next();
        double s = 0;
        switch (kind) {
        case 'k':
            // The kick's pitch drops from 125 Hz towards 45 Hz, so its phase has to be summed up
            // sample by sample.
            phase += 2 * kPi * (45.0 + 80.0 * std::exp(-30 * t)) / kRate;
            s = std::sin(phase) * std::exp(-9 * t);
            break;
        case 's':
            phase += 2 * kPi * 185.0 / kRate;
            s = (0.6 * n + 0.5 * std::sin(phase)) * std::exp(-18 * t);
            break;
        case 'h':
        case 'o': {
            const double high = n - last; // a rough high-pass
            last = n;
            s = 0.5 * high * std::exp((kind == 'h' ? -60 : -14) * t);
            break;
        }
        // Characters without a sound of their own get the shortest length above and then throw on
        // the first sample, so a typing error in a pattern stops the render.
        default: throw std::runtime_error(std::string("unknown drum ") + kind);
        }
        v[i] = s;
    }
    return v;
}

// The chord's tones from its root at the given octave: root, third, fifth (and seventh).
std::vector<int> ChordTones(const Chord& c, int octave)
{
    // Uses the same numbering as ParsePitch, where C4 is 60. G7 at octave 3 gives 55, 59, 62 and
    // 65. Callers rely on the order: index 0 is the root and index 2 the fifth.
    const int root = 12 * (octave + 1) + c.root;
    std::vector<int> tones = {root, root + (c.minor ? 3 : 4), root + 7};
    if (c.seventh)
        tones.push_back(root + 10);
    return tones;
}

} // namespace

std::vector<int16_t> RenderSong(const Score& score)
{
    // Times from here on are in seconds: tempo 72 with 4 beats gives 0.833 s a beat and 3.33 s a
    // bar.
    const double beat = 60.0 / score.tempo;
    const double bar = beat * score.beatsPerBar;
    const int bars = int(score.bars.size());
    Mix mix;
    uint32_t noteSeed = score.seed;

    for (const Part& part : score.parts) {
        const int from = int(part.Get("from", 0));
        // `to` is exclusive and cut to the number of bars, so the loops below do not read past the
        // last chord.
        const int to = std::min(bars, int(part.Get("to", bars)));
        const double gain = part.Get("gain", 0.3);
        const double pan = part.Get("pan", 0.0);
        const int octave = int(part.Get("octave", 4));
        const std::string instrument = part.GetText("instrument", "");
        // Lengths are in seconds, and the bell ignores them. Only the pluck takes a new seed, so
        // repeated notes differ slightly. An unknown instrument throws when the part plays its
        // first note.
        auto voice = [&](int pitch, double length) {
            const double f = Frequency(pitch);
            if (instrument == "pluck")
                return Pluck(f, length, part.Get("damp", 0.996), ++noteSeed);
            if (instrument == "bell")
                return Bell(f, part.Get("decay", 1.5));
            if (instrument == "lead")
                return Lead(f, length);
            if (instrument == "bass")
                return Bass(f, length);
            if (instrument == "pad")
                return Pad(f, length);
            throw std::runtime_error("unknown instrument " + instrument);
        };

        if (part.role == "pad") {
            for (int b = from; b < to; ++b)
                for (int p : ChordTones(score.bars[size_t(b)], octave))
                    mix.Add(voice(p, bar), b * bar, pan, gain);
        } else if (part.role == "bass") {
            const double every = part.Get("every", 2); // beats between notes
            for (int b = from; b < to; ++b) {
                const int root = 12 * (octave + 1) + score.bars[size_t(b)].root;
                // The small margin stops rounding in the summed `t` from adding a note on the next
                // bar line. With every=2 in a bar of 4 beats, notes fall on 0 and 2, and walk=yes
                // makes the second one the fifth.
                for (double t = 0; t < score.beatsPerBar - 1e-9; t += every) {
                    const bool fifth = part.GetText("walk", "no") == "yes" && int(t / every) % 2 == 1;
                    mix.Add(voice(root + (fifth ? 7 : 0), every * beat * 0.9), b * bar + t * beat, pan, gain);
                }
            }
        } else if (part.role == "arp") {
            const double rate = part.Get("rate", 2); // notes per beat
            for (int b = from; b < to; ++b) {
                std::vector<int> tones = ChordTones(score.bars[size_t(b)], octave);
                tones.push_back(tones[0] + 12);
                const int steps = int(score.beatsPerBar * rate);
                for (int s = 0; s < steps; ++s) {
                    // Up and down without repeating the ends: a triad plus its octave has 4 tones
                    // and a cycle of 6, giving indexes 0 1 2 3 2 1. At k = 4 the index is 6 - 4 =
                    // 2. The figure starts afresh in each bar.
                    const int cycle = int(tones.size()) * 2 - 2;
                    const int k = s % cycle;
                    const int pitch = tones[size_t(k < int(tones.size()) ? k : cycle - k)];
                    mix.Add(voice(pitch, beat / rate), b * bar + s * beat / rate, pan, gain);
                }
            }
        } else if (part.role == "melody") {
            // Once, or over and over to the part's last bar with loop=yes.
            double t = from * bar;
            const bool loop = part.GetText("loop", "no") == "yes";
            do {
                for (const Note& n : score.melody) {
                    if (t >= to * bar - 1e-9)
                        break;
                    if (n.pitch >= 0)
                        mix.Add(voice(n.pitch + 12 * int(part.Get("shift", 0)), n.beats * beat * 0.95), t, pan, gain);
                    // Rests advance the time too; they only skip the sound. Notes sound for 95% of
                    // their length, which leaves a slight gap before the next.
                    t += n.beats * beat;
                }
            } while (loop && !score.melody.empty() && t < to * bar - 1e-9);
        } else if (part.role == "bell") {
            for (int b = from; b < to; ++b) {
                const std::vector<int> tones = ChordTones(score.bars[size_t(b)], octave);
                mix.Add(voice(tones[0], bar), b * bar, pan, gain);
                // The second stroke comes half a bar later on the fifth, softer and mirrored to
                // the other side.
                mix.Add(voice(tones[2], bar), b * bar + beat * score.beatsPerBar / 2, -pan, gain * 0.7);
            }
        } else if (part.role == "drums") {
            const std::string pattern = part.GetText("pattern", "k.h.s.h.");
            // The pattern is spread over one bar whatever its length: 8 characters in 4 beats are
            // half a beat each, 16 a quarter.
            const double step = bar / double(pattern.size());
            for (int b = from; b < to; ++b)
                for (size_t s = 0; s < pattern.size(); ++s)
                    if (pattern[s] != '.')
                        mix.Add(Drum(pattern[s], ++noteSeed), b * bar + double(s) * step,
                                pattern[s] == 'h' ? pan : pattern[s] == 'o' ? -pan : 0.0,
                                gain * (pattern[s] == 'k' ? 1.0 : 0.6));
        } else {
            throw std::runtime_error("unknown part " + part.role);
        }
    }

    // A little room: each side hears the other late and softly.
    const size_t length = size_t((bars * bar + 2.5) * kRate);
    mix.left.resize(length, 0.0);
    mix.right.resize(length, 0.0);
    const size_t dl = size_t(0.23 * kRate), dr = size_t(0.31 * kRate);
    std::vector<double> left = mix.left, right = mix.right;
    // The copies are changed in place, so an echo feeds the other side's echo in turn: a sound on
    // the right returns on the left after 0.23 s at 0.22, then on the right after 0.54 s at about
    // 0.05.
    for (size_t i = 0; i < length; ++i) {
        if (i >= dl)
            left[i] += 0.22 * right[i - dl];
        if (i >= dr)
            right[i] += 0.22 * left[i - dr];
    }
    // The last two seconds fade to silence; the song ends.
    const size_t fade = size_t(2.0 * kRate);
    // The fade is shorter than the 2.5 s added above, so this start index cannot fall below zero.
    for (size_t i = length - fade; i < length; ++i) {
        const double g = double(length - i) / double(fade);
        left[i] *= g;
        right[i] *= g;
    }
    // Starts just above zero so that a silent song does not divide by zero.
    double peak = 1e-9;
    for (size_t i = 0; i < length; ++i)
        peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    // Well below full scale, so that the lossy encoder's overshoot never clips.
    const double scale = 0.7 * 32767.0 / peak;
    std::vector<int16_t> out(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // The loudest sample lands at about 22937, so rounding always fits 16 bits. Left goes to
        // even and right to odd places.
        out[2 * i] = int16_t(std::lround(left[i] * scale));
        out[2 * i + 1] = int16_t(std::lround(right[i] * scale));
    }
    return out;
}

} // namespace musicgen
