// The layer generators, envelopes, loop cross-fade and quantisation.
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace soundgen {
namespace {

// Renders each layer as doubles with the generator for its kind, shapes it with an envelope and
// adds it into one mix at its start offset; the mix is then cross-faded if it loops, limited in
// peak and rounded to 16 bits. Each layer gets a random generator of its own, seeded from the
// recipe id, the layer index and its seed parameter, so editing one layer leaves the random draws
// of the others unchanged. The generators return exactly n samples, which the mixing loop relies
// on.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A small seeded generator (splitmix64), so the noise is the same on every run and machine.
class Rng
{
public:
    explicit Rng(uint64_t seed) : mState(seed) {}
    uint64_t Next()
    {
        uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double Signed() { return Unit() * 2.0 - 1.0; }

private:
    uint64_t mState;
};

// Hashes the id byte by byte for the seed. std::hash would not do, as its values may differ
// between standard libraries and the sounds would change with them.
uint64_t Fnv1a(const std::string& s)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

// Scales the samples so that the largest magnitude is 1, since filtering lowers the level by an
// amount that depends on the cut-offs. Silence stays as it is, which avoids a division by zero.
void NormalisePeak(std::vector<double>& v)
{
    double peak = 0;
    for (double x : v)
        peak = std::max(peak, std::abs(x));
    if (peak > 0)
        for (double& x : v)
            x /= peak;
}

// The phase counts cycles, not radians, and only its fraction matters: 2.75 and 0.75 give the same
// value. The triangle runs from -1 at 0 through 1 at 0.5 and back.
double Wave(const std::string& shape, double phase)
{
    const double p = phase - std::floor(phase); // cycles
    if (shape == "sine")
        return std::sin(kTwoPi * p);
    if (shape == "square")
        return p < 0.5 ? 0.6 : -0.6;
    if (shape == "saw")
        return (2.0 * p - 1.0) * 0.7;
    if (shape == "tri")
        return p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p;
    throw std::runtime_error("unknown wave: " + shape);
}

std::vector<double> Tone(const Layer& l, size_t n)
{
    const double f = l.Get("f", 440), to = l.Get("to", f);
    const double vib = l.Get("vib", 0), vibDepth = l.Get("vibdepth", 0.02);
    const std::string shape = l.GetText("wave", "sine");
    std::vector<double> out(n);
    double phase = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        // A linear glide that reaches "to" on the last sample; the check on n avoids 0/0 for a
        // single sample.
        double freq = f + (to - f) * (n > 1 ? double(i) / double(n - 1) : 0.0);
        if (vib > 0)
            freq *= 1.0 + vibDepth * std::sin(kTwoPi * vib * t);
        out[i] = Wave(shape, phase);
        // Adding up the phase, instead of computing frequency times time, keeps the waveform
        // continuous while the pitch glides or wobbles. At 440 Hz each sample adds about 0.02
        // cycles.
        phase += freq / kSampleRate;
    }
    return out;
}

// One-pole coefficient for a cut-off frequency.
double PoleFor(double hz) { return 1.0 - std::exp(-kTwoPi * std::min(hz, kSampleRate * 0.45) / kSampleRate); }

std::vector<double> Noise(const Layer& l, size_t n, Rng& rng)
{
    const double lp = l.Get("lp", 0), lpTo = l.Get("lpto", lp), hp = l.Get("hp", 0);
    std::vector<double> out(n);
    double low = 0, hpLow = 0;
    for (size_t i = 0; i < n; ++i) {
        double x = rng.Signed();
        if (lp > 0) {
            const double frac = n > 1 ? double(i) / double(n - 1) : 0.0;
            // The cut-off moves by equal ratios, not equal steps: from 8000 to 500 Hz it passes
            // 2000 Hz halfway.
            const double cut = lp * std::pow(lpTo / lp, frac);
            low += PoleFor(cut) * (x - low);
            x = low;
        }
        if (hp > 0) {
            // Subtracting a low-passed copy leaves the high part. It works on x after the first
            // filter, so lp and hp together pass a band.
            hpLow += PoleFor(hp) * (x - hpLow);
            x -= hpLow;
        }
        out[i] = x;
    }
    NormalisePeak(out);
    return out;
}

std::vector<double> Pluck(const Layer& l, size_t n, Rng& rng)
{
    const double f = l.Get("f", 440), damp = l.Get("damp", 0.996);
    // The delay line holds one period, so 440 Hz gives 22050 / 440, rounded to 50 samples. At
    // least two are kept so that each has a neighbour to average with.
    const size_t period = std::max<size_t>(2, size_t(std::lround(kSampleRate / f)));
    std::vector<double> out(n);
    std::vector<double> line(period);
    for (double& x : line)
        x = rng.Signed();
    for (size_t i = 0; i < n; ++i) {
        const size_t k = i % period;
        const double next = line[(k + 1) % period];
        out[i] = line[k];
        // The old value has already gone to the output. Averaging neighbours on each pass wears
        // down high frequencies first, and damp below 1 makes the whole string die away.
        line[k] = damp * 0.5 * (line[k] + next);
    }
    NormalisePeak(out);
    return out;
}

std::vector<double> Bell(const Layer& l, size_t n)
{
    const double f = l.Get("f", 880), ring = l.Get("ring", 4);
    const double ratios[] = {1.0, 2.76, 5.40, 8.93};
    const double gains[] = {1.0, 0.6, 0.4, 0.25};
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        double s = 0;
        for (int k = 0; k < 4; ++k) {
            // Partials near or above half the sample rate would alias. The limit is 9922.5 Hz, so
            // a 2000 Hz bell keeps its partials at 2000 and 5520 Hz and loses the one at 10800.
            if (f * ratios[k] >= kSampleRate * 0.45)
                continue;
            s += gains[k] * std::exp(-ring * std::pow(ratios[k], 0.7) * t) *
                 std::sin(kTwoPi * f * ratios[k] * t);
        }
        // The gains add up to 2.25, so the sum stays within -1 to 1.
        out[i] = s / 2.25;
    }
    return out;
}

// Short pings at random moments (rain drops, gravel, sparks).
std::vector<double> Drops(const Layer& l, size_t n, Rng& rng)
{
    const double rate = l.Get("rate", 20), f = l.Get("f", 2000);
    const size_t len = size_t(0.015 * kSampleRate);
    // The spare length lets a ping that starts on the last sample be written without a bounds
    // check; the resize at the end cuts it off.
    std::vector<double> out(n + len);
    for (size_t i = 0; i < n; ++i) {
        // The chance per sample is rate / 22050, which gives about "rate" pings a second on
        // average. They may overlap and add up.
        if (rng.Unit() >= rate / kSampleRate)
            continue;
        const double freq = f * (0.7 + 0.6 * rng.Unit());
        const double gain = 0.5 + 0.5 * rng.Unit();
        for (size_t k = 0; k < len; ++k) {
            const double t = double(k) / kSampleRate;
            out[i + k] += gain * std::exp(-300.0 * t) * std::sin(kTwoPi * freq * t);
        }
    }
    out.resize(n);
    return out;
}

// Bird-like rising whistles at random moments.
std::vector<double> Chirps(const Layer& l, size_t n, Rng& rng)
{
    const double rate = l.Get("rate", 1), f = l.Get("f", 3000);
    const size_t len = size_t(0.08 * kSampleRate);
    // A chirp repeats up to three times back to back, so three lengths of spare room cover one
    // that starts on the last sample.
    std::vector<double> out(n + 3 * len);
    for (size_t i = 0; i < n; ++i) {
        if (rng.Unit() >= rate / kSampleRate)
            continue;
        const double start = f * (0.8 + 0.4 * rng.Unit());
        const int repeats = 1 + int(rng.Unit() * 3);
        for (int r = 0; r < repeats; ++r) {
            double phase = 0;
            for (size_t k = 0; k < len; ++k) {
                const double u = double(k) / double(len);
                // The pitch rises by 40 percent over each whistle, for example from 3000 to 4200
                // Hz. The half-sine envelope on the next line starts and ends near zero, which
                // avoids clicks.
                phase += start * (1.0 + 0.4 * u) / kSampleRate;
                out[i + r * len + k] += std::sin(std::numbers::pi * u) * std::sin(kTwoPi * phase);
            }
        }
    }
    out.resize(n);
    return out;
}

} // namespace

