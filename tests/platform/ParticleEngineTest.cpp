// The particle engine through a recording device: definitions, emission, board-space particles,
// rendering, determinism, the file cache, refused files and lifetime.
#include "platform/particles/ParticleLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using namespace PyroParticles;
using PyroGraphics::QuadVertex;

// The vertices sit in plain memory that keeps its size, so Lock and Unlock have nothing to do and
// DrawQuads can read back what the engine wrote.
class Buffer : public PyroGraphics::IVertexBuffer
{
public:
    explicit Buffer(size_t bytes) : memory(bytes) {}
    int32_t Lock() override { return 0; }
    int32_t Unlock() override { return 0; }
    void* GetBuffer() override { return memory.data(); }
    std::vector<uint8_t> memory;
};

class Texture : public PyroGraphics::ITexture
{
};

// Records what the engine asks of it; each draw keeps the quads it was given.
class RecordingDevice : public PyroGraphics::IDevice
{
public:
    struct Draw
    {
        int32_t blend = 0;
        std::vector<QuadVertex> vertices;
    };

    // Keeps the latest value of state 4 as the blend of the draws that follow. blend starts at -1,
    // so a draw made before state 4 was set stands out.
    int32_t SetRenderState(int32_t state, int32_t value) override
    {
        states.push_back({state, value});
        blend = state == 4 ? value : blend;
        return 0;
    }
    int32_t CreateVertexBuffer(PyroGraphics::IVertexBuffer** out, uint32_t count, uint32_t size, uint32_t,
                               uint32_t) override
    {
        ++buffersMade;
        *out = new Buffer(size_t(count) * size);
        return 0;
    }
    int32_t CreateTexture(PyroGraphics::ITexture** out, PyroGraphics::CBitmap* bitmap, uint32_t) override
    {
        textureSizes.push_back(int(bitmap->width));
        *out = new Texture();
        return 0;
    }
    // Stores the caller's pointer and copies no pixels, so the memory behind it must last as long
    // as the bitmap's pixels are used.
    int32_t CreateBitmap(PyroGraphics::CBitmap** out, uint32_t* pixels, uint32_t w, uint32_t h, uint32_t f) override
    {
        auto* b = new PyroGraphics::CBitmap();
        b->pixels = pixels;
        b->width = w;
        b->height = h;
        b->format = f;
        *out = b;
        return 0;
    }
    int32_t SetTexture(uint32_t, PyroGraphics::ITexture* t) override
    {
        texture = t;
        return 0;
    }
    // first and count are in quads of four 28-byte vertices, so quad 2 starts at byte 2 x 4 x 28 =
    // 224. The vertices are copied out because the buffer may be filled again later. The resize
    // counts in QuadVertex, so the copy fits only while that is 28 bytes.
    int32_t DrawQuads(PyroGraphics::IVertexBuffer* buffer, uint32_t first, uint32_t count, uint32_t) override
    {
        Draw d;
        d.blend = blend;
        d.vertices.resize(size_t(count) * 4);
        std::memcpy(d.vertices.data(), static_cast<uint8_t*>(buffer->GetBuffer()) + size_t(first) * 4 * 28,
                    d.vertices.size() * 28);
        draws.push_back(std::move(d));
        EXPECT_NE(texture, nullptr) << "a texture is set before the draw";
        return 0;
    }

    int32_t blend = -1;
    PyroGraphics::ITexture* texture = nullptr;
    std::vector<std::pair<int32_t, int32_t>> states;
    std::vector<int> textureSizes;
    std::vector<Draw> draws;
    int buffersMade = 0;
};

