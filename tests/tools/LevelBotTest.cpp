// leveldemo --bot: the scripted player wins levels 1 to 4 headless with the mouse only, and two
// runs are the same run.
#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(QUORVALE_BINARY_DIR) / "tools/leveldemo";
const fs::path kSource = QUORVALE_SOURCE_DIR;

// One logged event: its code, first parameter and text, and the update it came in (which the
// comparison leaves out).
struct Logged
{
    int code = 0;
    long param = 0;
    std::string text;
    int update = 0;
    bool operator==(const Logged& other) const
    {
        return code == other.code && param == other.param && text == other.text;
    }
};

struct BotRun
{
    int status = -1;
    std::string out;
    std::string err;
    std::vector<Logged> events;
    std::vector<std::pair<int, std::string>> loops; // (update, "start" or "stop") of "SND_ROCKET"
    std::vector<std::string> sounds;                // every sound played, in order
    std::vector<std::string> loopStarts;            // every loop started, in order
    std::vector<std::string> popups;                // "tutorial <text id>" and "pressed <kind>"
    ImageLib::ImagePtr picture;
};

class LevelBot : public testing::Test
{
protected:
    fs::path folder =
        fs::path(QUORVALE_BINARY_DIR) /
        ("levelbot_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid()));
    LevelBot() { fs::create_directories(folder); }
    ~LevelBot() override { fs::remove_all(folder); }

    // `drawing` chooses which frames are drawn: "--draw-only-shots" (those before the pictures
    // and the end) or "--no-draw" (only the end's).
    BotRun Run(const std::string& name, int levelNumber = 1, int frames = 40000,
               const std::string& drawing = "--draw-only-shots", const fs::path& root = kSource,
               const std::string& pace = "")
    {
        const fs::path data = folder / (name + "_data"), run = folder / (name + "_run");
        fs::create_directories(data);
        fs::create_directories(run);
        const fs::path shot = folder / (name + ".png"), err = folder / (name + ".txt");
        const std::string cmd = "cd '" + root.string() + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + run.string() + "' '" +
                                kTool.string() +
                                "' --level " + std::to_string(levelNumber) + " --bot " + pace + " --fast --events --sounds " + drawing + " --frames " + std::to_string(frames) +
                                " --screenshot '" +
                                shot.string() + "' 2>'" + err.string() + "'";
        BotRun result;
        result.out = testrun::RunCommand(cmd, result.status);
        result.err = testrun::ReadText(err);
        std::istringstream lines(result.err);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("loop ", 0) == 0) {
                // "loop <update> start|stop <id>"
                std::istringstream words(line);
                std::string word, what, id;
                int update = 0;
                words >> word >> update >> what >> id;
                if (id == "SND_ROCKET") result.loops.emplace_back(update, what);
                if (what == "start") result.loopStarts.push_back(id);
                continue;
            }
            if (line.rfind("sound ", 0) == 0 || line.rfind("popup ", 0) == 0) {
                // "sound <update> <id>", "popup <update> tutorial <id>" or "popup <update> pressed <kind>"
                std::istringstream words(line);
                std::string word, rest;
                int update = 0;
                words >> word >> update;
                std::getline(words >> std::ws, rest);
                (word == "sound" ? result.sounds : result.popups).push_back(rest);
                continue;
            }
            if (line.rfind("event ", 0) != 0) continue;
            // "event <update> <code> <name> <param1>[ <text>]"
            std::istringstream words(line);
            std::string word, name;
            Logged entry;
            words >> word >> entry.update >> entry.code >> name >> entry.param;
            std::getline(words >> std::ws, entry.text);
            result.events.push_back(entry);
        }
        result.picture = ImageLib::ReadPNGImage(shot.string());
        return result;
    }
};

// The bot's whole games that show further levels are won and that a run repeats exactly: they play
// once, in the release build (the sanitizer build keeps level 1's win).
class LevelBotWholeRun : public LevelBot
{};

