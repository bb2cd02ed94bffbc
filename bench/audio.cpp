// One second of the mixer's output from 32 looping voices at mixed rates and formats (so every
// voice is resampled), beside SDL mixing the same 32 voices: SDL_MixAudioFormat on voices converted
// beforehand, and SDL_AudioStream conversion plus SDL_MixAudioFormat per run. Then the same mix
// with the menu song as an Ogg Vorbis stream of the streaming-music front, and the time the
// integer decoder takes for 10 s of that song.
#include "bench/BenchMain.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/BassLike.h"
#include "platform/audio/DirectSound.h"
#include "platform/audio/OggMemoryDecoder.h"
#include "platform/audio/SdlReferenceMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Times four ways of mixing the same 32 one-second tones, plus a song decoder on its own, and
// prints a table comparing them. MakeSources builds the tones, and both the DirectSound-style path
// in MixVoices and the SDL cases start from them, so the figures are for equal input. Google
// Benchmark runs the registered functions, TableReporter keeps each case's time under its name,
// and main looks those names up after the run to work out the ratios.
constexpr int kVoices = 32;

// One voice's input: the PCM header and the interleaved sample bytes it describes, which must
// agree in channels and sample size.
struct VoiceSource
{
    plat::WaveFormat format;
    std::vector<uint8_t> bytes;
};

// One second of a tone per voice; rates, channels and sample sizes vary.
std::vector<VoiceSource> MakeSources()
{
    // Rate, channel count and sample size repeat together every eight voices, so there are eight
    // formats, each used four times with a different pitch.
    const uint32_t rates[] = {22050, 11025, 44100, 48000, 32000, 16000, 8000, 24000};
    std::vector<VoiceSource> out;
    for (int i = 0; i < kVoices; ++i) {
        plat::WaveFormat f;
        f.formatTag = plat::WAVE_FORMAT_PCM;
        f.channels = uint16_t(1 + i % 2);
        // Voice 3, for example, is 48000 Hz, stereo and 8-bit, so its blockAlign is 2 * 8 / 8 = 2
        // bytes and it takes 96000 bytes per second.
        f.bitsPerSample = uint16_t(i % 4 == 3 ? 8 : 16);
        f.samplesPerSec = rates[i % 8];
        f.blockAlign = uint16_t(f.channels * f.bitsPerSample / 8);
        f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
        VoiceSource s{f, {}};
        // The pitch is a whole number of hertz, so one second holds whole cycles and the loop
        // joins without a jump. The highest tone at 8000 Hz is voice 30's 3410 Hz, still under
        // half that rate.
        const double hz = 110.0 * (1 + i);
        for (uint32_t n = 0; n < f.samplesPerSec; ++n)
            for (int c = 0; c < f.channels; ++c) {
                // Adding c shifts the second channel by one radian, so left and right differ.
                const double v = 0.1 * std::sin(2 * 3.14159265358979 * hz * n / f.samplesPerSec + c);
                if (f.bitsPerSample == 8) {
                    // 8-bit PCM is unsigned around 128: the peak of 0.1 gives 128 + 13 = 141.
                    s.bytes.push_back(uint8_t(128 + std::lround(v * 127)));
                } else {
                    // 16-bit PCM is signed and stored low byte first: -2 becomes 0xFFFE and is
                    // pushed as FE, then FF.
                    const auto w = uint16_t(int16_t(std::lround(v * 32767)));
                    s.bytes.push_back(uint8_t(w));
                    s.bytes.push_back(uint8_t(w >> 8));
                }
            }
        out.push_back(std::move(s));
    }
    return out;
}

