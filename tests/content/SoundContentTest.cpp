/*
 * Checks the game's sounds and songs against the text descriptions they are generated from.
 * Recipes() parses the recipe list into ids, formats, lengths and loop flags, and the sound tests
 * walk that list to find the files on disk. Decode() turns an Ogg file into 16-bit samples for the
 * checks of length, loudness and loop seams, while ReadBytes() serves the byte comparisons with
 * freshly generated output. The last tests load the same files through the program's music
 * interface and resource manager, the latter under a temporary application data folder.
 */
#include <gtest/gtest.h>

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = QUORVALE_SOURCE_DIR;
const fs::path kRecipes = kSource / "tools/soundgen/recipes.txt";
const fs::path kSounds = kSource / "res/sounds";

// One line of the recipe list: the words before the first '|', in the order id, format, seconds
// and an optional "loop".
struct Recipe
{
    std::string id, format;
    double seconds = 0;
    bool loop = false;
    // Derives the file name from the id by dropping a leading SND_, lowering the case and adding
    // the format: SND_FON_MAP with format ogg gives fon_map.ogg.
    std::string File() const
    {
        // The game's sounds carry the prefix; the blast game's "slided" is named without it.
        std::string name = id.rfind("SND_", 0) == 0 ? id.substr(4) : id;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return name + "." + format;
    }
};

std::vector<Recipe> Recipes()
{
    std::vector<Recipe> out;
    std::ifstream in(kRecipes);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // Without a '|' find returns npos, and substr then keeps the whole line.
        std::istringstream head(line.substr(0, line.find('|')));
        Recipe r;
        std::string loop;
        head >> r.id >> r.format >> r.seconds >> loop;
        r.loop = loop == "loop";
        out.push_back(r);
    }
    return out;
}

// A file that cannot be opened gives an empty vector rather than an error, so two missing files
// would compare equal; the generator tests therefore also check that the generated bytes are not
// empty.
std::vector<uint8_t> ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The decoded samples of an Ogg Vorbis file (mono expected), read the way the game's decoder reads.
struct Decoded
{
    int channels = 0;
    long rate = 0;
    // Channels are interleaved, so a stereo file has two entries for each moment in time.
    std::vector<int16_t> samples;
};

size_t ReadCb(void* ptr, size_t size, size_t n, void* f) { return std::fread(ptr, size, n, static_cast<FILE*>(f)); }
int SeekCb(void* f, ogg_int64_t off, int whence) { return std::fseek(static_cast<FILE*>(f), long(off), whence); }
int CloseCb(void* f) { return std::fclose(static_cast<FILE*>(f)); }
long TellCb(void* f) { return std::ftell(static_cast<FILE*>(f)); }

// Returns true only when the whole file was decoded: a file that does not open, is not Vorbis or
// stops early gives false, in the last case with out already filled in part.
bool Decode(const fs::path& p, Decoded& out)
{
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f)
        return false;
    OggVorbis_File vf;
    // A failed open leaves the FILE with the caller, hence the fclose here; after a successful one
    // ov_clear closes it through CloseCb.
    if (ov_open_callbacks(f, &vf, nullptr, 0, {ReadCb, SeekCb, CloseCb, TellCb}) < 0) {
        std::fclose(f);
        return false;
    }
    vorbis_info* vi = ov_info(&vf, -1);
    out.channels = vi->channels;
    out.rate = vi->rate;
    out.samples.resize(size_t(ov_pcm_total(&vf, -1)) * size_t(vi->channels));
    size_t done = 0;
    int section = 0;
    while (done < out.samples.size()) {
        // ov_read may return far less than asked for, so it is called until the buffer is full. It
        // takes and returns bytes while done counts 16-bit samples: 4096 bytes move done on by
        // 2048. Zero means the end of the stream and a negative value an error, and both end the
        // loop.
        const long n = ov_read(&vf, reinterpret_cast<char*>(out.samples.data() + done),
                               int((out.samples.size() - done) * 2), &section);
        if (n <= 0)
            break;
        done += size_t(n) / 2;
    }
    ov_clear(&vf);
    return done == out.samples.size();
}

TEST(SoundContent, EverySoundIdHasOneGeneratedFile)
{
    const auto recipes = Recipes();
    EXPECT_EQ(recipes.size(), 80u);
    std::set<std::string> ids, files;
    for (const Recipe& r : recipes) {
        if (r.id != "slided") {
            EXPECT_EQ(r.id.rfind("SND_", 0), 0u) << r.id;
        }
        EXPECT_TRUE(ids.insert(r.id).second) << "twice: " << r.id;
        files.insert(r.File());
        EXPECT_TRUE(fs::is_regular_file(kSounds / r.File())) << r.File();
    }
    // The other direction: a file left in the folder after its recipe was removed or renamed fails
    // here.
    for (const auto& e : fs::directory_iterator(kSounds))
        EXPECT_TRUE(files.count(e.path().filename().string())) << "not made by a recipe: " << e.path();
}