size_t Find(const std::vector<Logged>& log, int code, const std::string& text = "", size_t from = 0)
{
    for (size_t i = from; i < log.size(); ++i)
        if (log[i].code == code && (text.empty() || log[i].text == text)) return i;
    return log.size();
}

long Count(const std::vector<Logged>& log, int code, const std::string& text = "")
{
    return std::count_if(log.begin(), log.end(),
                         [&](const Logged& e) { return e.code == code && (text.empty() || e.text == text); });
}

TEST_F(LevelBot, WinsLevel1)
{
    const BotRun run = Run("won");
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    int level = 0, state = 0, score = 0;
    const size_t at = run.out.find("result ");
    ASSERT_NE(at, std::string::npos) << run.out;
    ASSERT_EQ(3, std::sscanf(run.out.c_str() + at, "result %d state %d score %d", &level, &state, &score));
    EXPECT_EQ(1, level);
    EXPECT_EQ(2, state) << "more than 0.3 of the clock should be left";
    EXPECT_GT(score, 0);

    const std::vector<Logged>& log = run.events;
    // The start in order, before any order is given.
    size_t previous = 0;
    for (int code : {63, 55, 56, 64}) {
        const size_t position = Find(log, code);
        ASSERT_LT(position, log.size()) << code;
        EXPECT_GE(position, previous) << code;
        previous = position;
    }
    EXPECT_LT(previous, Find(log, 17));
    EXPECT_LT(previous, Find(log, 44));
    // Every gathering trip was ordered: a 17 before each 19, one each.
    size_t orders = 0, trips = 0;
    for (const Logged& event : log) {
        if (event.code == 17) ++orders;
        if (event.code == 19) {
            ++trips;
            EXPECT_GE(orders, trips);
        }
    }
    // The three road sections: sent, started and finished, each finish followed by 52.
    for (long section : {1L, 2L, 3L}) {
        size_t sent = log.size(), started = log.size(), done = log.size();
        for (size_t i = 0; i < log.size(); ++i) {
            if (log[i].param != section) continue;
            if (log[i].code == 44 && sent == log.size()) sent = i;
            if (log[i].code == 41 && started == log.size()) started = i;
            if (log[i].code == 42 && done == log.size()) done = i;
        }
        ASSERT_LT(done, log.size()) << "section " << section;
        EXPECT_LT(sent, started) << "section " << section;
        EXPECT_LT(started, done) << "section " << section;
        ASSERT_LT(done + 1, log.size());
        EXPECT_EQ(52, log[done + 1].code) << "section " << section;
    }
    // One wood pile and both bushes were brought home.
    EXPECT_GE(Count(log, 2), 3);
    // The road's task item once, then the comets of the road and the food, then the win.
    EXPECT_EQ(1, Count(log, 51, "road_1"));
    const size_t roadComet = Find(log, 50, "road_1");
    const size_t foodComet = Find(log, 50, "resource_food");
    const size_t allDone = Find(log, 65);
    ASSERT_LT(roadComet, log.size());
    ASSERT_LT(foodComet, log.size());
    EXPECT_LT(Find(log, 51, "road_1"), roadComet);
    EXPECT_LT(roadComet, foodComet);
    EXPECT_LT(foodComet, allDone);
    // Both comets fly before they arrive: the road's from its completion (51), the food's from
    // the delivery that completed the task (the last 2 before it). A flight takes well over 0.2 s.
    EXPECT_GE(log[roadComet].update - log[Find(log, 51, "road_1")].update, 20);
    size_t lastDelivery = log.size();
    for (size_t i = 0; i < foodComet; ++i)
        if (log[i].code == 2) lastDelivery = i;
    ASSERT_LT(lastDelivery, log.size());
    EXPECT_GE(log[foodComet].update - log[lastDelivery].update, 20);
    // Each comet's rocket loop starts at its launch and stops at its arrival, the update before
    // its 50 is delivered or that update.
    for (size_t comet : {roadComet, foodComet}) {
        const int arrival = log[comet].update;
        int started = -1, stopped = -1;
        for (const auto& [update, what] : run.loops) {
            if (what == "start" && update < arrival) started = update;
            if (what == "stop" && update >= arrival - 1 && update <= arrival && stopped < 0) stopped = update;
        }
        EXPECT_GE(started, 0) << "no rocket loop before the 50 of update " << arrival;
        EXPECT_GE(arrival - started, 20) << "the loop starts at the launch";
        EXPECT_GE(stopped, 0) << "no rocket loop stopped at the arrival of update " << arrival;
    }
    ASSERT_LT(allDone, log.size());
    EXPECT_LT(allDone, Find(log, 66));
    EXPECT_EQ(1, Count(log, 65)) << "the level is won once";
    EXPECT_EQ(1, Count(log, 66));
    EXPECT_EQ(0, Count(log, 14));
    EXPECT_EQ(0, Count(log, 67));
    // Played by the mouse alone (the run is given no keys): the developer flag stayed off.
    EXPECT_NE(std::string::npos, run.out.find("bot: developer mode off\n")) << run.out;

    // The last picture: the worker celebrates in its yellow happy strip at the castle's cell
    // (row 18, column 4) + (7, 3): cell (25, 7), its cel of 32 x 40 drawn from (112 - 8, 400 - 20)
    // of the board. The board lies 54 pixels down the screen.
    ASSERT_TRUE(run.picture);
    const ImageLib::Image& picture = *run.picture;
    int yellow = 0;
    for (int y = 54 + 380; y < 54 + 420; ++y)
        for (int x = 104; x < 136; ++x) {
            const uint32_t p = picture.mBits[size_t(y) * size_t(picture.mWidth) + size_t(x)];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (r > 120 && g > 70 && b < 40 && r > g) ++yellow;
        }
    EXPECT_GT(yellow, 20) << "no celebrating worker at the castle";
}