// A file that cannot be opened comes back as an empty string, so the trouble shows only when the
// engine loads it.
std::string Fixture(const std::string& name)
{
    std::ifstream in(std::string(QUORVALE_TEST_DATA) + "/fx/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An engine library bound to a recording device, reading files from a table.
struct Engine
{
    // The reader captures this, so an Engine must stay at the address where it was built.
    Engine()
    {
        library = CreateParticleLibraryBackend("engine", 0x1010A);
        library->Init(&device);
        library->SetFileReader([this](const std::string& path, std::string& bytes, std::string&) {
            reads.push_back(path);
            auto it = files.find(path);
            if (it == files.end())
                return false;
            bytes = it->second;
            return true;
        });
    }
    // Files are released while the library still exists, the reverse of what the last test tries.
    // The device is a member and so outlives both.
    ~Engine()
    {
        for (IEffectFile* f : open)
            f->Release();
        DestroyParticleLibrary(library);
    }
    // Loads, creates every emitter.
    std::vector<IEffectEmitter*> Play(const std::string& path)
    {
        // Each load is noted for its own release, so a path played three times is released three
        // times.
        IEffectFile* file = library->LoadEffectFile(path.c_str());
        open.push_back(file);
        file->OnLoaded();
        std::vector<IEffectEmitter*> emitters;
        for (int i = 0; i < file->GetEmitterCount(); ++i)
            emitters.push_back(file->CreateEmitter(file->GetFileEmitter(i)->GetName()));
        file->OnEmittersCreated();
        return emitters;
    }
    // Gives the exception text, or "loaded" when the file was accepted. The name is the same each
    // time: a refused text is not kept, so the next call reads the new one, but a text that loaded
    // stays under the name.
    std::string Refusal(const std::string& text)
    {
        files["bad.pyro"] = text;
        try {
            library->LoadEffectFile("bad.pyro")->Release();
        } catch (const CPyroException& e) {
            return e.GetExceptionMessage();
        }
        return "loaded";
    }

    RecordingDevice device;
    IPyroParticleLibrary* library = nullptr;
    std::map<std::string, std::string> files;
    std::vector<std::string> reads;
    std::vector<IEffectFile*> open;
};

// Steps of 10 ms from t0 at (x, y) until `until` seconds.
void Play(IEffectEmitter* e, float& t, float until, float x = 0, float y = 0, int emitting = 1)
{
    // Half a step of slack absorbs the rounding in the summed t: with until at 0.2 the loop takes
    // twenty steps, even if the sum comes out slightly under 0.2. t is a reference, so the next
    // call goes on from there.
    while (t + 0.005f < until) {
        t += 0.01f;
        e->Update(t, 0.01f, x, y, 0, emitting);
    }
}

TEST(ParticleEngine, ABurstOnlyEmitterEndsOnceItsLongestLifeIsPast)
{
    Engine engine;
    engine.files["res/fx/burst.pyro"] = Fixture("burst.pyro");
    IEffectEmitter* e = engine.Play("res/fx/burst.pyro")[0];
    float t = 0;
    Play(e, t, 0.01f);
    EXPECT_EQ(e->HasParticles(), 1);
    Play(e, t, 0.69f); // the second burst at 0.2 s lives up to 0.5 s
    EXPECT_EQ(e->HasParticles(), 1);
    // The latest possible death is 0.2 + 0.5 = 0.7 s, and the checks at 0.69 and 0.75 stand on
    // either side of it.
    Play(e, t, 0.75f);
    EXPECT_EQ(e->HasParticles(), 0);
}

TEST(ParticleEngine, NotEmittingSpawnsNothingWhileLiveParticlesGoOn)
{
    Engine engine;
    engine.files["s.pyro"] = Fixture("stream.pyro");
    IEffectEmitter* e = engine.Play("s.pyro")[0];
    float t = 0;
    Play(e, t, 0.2f);
    e->Render();
    const size_t live = engine.device.draws.back().vertices.size() / 4;
    EXPECT_NEAR(double(live), 20.0, 1.0);
    Play(e, t, 0.4f, 0, 0, 0);
    e->Render();
    EXPECT_EQ(engine.device.draws.back().vertices.size() / 4, live) << "none died yet, none came";
    EXPECT_EQ(e->HasParticles(), 1);
    // The last births were at about 0.2 s, so 0.75 s leaves them some 0.55 s to die out, and with
    // emission off none replace them.
    Play(e, t, 0.75f, 0, 0, 0);
    EXPECT_EQ(e->HasParticles(), 0);
}

TEST(ParticleEngine, ARestartFiresTheBurstsAgainWithoutReadingTheFileAgain)
{
    Engine engine;
    engine.files["b.pyro"] = Fixture("burst.pyro");
    IEffectEmitter* e = engine.Play("b.pyro")[0];
    float t = 0;
    Play(e, t, 1.0f);
    ASSERT_EQ(e->HasParticles(), 0);
    // Setting the clock back is the whole restart: the emitter sees its time argument fall from
    // 1.0 to 0.01 and no other call tells it.
    t = 0;
    Play(e, t, 0.01f);
    e->Render();
    EXPECT_EQ(engine.device.draws.back().vertices.size() / 4, 10u);
    EXPECT_EQ(engine.reads.size(), 1u);
}

TEST(ParticleEngine, ParticlesStayWhereTheyWereBornWhenTheEffectMoves)
{
    Engine engine;
    engine.files["s.pyro"] = Fixture("stream.pyro");
    IEffectEmitter* e = engine.Play("s.pyro")[0];
    float t = 0;
    Play(e, t, 0.1f, 100, 50);
    Play(e, t, 0.2f, 300, 50);
    e->Render();
    int nearOld = 0, nearNew = 0;
    // The stream makes about one particle a step, so some ten are born at x = 100 and ten at 300.
    // Had they moved with the effect, the first ten would be near 300 as well and nearOld would be
    // 0.
    for (size_t i = 0; i < engine.device.draws.back().vertices.size(); i += 4) {
        const QuadVertex* q = &engine.device.draws.back().vertices[i];
        const float cx = (q[0].x + q[1].x + q[2].x + q[3].x) / 4.0f;
        if (cx < 110) ++nearOld;
        if (cx > 280) ++nearNew;
    }
    EXPECT_GE(nearOld, 8);
    EXPECT_GE(nearNew, 1);
}

// Gravity pulls along its own sign, screen y growing downwards: sparks with a positive y gravity
// fall, a negative one makes smoke rise, x drifts the same way; drag slows them.
TEST(ParticleEngine, GravityPullsParticlesAlongItsSign)
{
    struct Case
    {
        const char* gravity;
        const char* drag;
        float dx, dy; // where the still-born particle is after 0.5 s: g t^2 / 2, less with drag
    };
    // From rest, 0.5 s under 200 gives 200 x 0.25 / 2 = 25, and under 80 gives 10. Drag 1 slows in
    // proportion to the speed, so the fall is 200 x (0.5 - 1 + e^-0.5) = 200 x 0.1065 = 21.3.
    const Case cases[] = {
        {"0 200", "0", 0.0f, 25.0f},
        {"0 -200", "0", 0.0f, -25.0f},
        {"80 0", "0", 10.0f, 0.0f},
        {"0 200", "1", 0.0f, 21.3f},
    };
    for (const Case& c : cases) {
        Engine engine;
        // One burst of one particle with speed 0 leaves gravity and drag as the only causes of
        // motion, and a life of 2 s outlasts the half second measured.
        engine.files["g.pyro"] = std::string("<effect version=\"1\" seed=\"5\">") +
                                 "<emitter name=\"spark\" texture=\"square\" texture_size=\"8\" start=\"0\" "
                                 "duration=\"0\" rate=\"0\" burst=\"1\" max=\"1\" life=\"2 2\" speed=\"0 0\" "
                                 "size=\"2 2\" gravity=\"" +
                                 c.gravity + "\" drag=\"" + c.drag + "\"><color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>";
        IEffectEmitter* e = engine.Play("g.pyro")[0];
        float t = 0;
        Play(e, t, 0.01f, 100, 100);
        Play(e, t, 0.51f, 100, 100);
        e->Render();
        ASSERT_EQ(engine.device.draws.back().vertices.size(), 4u) << c.gravity;
        const QuadVertex* q = engine.device.draws.back().vertices.data();
        const float cx = (q[0].x + q[1].x + q[2].x + q[3].x) / 4.0f;
        const float cy = (q[0].y + q[1].y + q[2].y + q[3].y) / 4.0f;
        // 1.5 px allows for the error of stepwise integration and still tells 21.3 from 25, which
        // lie 3.7 apart.
        EXPECT_NEAR(cx - 100.0f, c.dx, 1.5f) << c.gravity << " drag " << c.drag;
        EXPECT_NEAR(cy - 100.0f, c.dy, 1.5f) << c.gravity << " drag " << c.drag;
    }
}

TEST(ParticleEngine, RendersQuadsWithTheLayoutStateAndNoInvisibleOnes)
{
    Engine engine;
    engine.files["f.pyro"] = Fixture("fading.pyro");
    engine.files["b.pyro"] = Fixture("burst.pyro");
    IEffectEmitter* fading = engine.Play("f.pyro")[0];
    float t = 0;
    Play(fading, t, 0.3f);
    fading->Render();
    EXPECT_TRUE(engine.device.draws.empty()) << "every particle has alpha 0";
    Play(fading, t, 0.8f);
    fading->Render();
    ASSERT_EQ(engine.device.draws.size(), 1u);
    EXPECT_EQ(engine.device.draws[0].blend, 0) << "normal blend";
    for (const QuadVertex& v : engine.device.draws[0].vertices)
        EXPECT_NE(v.color >> 24, 0u);
    // Corners A, B, C, D with texture positions (0,0), (1,0), (1,1), (0,1).
    const QuadVertex* q = engine.device.draws[0].vertices.data();
    EXPECT_EQ(q[0].u, 0.0f);
    EXPECT_EQ(q[1].u, 1.0f);
    EXPECT_EQ(q[2].v, 1.0f);
    EXPECT_EQ(q[3].u, 0.0f);
    EXPECT_EQ(q[3].v, 1.0f);

    IEffectEmitter* burst = engine.Play("b.pyro")[0];
    t = 0;
    Play(burst, t, 0.05f);
    burst->Render();
    EXPECT_EQ(engine.device.states.back(), std::make_pair(4, 1)) << "additive";
    EXPECT_EQ(engine.device.textureSizes, (std::vector<int>{8, 8}));
}

TEST(ParticleEngine, TwoRunsWithOneSeedGiveTheSameVertexBytes)
{
    std::vector<std::vector<QuadVertex>> runs;
    // Each run gets a fresh engine, so nothing the first one left behind, such as a random
    // generator's state, can reach the second.
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        engine.files["b.pyro"] = Fixture("burst.pyro");
        IEffectEmitter* e = engine.Play("b.pyro")[0];
        float t = 0;
        Play(e, t, 0.3f, 40, 60);
        e->Render();
        runs.push_back(engine.device.draws.back().vertices);
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // The sizes are asserted equal first because memcmp reads the length of runs[0] from both.
    // Comparing bytes is stricter than comparing floats, as 0.0 and -0.0 differ here.
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(QuadVertex)), 0);
}