// Reads the whole file into memory; a file that does not open gives an empty vector.
std::vector<uint8_t> MenuSong()
{
    std::ifstream in(QUORVALE_BENCH_SOURCE_DIR "/res/music/menu.ogg", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Google Benchmark may call this several times while it settles the iteration count, so whatever
// is set up here is taken down again before returning. The mixer and the song are declared first
// and so outlive the stream and the buffers that use them.
void MixVoices(benchmark::State& state, bool withStream)
{
    plat::AudioMixer mixer;
    const std::vector<uint8_t> song = MenuSong();
    if (withStream) {
        plat::BassLikeUseMixer(&mixer);
        plat::BASS_Init(1, 44100, 0, 0, nullptr);
        const plat::BassHandle s = plat::BASS_StreamCreateFile(plat::BASS_TRUE, song.data(), 0, song.size(),
                                                               plat::BASS_SAMPLE_LOOP);
        // There is no return here: a skipped state makes the timed loop run zero times, and the
        // clean-up below still happens.
        if (!s)
            state.SkipWithError("the menu song does not load");
        plat::BASS_ChannelPlay(s, plat::BASS_TRUE);
    }
    plat::IDirectSound* ds = nullptr;
    plat::DirectSoundCreateOnMixer(mixer, &ds);
    std::vector<plat::IDirectSoundBuffer*> buffers;
    int pan = -9000;
    for (const VoiceSource& s : MakeSources()) {
        plat::BufferDesc d;
        // DirectSound accepts SetVolume and SetPan only on buffers created with the matching
        // control flags.
        d.flags = plat::DSBCAPS_STATIC | plat::DSBCAPS_CTRLVOLUME | plat::DSBCAPS_CTRLPAN |
                  plat::DSBCAPS_CTRLFREQUENCY;
        d.bufferBytes = uint32_t(s.bytes.size());
        d.format = &s.format;
        plat::IDirectSoundBuffer* b = nullptr;
        ds->CreateSoundBuffer(&d, &b, nullptr);
        void* p;
        uint32_t n;
        // With DSBLOCK_ENTIREBUFFER the offset and size are ignored, hence the zeros.
        b->Lock(0, 0, &p, &n, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER);
        std::copy(s.bytes.begin(), s.bytes.end(), static_cast<uint8_t*>(p));
        b->Unlock(p, n, nullptr, 0);
        // Pans spread from -9000 to -9000 + 31 * 550 = 8050, inside DirectSound's range of -10000
        // to 10000.
        b->SetPan(pan);
        pan += 550;
        b->SetVolume(-300);
        b->Play(0, 0, plat::DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    std::vector<int16_t> out(size_t(plat::AudioMixer::kRate) * 2);
    for (auto _ : state) {
        // One iteration mixes one second of stereo frames. The voices loop, so they keep sounding
        // however many iterations run.
        mixer.Mix(out.data(), plat::AudioMixer::kRate);
        benchmark::DoNotOptimize(out.data());
    }
    for (auto* b : buffers)
        b->Release();
    ds->Release();
    if (withStream) {
        plat::BASS_Free();
        // The mixer is a local, so it is unregistered before it goes out of scope.
        plat::BassLikeUseMixer(nullptr);
    }
}

void OurMixer(benchmark::State& state) { MixVoices(state, false); }
void OurMixerWithSong(benchmark::State& state) { MixVoices(state, true); }

void TremorTenSeconds(benchmark::State& state)
{
    const std::vector<uint8_t> song = MenuSong();
    std::vector<int16_t> out(size_t(44100) * 2 * 10);
    for (auto _ : state) {
        // Opened anew in each iteration, so every pass starts at the song's beginning and the cost
        // of opening is part of the time.
        auto ogg = plat::OggMemoryDecoder::Open(song.data(), song.size());
        if (!ogg) {
            state.SkipWithError("the menu song does not decode");
            break;
        }
        uint32_t done = 0;
        while (done < 441000) {
            // Read counts frames, while the buffer counts samples, hence done * 2. It may return
            // fewer than asked, so the loop continues until 441000 frames or a return of 0.
            const uint32_t n = ogg->Read(out.data() + size_t(done) * 2, 441000 - done);
            if (n == 0)
                break;
            done += n;
        }
        benchmark::DoNotOptimize(out.data());
    }
}

void SdlMixConverted(benchmark::State& state)
{
    plat::SdlReferenceMixer sdl;
    // Adding the voices happens before the loop and is not timed.
    for (const VoiceSource& s : MakeSources())
        sdl.AddVoice(s.format, s.bytes);
    std::vector<int16_t> out(size_t(plat::AudioMixer::kRate) * 2);
    for (auto _ : state) {
        sdl.MixConverted(out.data(), plat::AudioMixer::kRate);
        benchmark::DoNotOptimize(out.data());
    }
}

void SdlConvertAndMix(benchmark::State& state)
{
    plat::SdlReferenceMixer sdl;
    for (const VoiceSource& s : MakeSources())
        sdl.AddVoice(s.format, s.bytes);
    std::vector<int16_t> out(size_t(plat::AudioMixer::kRate) * 2);
    for (auto _ : state) {
        sdl.ConvertAndMix(out.data(), plat::AudioMixer::kRate);
        benchmark::DoNotOptimize(out.data());
    }
}

class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                micros[r.benchmark_name()] = r.GetAdjustedRealTime(); // in the unit set below: us
    }
    std::map<std::string, double> micros;
};

} // namespace

// The macro names each case after its function, and main looks up those same strings, so a renamed
// function needs its lookup renamed too.
BENCHMARK(OurMixer)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlMixConverted)->Unit(benchmark::kMicrosecond);
BENCHMARK(SdlConvertAndMix)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurMixerWithSong)->Unit(benchmark::kMicrosecond);
BENCHMARK(TremorTenSeconds)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    benchsupport::Initialize(&argc, argv);
    TableReporter reporter;
    benchsupport::RunSpecified(&reporter, argv);
    benchmark::Shutdown();
    auto get = [&](const char* name) {
        auto it = reporter.micros.find(name);
        // -1 marks a case the filter left out.
        return it == reporter.micros.end() ? -1.0 : it->second;
    };
    const double ours = get("OurMixer");
    std::printf("\n1 s of 44100 Hz stereo from %d resampled voices\n", kVoices);
    std::printf("%-44s %10.1f us\n", "our mixer (resample, gains, sum, saturate)", ours);
    for (auto [name, label] : {std::pair{"SdlMixConverted", "SDL_MixAudioFormat, voices pre-converted"},
                               std::pair{"SdlConvertAndMix", "SDL_AudioStream + SDL_MixAudioFormat"}}) {
        const double sdl = get(name);
        // A ratio needs both times, so a row is dropped when either is missing or zero. Below 1
        // our mixer is faster: 500 us against 1000 us prints 0.50.
        if (ours > 0 && sdl > 0)
            std::printf("%-44s %10.1f us   ours / SDL = %.2f\n", label, sdl, ours / sdl);
    }
    std::printf("%-44s %10.1f us\n", "our mixer, the same 32 voices + 1 Ogg stream", get("OurMixerWithSong"));
    std::printf("%-44s %10.1f us\n", "integer decoder: 10 s of the menu song", get("TremorTenSeconds"));
    return 0;
}