// Level 2: the farm is built, the castle upgraded, the farm breaks once and is repaired, and
// three harvests come home before the clock runs low.
TEST_F(LevelBotWholeRun, WinsLevel2)
{
    const BotRun run = Run("won2", 2);
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    int level = 0, state = 0, score = 0;
    const size_t at = run.out.find("result ");
    ASSERT_NE(at, std::string::npos) << run.out;
    ASSERT_EQ(3, std::sscanf(run.out.c_str() + at, "result %d state %d score %d", &level, &state, &score));
    EXPECT_EQ(2, level);
    EXPECT_EQ(2, state) << "more than 0.3 of the clock should be left";
    EXPECT_GT(score, 0);

    const std::vector<Logged>& log = run.events;
    // The castle reports its first worker at the start and its second after the upgrade (45).
    const size_t firstUnits = Find(log, 45);
    ASSERT_LT(firstUnits, log.size());
    EXPECT_EQ(1, log[firstUnits].param);
    size_t secondUnits = log.size();
    for (size_t i = 0; i < log.size(); ++i)
        if (log[i].code == 45 && log[i].param == 2) secondUnits = i;
    EXPECT_LT(secondUnits, log.size()) << "the castle never housed a second worker";
    // The farm is finished, then breaks (49), then is repaired (a later 46 with its tag).
    const size_t built = Find(log, 46, "farm1");
    const size_t broke = Find(log, 49, "farm1");
    ASSERT_LT(built, log.size());
    ASSERT_LT(broke, log.size());
    EXPECT_LT(built, broke);
    EXPECT_LT(Find(log, 46, "farm1", broke), log.size()) << "the broken farm was never repaired";
    EXPECT_EQ(1, Count(log, 49));
    EXPECT_LT(Find(log, 46, "castle"), log.size());
    // Then the win.
    EXPECT_EQ(1, Count(log, 66));
    EXPECT_EQ(0, Count(log, 67));
}