TEST(ParticleEngine, APathIsReadOnceAndWithoutItsLeadingDotSlash)
{
    Engine engine;
    engine.files["res/fx/X.pyro"] = Fixture("burst.pyro");
    // The table holds only the spelling without "./", so the first load works only if the prefix
    // is cut before the reader is asked.
    engine.Play("./res/fx/X.pyro");
    engine.Play("./res/fx/X.pyro");
    engine.Play("res/fx/X.pyro");
    EXPECT_EQ(engine.reads, (std::vector<std::string>{"res/fx/X.pyro"}));
    EXPECT_EQ(engine.device.textureSizes.size(), 1u) << "textures once per definition";
    EXPECT_EQ(engine.device.buffersMade, 3) << "one buffer per emitter made";
}

TEST(ParticleEngine, WithoutAReaderTheFolderIsRead)
{
    IPyroParticleLibrary* library = CreateParticleLibrary(0x1010A);
    ASSERT_NE(library, nullptr);
    const std::string path = std::string(QUORVALE_TEST_DATA) + "/fx/two_stages.pyro";
    IEffectFile* file = library->LoadEffectFile(path.c_str());
    EXPECT_EQ(file->GetEmitterCount(), 2);
    file->Release();
    EXPECT_THROW(library->LoadEffectFile("no/such/file.pyro"), CPyroException);
    DestroyParticleLibrary(library);
    EXPECT_EQ(CreateParticleLibrary(0x10109), nullptr);
    EXPECT_EQ(CreateParticleLibraryBackend("nosuch", 0x1010A), nullptr);
}