TEST(SoundContent, OggSoundsDecodeToTheirLength)
{
    for (const Recipe& r : Recipes()) {
        if (r.format != "ogg")
            continue;
        Decoded d;
        ASSERT_TRUE(Decode(kSounds / r.File(), d)) << r.File();
        EXPECT_EQ(d.channels, 1) << r.File();
        EXPECT_EQ(d.rate, 22050) << r.File();
        // The files are mono, so the sample count is seconds times the rate, rounded to the
        // nearest: 0.125 s would be 2756.25 and must decode to 2756.
        EXPECT_EQ(d.samples.size(), size_t(std::lround(r.seconds * 22050))) << r.File();
    }
}

TEST(SoundContent, LoopsRunOnFromTheirEndIntoTheirStart)
{
    const std::set<std::string> expected = {"SND_FON",  "SND_FON_DESERT", "SND_FON_MAP", "SND_FON_MOUNTAINS",
                                            "SND_FON_SNOW", "SND_RAIN",  "SND_SANDSTORM", "SND_ROCKET"};
    std::set<std::string> loops;
    for (const Recipe& r : Recipes()) {
        if (!r.loop)
            continue;
        loops.insert(r.id);
        EXPECT_GE(r.seconds, 4.0) << r.id;
        EXPECT_LE(r.seconds, 8.0) << r.id;
        Decoded d;
        ASSERT_TRUE(Decode(kSounds / r.File(), d)) << r.File();
        ASSERT_GT(d.samples.size(), 2u);
        // The largest step between neighbouring samples is the measure for the seam. If it is 900,
        // a sound ending at 500 and starting at -300 passes with a jump of 800, while a start at
        // -500 would jump 1000, more than anything inside the sound, and fail.
        int largest = 0;
        for (size_t i = 1; i < d.samples.size(); ++i)
            largest = std::max(largest, std::abs(d.samples[i] - d.samples[i - 1]));
        EXPECT_LE(std::abs(d.samples.front() - d.samples.back()), largest) << r.id;
    }
    EXPECT_EQ(loops, expected);
}

TEST(SoundContent, GeneratorGivesTheCommittedBytesEveryRun)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/soundgen";
    ASSERT_TRUE(fs::exists(tool)) << "soundgen was not built (libvorbis missing: scripts/deps.sh installs it)";
    const fs::path out = fs::temp_directory_path() / ("quorvale_soundgen_" + std::to_string(::getpid()));
    for (const char* run : {"a", "b"}) {
        const std::string cmd = tool.string() + " " + kRecipes.string() + " " + (out / run).string() + " >/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    for (const Recipe& r : Recipes()) {
        const auto a = ReadBytes(out / "a" / r.File());
        EXPECT_FALSE(a.empty()) << r.File();
        EXPECT_EQ(a, ReadBytes(out / "b" / r.File())) << r.File();
        EXPECT_EQ(a, ReadBytes(kSounds / r.File())) << r.File() << " differs from its recipe's output";
    }
    fs::remove_all(out);
}

} // namespace

namespace {

const fs::path kMusic = kSource / "res/music";
const char* const kSongs[] = {"menu.ogg", "game01.ogg", "game02.ogg", "game03.ogg", "game04.ogg"};

TEST(SoundContent, SongsAreStereoOfHalfAMinuteToAMinuteWithoutAFullScaleSample)
{
    for (const char* song : kSongs) {
        Decoded d;
        ASSERT_TRUE(Decode(kMusic / song, d)) << song;
        EXPECT_EQ(d.channels, 2) << song;
        EXPECT_EQ(d.rate, 44100) << song;
        const double seconds = double(d.samples.size()) / 2.0 / 44100.0;
        EXPECT_GE(seconds, 30.0) << song;
        EXPECT_LE(seconds, 60.0) << song;
        const auto [low, high] = std::minmax_element(d.samples.begin(), d.samples.end());
        // These are the limits of a 16-bit sample, and a peak that touches them is taken as
        // clipped. The floor of 8000 is about a quarter of full scale.
        EXPECT_GT(*low, -32768) << song << " clips";
        EXPECT_LT(*high, 32767) << song << " clips";
        EXPECT_GT(*high, 8000) << song << " is nearly silent";
    }
    for (const auto& e : fs::directory_iterator(kMusic))
        EXPECT_NE(std::find(std::begin(kSongs), std::end(kSongs), e.path().filename().string()), std::end(kSongs))
            << "not one of the game's songs: " << e.path();
}

TEST(SoundContent, SongGeneratorGivesTheCommittedBytes)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/musicgen";
    ASSERT_TRUE(fs::exists(tool)) << "musicgen was not built (libvorbis missing: scripts/deps.sh installs it)";
    // The menu song's score alone (rendering all five takes long in a sanitizer build).
    const fs::path work = fs::temp_directory_path() / ("quorvale_musicgen_" + std::to_string(::getpid()));
    // The tool is given a folder of scores, so a folder holding only the menu's score limits the
    // run to that song.
    fs::create_directories(work / "scores");
    fs::copy_file(kSource / "tools/musicgen/scores/menu.txt", work / "scores/menu.txt");
    const std::string cmd = tool.string() + " " + (work / "scores").string() + " " + (work / "out").string() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto made = ReadBytes(work / "out/menu.ogg");
    EXPECT_FALSE(made.empty());
    EXPECT_EQ(made, ReadBytes(kMusic / "menu.ogg")) << "menu.ogg differs from its score's output";
    fs::remove_all(work);
}

} // namespace

