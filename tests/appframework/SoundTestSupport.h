// Shared set-up of the sound tests: a fake clock, a per-user folder and a scratch folder below the
// build folder (sound names are relative, as the game gives them), and file builders.
#pragma once

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/sys/Clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace Kit {

// Reaches the loaded buffer of an id.
class DSoundManagerTest
{
public:
    static plat::IDirectSoundBuffer* Buffer(DSoundManager& m, int id) { return m.mSourceBuffers[id].load(); }
};

} // namespace Kit

namespace soundtest {

namespace fs = std::filesystem;

// Any window will do: the device only names it.
inline plat::Window* const kWindow = reinterpret_cast<plat::Window*>(uintptr_t(0x1230));

inline void Put16(std::vector<uint8_t>& v, uint16_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}
inline void PutBE32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 3; i >= 0; --i)
        v.push_back(uint8_t(x >> (8 * i)));
}
inline void PutTag(std::vector<uint8_t>& v, const char* t) { v.insert(v.end(), t, t + 4); }

inline void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// "fmt " chunk of `size` bytes (16, 18, 40 ...) with the given tag.
inline std::vector<uint8_t> FmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t size = 16)
{
    std::vector<uint8_t> c;
    PutTag(c, "fmt ");
    Put32(c, size);
    Put16(c, tag);
    Put16(c, channels);
    Put32(c, rate);
    Put32(c, rate * channels * bits / 8);
    Put16(c, uint16_t(channels * bits / 8));
    Put16(c, bits);
    c.resize(c.size() + (size - 16), 0);
    return c;
}

inline std::vector<uint8_t> DataChunk(const std::vector<uint8_t>& pcm)
{
    std::vector<uint8_t> c;
    PutTag(c, "data");
    Put32(c, uint32_t(pcm.size()));
    c.insert(c.end(), pcm.begin(), pcm.end());
    return c;
}

inline std::vector<uint8_t> Wave(const std::vector<std::vector<uint8_t>>& chunks)
{
    std::vector<uint8_t> w;
    PutTag(w, "RIFF");
    size_t total = 4;
    for (const auto& c : chunks)
        total += c.size();
    Put32(w, uint32_t(total));
    PutTag(w, "WAVE");
    for (const auto& c : chunks)
        w.insert(w.end(), c.begin(), c.end());
    return w;
}

// 16-bit mono samples as bytes.
inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& s)
{
    std::vector<uint8_t> out;
    for (int16_t x : s)
        Put16(out, uint16_t(x));
    return out;
}

// Clock, folders and the manager's surroundings for one test.
class SoundFixture : public ::testing::Test
{
protected:
    plat::ManualClock clock{uint64_t(1000000) * 1000};
    std::string dir;     // relative to the build folder, like "res/sounds"
    fs::path userFolder; // the per-user data folder

    void SetUp() override
    {
        plat::SetClock(&clock);
        char name[16];
        std::snprintf(name, sizeof name, "q%05d", int(::getpid() % 100000));
        dir = name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        userFolder = fs::absolute(dir + "_user");
        fs::remove_all(userFolder);
        fs::create_directories(userFolder);
        SetAppDataFolder(userFolder.string());
    }
    void TearDown() override
    {
        SetAppDataFolder("");
        fs::remove_all(dir);
        fs::remove_all(userFolder);
        plat::SetClock(nullptr);
    }

    static size_t LiveBuffers() { return plat::ProcessAudioMixer().GetVoiceCount(); }

    // A 44100 Hz 16-bit mono WAV of `frames` frames of `value`, as "<dir>/<name>.wav"; returns the sound name.
    std::string MakeWave(const std::string& name, uint32_t frames, int16_t value = 1000, uint32_t rate = 44100)
    {
        WriteFile(dir + "/" + name + ".wav",
                  Wave({FmtChunk(1, 1, rate, 16), DataChunk(Pcm16(std::vector<int16_t>(frames, value)))}));
        return dir + "/" + name;
    }

    static plat::WaveFormat FormatOf(plat::IDirectSoundBuffer* b)
    {
        plat::WaveFormat f;
        EXPECT_EQ(b->GetFormat(&f, sizeof f, nullptr), plat::DS_OK);
        return f;
    }

    static std::vector<uint8_t> BytesOf(plat::IDirectSoundBuffer* b)
    {
        void *p1, *p2;
        uint32_t n1, n2;
        EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, plat::DSBLOCK_ENTIREBUFFER), plat::DS_OK);
        std::vector<uint8_t> out(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
        b->Unlock(p1, n1, p2, n2);
        return out;
    }
};

} // namespace soundtest