TEST(ParticleEngine, AnEffectWhoseSecondEmitterStartsLaterDoesNotEndEarly)
{
    Engine engine;
    engine.files["t.pyro"] = Fixture("two_stages.pyro");
    std::vector<IEffectEmitter*> e = engine.Play("t.pyro");
    float t = 0;
    for (int i = 0; i < 45; ++i) {
        t += 0.01f;
        for (IEffectEmitter* em : e) em->Update(t, 0.01f, 0, 0, 0, 1);
    }
    EXPECT_EQ(e[0]->HasParticles(), 0);
    EXPECT_EQ(e[1]->HasParticles(), 1) << "its burst lies ahead";
    // An effect goes on while one of its emitters does. HasParticles answers 1 for a burst still
    // to come, so a quiet start is not taken for the end.
    EXPECT_EQ(e[1]->HasParticles() || e[0]->HasParticles(), 1);
}

TEST(ParticleEngine, AZeroStepChangesNothingAndLongStepsAreIntegratedInParts)
{
    Engine engine;
    engine.files["b.pyro"] = Fixture("burst.pyro");
    std::vector<IEffectEmitter*> a = engine.Play("b.pyro");
    // A step of zero length brings out nothing, though the first burst shows after a step of 0.01
    // s in the tests above.
    a[0]->Update(0.0f, 0.0f, 0, 0, 0, 1);
    a[0]->Render();
    EXPECT_TRUE(engine.device.draws.empty());
    a[0]->Update(0.25f, 0.25f, 0, 0, 0, 1); // one long step: both bursts
    a[0]->Render();
    ASSERT_EQ(engine.device.draws.size(), 1u);
    // Ten from the first burst plus five from the one at 0.2 s, so a single step of 0.25 s must
    // not skip what falls inside it.
    EXPECT_EQ(engine.device.draws[0].vertices.size() / 4, 15u);
}