// The level's result line "result <level> state <state> score <score>" with a winning state, the
// level over (65) before one 66, and neither a lost level (14) nor a time-over (67).
void ExpectWon(const BotRun& run, int levelNumber)
{
    int level = 0, state = 0, score = 0;
    const size_t at = run.out.find("result ");
    ASSERT_NE(at, std::string::npos) << run.out;
    ASSERT_EQ(3, std::sscanf(run.out.c_str() + at, "result %d state %d score %d", &level, &state, &score));
    EXPECT_EQ(levelNumber, level);
    EXPECT_GE(state, 1);
    EXPECT_EQ(2, state) << "the bot should win with more than 0.3 of the clock left";
    EXPECT_GT(score, 0);
    const std::vector<Logged>& log = run.events;
    const size_t allDone = Find(log, 65);
    ASSERT_LT(allDone, log.size());
    EXPECT_LT(allDone, Find(log, 66));
    EXPECT_EQ(1, Count(log, 65)) << "the level is won once";
    EXPECT_EQ(1, Count(log, 66));
    EXPECT_EQ(0, Count(log, 14));
    EXPECT_EQ(0, Count(log, 67));
}

long CountOf(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

// Level 3: stones and a swamp cleared, trees felled, the bridge built, a bonus taken and run out,
// and every tutorial popup pressed away.
TEST_F(LevelBotWholeRun, WinsLevel3)
{
    const BotRun run = Run("won3", 3, 80000);
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    ExpectWon(run, 3);
    const std::vector<Logged>& log = run.events;
    // The wood task sends one comet, however many deliveries cover it meanwhile.
    EXPECT_EQ(1, Count(log, 50, "resource_wood"));
    // An obstacle's work starts (21) and ends (22, or 23 for a resource obstacle).
    const size_t hacked = Find(log, 21);
    ASSERT_LT(hacked, log.size());
    EXPECT_LT(std::min(Find(log, 22, "", hacked), Find(log, 23, "", hacked)), log.size());
    EXPECT_GE(CountOf(run.sounds, "SND_TREE_FALL"), 1);
    // The bridge: started (24), then built (25).
    const size_t bridge = Find(log, 24);
    ASSERT_LT(bridge, log.size());
    EXPECT_LT(Find(log, 25, "", bridge), log.size());
    // A bonus appears (39), is collected (20), runs (11) and runs out (12).
    const size_t bonus = Find(log, 39);
    ASSERT_LT(bonus, log.size());
    EXPECT_LT(Find(log, 20, "", bonus), log.size());
    const size_t boost = Find(log, 11);
    ASSERT_LT(boost, log.size());
    EXPECT_LT(Find(log, 12, "", boost), log.size());
    // Every tutorial popup asked for was pressed away after it.
    size_t asked = 0;
    for (size_t i = 0; i < run.popups.size(); ++i) {
        if (run.popups[i].rfind("tutorial ", 0) != 0) continue;
        ++asked;
        const auto pressed = std::find(run.popups.begin() + long(i), run.popups.end(), "pressed tutorial");
        EXPECT_NE(pressed, run.popups.end()) << run.popups[i];
    }
    EXPECT_GE(asked, 2u);
    EXPECT_EQ(1, CountOf(run.popups, "tutorial TUTORIAL_LEVEL03_START"));
}

// Level 4: the boat station built and ridden there and back, the artefact dug out and delivered,
// the wolf chased off with clicks, and the rain.
TEST_F(LevelBotWholeRun, WinsLevel4)
{
    const BotRun run = Run("won4", 4, 100000);
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    ExpectWon(run, 4);
    const std::vector<Logged>& log = run.events;
    // The station site built into the station (28, then 46 with its tag).
    const size_t site = Find(log, 28);
    ASSERT_LT(site, log.size());
    EXPECT_LT(Find(log, 46, "boat_1", site), log.size());
    EXPECT_GE(CountOf(run.sounds, "SND_OUT_BOAT"), 2) << "setting out and coming back";
    // The artefact: dug (31), dug out (32), delivered (33), its sound once dug out.
    const size_t dug = Find(log, 31);
    ASSERT_LT(dug, log.size());
    const size_t out = Find(log, 32, "", dug);
    ASSERT_LT(out, log.size());
    EXPECT_LT(Find(log, 33, "", out), log.size());
    EXPECT_EQ(1, CountOf(run.sounds, "SND_ARTEFACT"));
    // The wolf: it comes (59) calling, is pressed (54s), is driven off (60) and leaves (61).
    const size_t wolf = Find(log, 59);
    ASSERT_LT(wolf, log.size());
    EXPECT_GE(CountOf(run.sounds, "SND_WOLF"), 1);
    const size_t off = Find(log, 60, "", wolf);
    ASSERT_LT(off, log.size());
    long presses = 0;
    for (size_t i = wolf; i < off; ++i)
        if (log[i].code == 54) ++presses;
    EXPECT_GE(presses, 1);
    EXPECT_LT(Find(log, 61, "", off), log.size());
    EXPECT_GE(CountOf(run.loopStarts, "SND_RAIN"), 1);
}

// The manual clock starts at the same tick, so the random numbers are the same: two runs of one
// level give the same result line, the same events and the same sounds.
void ExpectSameRuns(const BotRun& first, const BotRun& second)
{
    ASSERT_EQ(first.status, 0);
    ASSERT_EQ(second.status, 0);
    const size_t a = first.out.find("result "), b = second.out.find("result ");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(first.out.substr(a, first.out.find('\n', a) - a),
              second.out.substr(b, second.out.find('\n', b) - b));
    EXPECT_FALSE(first.events.empty());
    EXPECT_TRUE(first.events == second.events);
    EXPECT_TRUE(first.sounds == second.sounds);
}

TEST_F(LevelBotWholeRun, SameRunTwice)
{
    ExpectSameRuns(Run("first"), Run("second"));
}

// Without drawing the run is the same update for update: the same result and clock at the win,
// the same events at the same updates, and the end's picture is still written.
TEST_F(LevelBotWholeRun, NoDrawIsTheSameRunUpdateForUpdate)
{
    const BotRun drawn = Run("drawn");
    const BotRun bare = Run("bare", 1, 40000, "--no-draw");
    ExpectSameRuns(drawn, bare);
    const auto line = [](const std::string& out, const std::string& start) {
        const size_t at = out.find(start);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_NE("", line(drawn.out, "time left ")) << drawn.out;
    EXPECT_EQ(line(drawn.out, "time left "), line(bare.out, "time left "));
    // Level 1's clock runs 300,000 ms; won as an expert, more than 0.3 of it was left.
    int left = 0, clock = 0;
    ASSERT_EQ(2, std::sscanf(line(bare.out, "time left ").c_str(), "time left %d of %d ms", &left, &clock));
    EXPECT_EQ(300000, clock);
    EXPECT_GT(left, clock * 3 / 10);
    EXPECT_LT(left, clock);
    ASSERT_EQ(drawn.events.size(), bare.events.size());
    for (size_t i = 0; i < drawn.events.size(); ++i)
        EXPECT_EQ(drawn.events[i].update, bare.events[i].update) << i;
    EXPECT_TRUE(bare.picture);
}

TEST_F(LevelBotWholeRun, SameRunTwiceOnLevel3)
{
    ExpectSameRuns(Run("first3", 3, 80000), Run("second3", 3, 80000));
}

TEST_F(LevelBotWholeRun, SameRunTwiceOnLevel4)
{
    ExpectSameRuns(Run("first4", 4, 100000), Run("second4", 4, 100000));
}

// At a person's pace (--human-pace) the bot still wins level 4, but gives its orders (a worker
// sent to an item or to the road) at least 1.5 s apart, the first one 0.5 s after the clock
// started at the earliest, and presses the wolf only once it has stood 2 s; at its own pace it
// gives orders closer together and presses the wolf sooner.
TEST_F(LevelBotWholeRun, AtAPersonsPaceOrdersComeApartAndTheWolfWaits)
{
    struct Pace
    {
        const char* option;
        bool human;
    };
    for (const Pace& pace : {Pace{"--human-pace", true}, Pace{"", false}}) {
        SCOPED_TRACE(pace.option);
        const BotRun run = Run(pace.human ? "human4" : "quick4", 4, 100000, "--no-draw", kSource, pace.option);
        ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
        ExpectWon(run, 4);
        const std::vector<Logged>& log = run.events;
        const size_t start = Find(log, 64);
        ASSERT_LT(start, log.size());
        std::vector<int> orders;
        for (const Logged& event : log)
            if (event.code == 17 || event.code == 44) orders.push_back(event.update);
        ASSERT_GE(orders.size(), 5u);
        int closest = 1 << 30;
        for (size_t i = 1; i < orders.size(); ++i)
            closest = std::min(closest, orders[i] - orders[i - 1]);
        // The first wolf: from its coming (59) to the first press on it (54).
        const size_t wolf = Find(log, 59);
        ASSERT_LT(wolf, log.size());
        const size_t press = Find(log, 54, "", wolf);
        ASSERT_LT(press, log.size());
        const int waited = log[press].update - log[wolf].update;
        if (pace.human) {
            EXPECT_GE(closest, 150) << "orders 1.5 s apart at least";
            EXPECT_GE(orders.front() - log[start].update, 50) << "the first order 0.5 s after the start";
            EXPECT_GE(waited, 200) << "the wolf pressed once it has stood 2 s";
        } else {
            EXPECT_LT(closest, 150);
            EXPECT_LT(waited, 200);
        }
    }
}

TEST_F(LevelBotWholeRun, SameRunTwiceOnLevel2)
{
    ExpectSameRuns(Run("first2", 2), Run("second2", 2));
}

} // namespace

namespace {

// A content folder that is the source folder's, but for the files given: every other entry of
// the replaced files' folders is a link to the source folder's own.
fs::path ContentWith(const fs::path& root, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::vector<fs::path> replaced;
    for (const auto& [path, text] : files)
        replaced.emplace_back(path);
    // Links the entries of `from` into `to`, descending into the folders that hold a replaced file.
    std::function<void(const fs::path&, const fs::path&)> mirror = [&](const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(kSource / from)) {
            const fs::path rel = from / entry.path().filename();
            bool holds = false, same = false;
            for (const fs::path& r : replaced) {
                same = same || r == rel;
                holds = holds || (r.string().rfind(rel.string() + "/", 0) == 0);
            }
            if (same) continue;
            if (holds) mirror(rel, to / entry.path().filename());
            else fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    };
    mirror("res", root / "res");
    for (const auto& [path, text] : files)
        std::ofstream(root / path) << text;
    return root;
}

} // namespace

// A tall tree on the top rows has the centre of its picture above the board: the bot presses
// its visible part, as a player would, and gathers its wood (level 1 with no wood in stock and
// two such trees as the only wood for the road).
TEST_F(LevelBot, GathersATreeWhoseCentreLiesAboveTheBoard)
{
    std::string level = testrun::ReadText(kSource / "res/xml/levels/level01.xml");
    const auto replace = [&level](const std::string& from, const std::string& to) {
        const size_t at = level.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        level.replace(at, from.size(), to);
    };
    replace("wood=\"10\"", "wood=\"0\"");
    replace("<item name=\"wood\" x=\"26\" y=\"24\" tag=\"wood_1\"/>", "<item name=\"tree\" x=\"26\" y=\"0\" tag=\"tree_1\"/>");
    replace("<item name=\"wood\" x=\"12\" y=\"12\" tag=\"wood_2\"/>", "<item name=\"tree\" x=\"12\" y=\"1\" tag=\"tree_2\"/>");
    // No tutorial steps: their arrows name the wood piles this level has not.
    const fs::path root = ContentWith(folder / "content", {{"res/xml/levels/level01.xml", level},
                                                           {"res/xml/tutorial.xml", "<tutorials/>"}});
    const BotRun run = Run("toptrees", 1, 60000, "--no-draw", root);
    EXPECT_NE(std::string::npos, run.out.find("result 1 state 2")) << run.out << run.err.substr(0, 2000);
}