#include "duzeze/appframework/sound/BassMusicInterface.h"

namespace {

TEST(SoundContent, TheMusicInterfaceLoadsTheFiveSongs)
{
    Kit::BassMusicInterface music(nullptr);
    const char* const songs[] = {"res/music/menu.ogg", "res/music/game01.ogg", "res/music/game02.ogg",
                                 "res/music/game03.ogg", "res/music/game04.ogg"};
    for (int id = 0; id < 5; ++id)
        EXPECT_TRUE(music.LoadMusic(id, (kSource / songs[id]).string())) << songs[id];
    music.PlayMusic(0, 0, true);
    EXPECT_TRUE(music.IsPlaying(0));
}

} // namespace

#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/DSoundManager.h"

#include <unistd.h>

namespace {

// The manifest's group "SOUNDS" holds every sound of the recipes under its id, and loads through
// the sound manager as the loading thread loads it; the Ogg sounds land in the converted-sound cache.
TEST(SoundContent, TheManifestLoadsGroupSounds)
{
    const fs::path previous = fs::current_path();
    const fs::path user = fs::temp_directory_path() / ("quorvale_sounds_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id could hold converted sounds already,
    // and the cache checks below would no longer speak for this run.
    fs::remove_all(user);
    fs::create_directories(user);
    fs::current_path(kSource);
    SetAppDataFolder(user.string() + "/");
    apptest::BoxRecorder boxes;
    {
        // The inner block destroys the app before the data folder and working directory are put
        // back and the temporary folder is deleted.
        Kit::AppBase app;
        app.mSoundManager = new Kit::DSoundManager(reinterpret_cast<plat::Window*>(uintptr_t(0x10)), false);
        Kit::ResourceManager& rm = *app.mResourceManager;
        ASSERT_TRUE(rm.ParseManifestFile("res/xml/resources.xml")) << rm.GetErrorText();
        std::set<std::string> inGroup;
        for (const auto& [id, res] : rm.GetSoundMap())
            if (res->mGroup == "SOUNDS") inGroup.insert(id);
        std::set<std::string> recipes;
        for (const Recipe& r : Recipes())
            recipes.insert(r.id);
        EXPECT_EQ(inGroup, recipes);
        EXPECT_EQ(rm.GetNumResources("SOUNDS"), 80);

        ASSERT_TRUE(rm.LoadResources("SOUNDS")) << rm.GetErrorText();
        std::set<int> ids;
        for (const Recipe& r : Recipes()) {
            const int id = rm.GetSoundThrow(r.id);
            EXPECT_TRUE(ids.insert(id).second) << r.id << " shares id " << id;
            // SND_RAIN as an ogg would map to cached/res/sounds/rain.wav. A sound in another
            // format must leave no such file.
            const std::string cached = "cached/res/sounds/" + r.File().substr(0, r.File().rfind('.')) + ".wav";
            EXPECT_EQ(fs::exists(user / cached), r.format == "ogg") << cached;
        }
        EXPECT_EQ(app.mSoundManager->GetNumSounds(), 80);
        rm.UnloadGroup("SOUNDS");
        EXPECT_EQ(app.mSoundManager->GetNumSounds(), 0);
    }
    // Both settings outlast this test, so they are restored for the tests that follow in the same
    // process.
    SetAppDataFolder("");
    fs::current_path(previous);
    fs::remove_all(user);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

} // namespace