TEST(ParticleEngine, RefusesBadFilesNamingFileAndLine)
{
    Engine engine;
    const std::string head = "<effect version=\"1\">\n";
    const std::string emitter = "<emitter name=\"a\" rate=\"1\">\n<color t=\"0\" argb=\"FFFFFFFF\"/>\n</emitter>\n";
    struct Row
    {
        const char* what;
        std::string text;
        std::string message;
    };
    const Row rows[] = {
        {"no emitter", head + "</effect>\n", ": bad.pyro:1: no emitter"},
        {"unknown attribute", head + "<emitter name=\"a\" colour=\"1\">\n</emitter></effect>",
         ": bad.pyro:2: unknown attribute 'colour'"},
        {"rate abc", head + "<emitter name=\"a\"\n rate=\"abc\">\n<color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>",
         ": bad.pyro:3: bad value for 'rate'"},
        {"max 5000", head + "<emitter name=\"a\" max=\"5000\">\n<color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>",
         ": bad.pyro:2: bad value for 'max'"},
        {"argb of seven digits", head + "<emitter name=\"a\">\n<color t=\"0\" argb=\"FFFFFFF\"/></emitter></effect>",
         ": bad.pyro:3: bad value for 'argb'"},
        {"truncated", head + emitter.substr(0, 40), ": bad.pyro:3: unexpected end of file"},
        {"unknown element", head + "<spark/>\n</effect>", ": bad.pyro:2: unknown element 'spark'"},
        {"texture too large", head + "<emitter name=\"a\" texture_size=\"256\">\n<color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>",
         ": bad.pyro:2: bad value for 'texture_size'"},
        {"not finite", head + "<emitter name=\"a\" speed=\"0 inf\">\n<color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>",
         ": bad.pyro:2: bad value for 'speed'"},
        {"a control character in a name", head + "<emitter name=\"a\x01b\"><color t=\"0\" argb=\"FFFFFFFF\"/></emitter></effect>",
         ": bad.pyro:2: bad value for 'name'"},
        {"no colour", head + "<emitter name=\"a\"/>\n</effect>", ": bad.pyro:2: emitter 'a' has no colour"},
        {"seventeen emitters",
         [&] {
             std::string s = head;
             for (int i = 0; i < 17; ++i)
                 s += "<emitter name=\"e" + std::to_string(i) + "\"><color t=\"0\" argb=\"FFFFFFFF\"/></emitter>\n";
             return s + "</effect>";
         }(),
         ": bad.pyro:18: more than 16 emitters"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(engine.Refusal(row.text), row.message) << row.what;
    // The shared head and emitter load once properly closed, so the refusals above come from the
    // planted errors. This stands after the rows because bad.pyro stays loaded from here on.
    EXPECT_EQ(engine.Refusal(head + emitter + "</effect>"), "loaded");

    engine.files["b.pyro"] = Fixture("burst.pyro");
    IEffectFile* file = engine.library->LoadEffectFile("b.pyro");
    try {
        file->CreateEmitter("nosuch");
        ADD_FAILURE() << "an unknown emitter name is refused";
    } catch (const CPyroException& e) {
        EXPECT_EQ(std::string(e.GetExceptionMessage()), ": b.pyro: no emitter 'nosuch'");
    }
    file->Release();
}

// The budgets over a whole file, at and just past each: the pools' particles together (8192), and
// the pixels they may cover (1800000: "max" x (width + 4) x length, the width 1.2 x the larger
// size, the length stretched at the fastest speed). A file past one is refused at the emitter that
// passes it, naming the budget.
TEST(ParticleEngine, RefusesAFileThatAsksMoreOfAFrameThanTheBudgets)
{
    // One emitter a line after the root's; each gets "max" and the other attributes of its entry.
    const auto file = [](const std::vector<std::pair<int, std::string>>& emitters) {
        std::string s = "<effect version=\"1\">\n";
        for (size_t i = 0; i < emitters.size(); ++i)
            s += "<emitter name=\"e" + std::to_string(i) + "\" max=\"" + std::to_string(emitters[i].first) +
                 "\" " + emitters[i].second + "><color t=\"0\" argb=\"FFFFFFFF\"/></emitter>\n";
        return s + "</effect>";
    };
    // Makes count pools of max particles and replaces the last one's max by last, so that a budget
    // can be passed by one particle at the last emitter. count must be at least 1, as back() needs
    // an element.
    const auto pools = [](int count, int max, int last, const std::string& attributes) {
        std::vector<std::pair<int, std::string>> e(size_t(count), {max, attributes});
        e.back().first = last;
        return e;
    };
    const std::string particles =
        ": the emitters' pools hold more than 8192 particles together (the sum of 'max')";
    const std::string pixels =
        ": the emitters' particles may cost more than 1800000 pixels of drawing together (the "
        "sum of 'max' x the drawn size of a particle)";
    // Width 1.2 x 25 = 30 and length 60 cost (30 + 4) x 60 = 2040 pixels each: 882 make 1799280
    // and 883 make 1801320.
    const std::string streak = "size=\"25 25\" stretch=\"1\" speed=\"0 100\"";
    struct Row
    {
        const char* what;
        std::string text;
        std::string message;
    };
    // Size 0 costs (0 + 4) x 0 = 0 pixels, which leaves only the particle budget on trial. Size 30
    // is drawn 36 wide and long, (36 + 4) x 36 = 1440, and 1250 of these are exactly 1800000.
    // Gravity raises the fastest speed above 100, and 882 streaks have room for hardly 0.02 px
    // more length. The thin streaks are 0.6 wide: without the added 4 they would cost 252000, with
    // it 700 x 4.6 x 600 = 1932000.
    const Row rows[] = {
        {"8 pools of 1024: 8192 particles", file(pools(8, 1024, 1024, "size=\"0 0\"")), "loaded"},
        {"8 pools, the last of 1025", file(pools(8, 1024, 1025, "size=\"0 0\"")), ": bad.pyro:9" + particles},
        {"1250 particles of 30 px: 1800000 pixels", file(pools(2, 625, 625, "size=\"30 30\"")), "loaded"},
        {"1251 particles of 30 px", file(pools(2, 625, 626, "size=\"30 30\"")), ": bad.pyro:3" + pixels},
        {"1251 particles shrinking from 30 px", file(pools(2, 625, 626, "size=\"30 0\"")),
         ": bad.pyro:3" + pixels},
        {"1251 particles growing to 30 px", file(pools(2, 625, 626, "size=\"0 30\"")),
         ": bad.pyro:3" + pixels},
        {"882 streaks of 30 x 60 px", file(pools(1, 882, 882, streak)), "loaded"},
        {"883 streaks of 30 x 60 px", file(pools(1, 882, 883, streak)), ": bad.pyro:2" + pixels},
        {"882 streaks that gravity lengthens over their life",
         file(pools(1, 882, 882, streak + " gravity=\"0 10\" life=\"1 1\"")), ": bad.pyro:2" + pixels},
        {"700 thin streaks of 600 px",
         file(pools(1, 700, 700, "size=\"0.5 0.5\" stretch=\"100\" speed=\"1000 1000\"")),
         ": bad.pyro:2" + pixels},
    };
    for (const Row& row : rows) {
        Engine engine; // a file that loads stays loaded under its name
        EXPECT_EQ(engine.Refusal(row.text), row.message) << row.what;
    }
}

TEST(ParticleEngine, AFileReleasedAfterTheLibraryIsGoneIsClean)
{
    RecordingDevice device;
    IPyroParticleLibrary* library = CreateParticleLibrary(0x1010A);
    library->Init(&device);
    const std::string text = Fixture("burst.pyro");
    library->SetFileReader([&](const std::string&, std::string& bytes, std::string&) {
        bytes = text;
        return true;
    });
    // Engine would release the file before the library, so this test holds both itself to turn the
    // order round.
    IEffectFile* file = library->LoadEffectFile("b.pyro");
    file->OnLoaded();
    IEffectEmitter* e = file->CreateEmitter("pop");
    // The update makes particles, without which the Render below would draw nothing in any case.
    e->Update(0.1f, 0.1f, 0, 0, 0, 1);
    const size_t drawsBefore = device.draws.size();
    DestroyParticleLibrary(library);
    e->Render(); // no device any more: nothing drawn
    EXPECT_EQ(device.draws.size(), drawsBefore);
    file->Release();
}

} // namespace