std::vector<int16_t> Synthesize(const SoundRecipe& recipe)
{
    const size_t total = size_t(std::lround(recipe.seconds * kSampleRate));
    // A loop is rendered half a second past its end, and that tail is the material for the
    // cross-fade below.
    const size_t fade = recipe.loop ? size_t(0.5 * kSampleRate) : 0;
    const size_t made = total + fade;
    std::vector<double> mix(made, 0.0);
    const uint64_t seed = Fnv1a(recipe.id);

    for (size_t li = 0; li < recipe.layers.size(); ++li) {
        const Layer& l = recipe.layers[li];
        Rng rng(seed + 0x1000 * li + uint64_t(l.Get("seed", 0)));
        const size_t at = size_t(std::lround(l.Get("at", 0) * kSampleRate));
        if (at >= made)
            throw std::runtime_error(recipe.id + ": layer starts after the end");
        const size_t room = made - at;
        // Without "len" a layer fills the rest of the sound, and a longer one is cut to fit, so at
        // + i stays inside the mix.
        const size_t n = std::min(room, size_t(std::lround(l.Get("len", double(room) / kSampleRate) * kSampleRate)));
        std::vector<double> v;
        if (l.kind == "tone")
            v = Tone(l, n);
        else if (l.kind == "noise")
            v = Noise(l, n, rng);
        else if (l.kind == "pluck")
            v = Pluck(l, n, rng);
        else if (l.kind == "bell")
            v = Bell(l, n);
        else if (l.kind == "drops")
            v = Drops(l, n, rng);
        else if (l.kind == "chirps")
            v = Chirps(l, n, rng);
        else
            throw std::runtime_error(recipe.id + ": unknown layer kind " + l.kind);

        const double amp = l.Get("amp", 0.5);
        const double attack = l.Get("attack", recipe.loop ? 0.0 : 0.002);
        const double decay = l.Get("decay", 0);
        const double trem = l.Get("trem", 0), tremDepth = l.Get("tremdepth", 0.5);
        // The last 4 ms, 88 samples, fade out to avoid a click. Loops skip this, and have no
        // default attack, because either would dip the level at the seam.
        const size_t release = recipe.loop ? 0 : std::min<size_t>(n, size_t(0.004 * kSampleRate));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kSampleRate;
            double env = amp;
            if (attack > 0 && t < attack)
                env *= t / attack;
            if (decay > 0)
                env *= std::exp(-decay * t);
            // The factor swings between 1 - tremDepth and 1, so tremolo only lowers the level: a
            // depth of 0.5 gives 0.5 to 1.
            if (trem > 0)
                env *= 1.0 - tremDepth * 0.5 + tremDepth * 0.5 * std::sin(kTwoPi * trem * t);
            if (release > 0 && i + release > n)
                env *= double(n - i) / double(release);
            mix[at + i] += v[i] * env;
        }
    }

    // A loop's start is cross-faded with what follows its end, so the end runs on into the start.
    std::vector<double> out(mix.begin(), mix.begin() + total);
    // At i = 0 the output is exactly mix[total], the sample rendered right after the last one
    // kept, so the wrap has no jump. The weight then moves over to the loop's own start.
    for (size_t i = 0; i < fade; ++i) {
        const double w = double(i) / double(fade);
        out[i] = mix[i] * w + mix[total + i] * (1.0 - w);
    }

    double peak = 0;
    for (double x : out)
        peak = std::max(peak, std::abs(x));
    // Only a mix louder than 0.85 is scaled, so quiet recipes keep the level their amp values set.
    // A peak of 1.7 halves every sample.
    const double scale = peak > 0.85 ? 0.85 / peak : 1.0;
    std::vector<int16_t> samples(total);
    for (size_t i = 0; i < total; ++i)
        samples[i] = int16_t(std::lround(std::clamp(out[i] * scale, -1.0, 1.0) * 32767.0));
    return samples;
}

} // namespace soundgen
