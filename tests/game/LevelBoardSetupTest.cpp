// The board's construction, level set-up, clearing and destruction: what Init builds and hands to
// the managers, the episode tables, the fireworks, the music and the global board pointer.
#include "BoardTestSupport.h"
#include "FakeGameApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::SharedPtr;

// Checks what constructing, initialising, clearing and destroying a board leave behind. Levels are
// put together as text: FreeLevel makes open ground with items and settings, and the string below
// adds tasks, help, animals and a road for the tests that look at the managers. InitFree feeds
// such a level to the board, and the tests then read the board's fields, its managers, the music
// player or the listener count. Several tests call Init twice on one board, because a new level
// replaces the old one on the same object.
const char* const kLevelParts = R"(
  <taskslist><task complete_count="2" complete_tag="home" text="T1"/></taskslist>
  <helplist><help item_tag="t1"/></helplist>
  <animals animal="wolf" gen_min_ms="1000" gen_max_ms="2000" tooltip="TIP" shots_count="3" latency_ms="500">
    <cell row="1" column="2"/>
  </animals>
  <road tag="road1" texture_empty="IMAGE_ROAD_EMPTY" texture_normal="IMAGE_ROAD" texture_delim="IMAGE_ROAD_DELIM">
    <point x="8" y="40" type="builded"/><point x="40" y="40" type="empty"/>
  </road>)";

// The board is held by pointer so that a test can destroy it itself. InitFree uses 6 by 5 cells
// and level index 3, numbers that later checks rely on.
class BoardSetup : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();

    SharedPtr<LevelData> FreeLevel(const std::string& items, const std::string& settings = "", int width = 6,
                                   int height = 5, const std::string& extra = "")
    {
        return Level(Body(items, std::vector<std::string>(size_t(height), FreeRow(width)), settings) + extra);
    }
    void InitFree(const std::string& items, const std::string& settings = "", const std::string& extra = "")
    {
        InitBoard(*board, 6, 5, 3, FreeLevel(items, settings, 6, 5, extra));
    }
};

// Before Init the ten fireworks exist but are idle and have no file, and there are neither cells
// nor managers.
TEST_F(BoardSetup, ConstructionLeavesAnEmptyBoard)
{
    EXPECT_TRUE(board->cells.empty());
    EXPECT_FALSE(board->unitsManager);
    EXPECT_EQ(10u, board->fireworks.size());
    for (auto* firework : board->fireworks) {
        EXPECT_FALSE(firework->IsActive());
        EXPECT_TRUE(firework->fileName.empty());
    }
    EXPECT_EQ(Kit::Rect(0, 0, 1024, 714), board->clickWidget->GetBounds());
    EXPECT_TRUE(board->arrowSign->mBlinking);
    EXPECT_FALSE(board->attentionSign->mBlinking);
    EXPECT_EQ("default", board->signals->name);
    EXPECT_EQ(board.get(), board->signals->listener);
    EXPECT_FLOAT_EQ(0.0f, board->darkness);
}

// Init makes new managers and must take the old ones off the event list, or the count of 14 would
// grow to 26 with the second level.
TEST_F(BoardSetup, InitTwiceBuildsTheSecondLevelAfresh)
{
    InitBoard(*board, 6, 5, 1, FreeLevel(Item("tree", 1, 1, "tag=\"t1\"") + Item("castle", 3, 0), "", 6, 5, kLevelParts));
    SharedPtr<LevelItem> first = board->FindItemByTag("t1");
    // These copies keep the first managers alive. Their addresses cannot be used again, so the
    // comparisons below mean something, and the unchanged listener count shows that leaving the
    // event list does not wait for their destruction.
    auto units = board->unitsManager;
    auto level = board->levelManager;
    auto animals = board->animalsManager;
    // The recorder, the board and the twelve managers.
    EXPECT_EQ(14u, Kit::GetEventsManager()->GetListenerCount());

    InitBoard(*board, 4, 3, 2, FreeLevel(Item("stone", 0, 0), "", 4, 3));
    EXPECT_EQ(12u, board->cells.size());
    EXPECT_EQ(4, board->columns);
    EXPECT_EQ(3, board->rows);
    EXPECT_EQ(2, board->levelIndex);
    EXPECT_EQ(14u, Kit::GetEventsManager()->GetListenerCount());
    EXPECT_FALSE(board->unitsManager == units);
    EXPECT_FALSE(board->levelManager == level);
    EXPECT_FALSE(board->animalsManager == animals);
    EXPECT_FALSE(board->FindItemByTag("t1"));
    ASSERT_EQ(1u, board->items.size());
    EXPECT_EQ("stone", board->items[0]->name);
    EXPECT_EQ(3u, board->itemsContainer.GetRowCount());
    EXPECT_TRUE(board->levelManager->tasks.empty());
}

// The task's count of 2 becomes its remaining count, the cell element a pair of row and column,
// and the two road points one section. A section takes its kind from the point it starts at, so
// this one is built although the second point is empty.
TEST_F(BoardSetup, TheManagersGetTheLevelsParts)
{
    InitFree(Item("tree", 1, 1, "tag=\"t1\"") + Item("castle", 3, 0), "", kLevelParts);
    ASSERT_EQ(1u, board->levelManager->tasks.size());
    EXPECT_EQ(2, board->levelManager->tasks[0]->remainingCount);
    EXPECT_EQ(std::vector<std::string>{"t1"}, board->helpManager->helpTags);
    EXPECT_EQ("wolf", board->animalsManager->animalName);
    EXPECT_EQ("TIP", board->animalsManager->tooltipId);
    EXPECT_EQ(3, board->animalsManager->shotsCount);
    EXPECT_EQ(500, board->animalsManager->latencyMs);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 2}}), board->animalsManager->spawnCells);
    EXPECT_TRUE(board->animalsManager->templates.Contains("tree"));
    EXPECT_EQ(board.get(), board->animalsManager->board);
    EXPECT_EQ(3, board->brokeManager->levelIndex);
    EXPECT_EQ(board.get(), board->tutorialsManager->board);
    for (Kit::BaseManager* m : std::initializer_list<Kit::BaseManager*>{
             board->interactionManager.Get(), board->bonusManager.Get(), board->buildingsManager.Get(),
             board->unitsManager.Get(), board->resourcesManager.Get(), board->helpManager.Get(),
             board->fishManager.Get(), board->birdManager.Get()})
        EXPECT_EQ(board.get(), m->board);
    // The castle's anchor (0, 3) plus "start_y" 2 rows and "start_x" 0 columns.
    EXPECT_EQ(2, board->unitsManager->startRow);
    EXPECT_EQ(3, board->unitsManager->startColumn);
    EXPECT_EQ("road1", board->road.tag);
    EXPECT_EQ(1u, board->road.sections.size());
    EXPECT_NE(nullptr, board->road.spline.emptyTexture.Get());
    EXPECT_EQ(nullptr, board->road.spline.heightTexture.Get());
    // The one section is built: nothing is left to choose.
    EXPECT_EQ(nullptr, board->road.nextSection.Get());
    EXPECT_EQ(nullptr, board->effectsLayer);
    EXPECT_NE(nullptr, board->tileImage);
    EXPECT_NE(nullptr, board->selectionBig);
    EXPECT_NE(nullptr, board->tooltip.font);
    EXPECT_NE(nullptr, board->tooltip.redBackgroundImage);
}

// A road of the most points a road can have, Road::kMostPoints (226), loads and is laid whole:
// points 12 pixels apart along a line, two of the curve's samples each, the last one on its last
// sample. One point more is refused where the level file is read, naming the file and the count.
TEST_F(BoardSetup, ARoadOfTheMostPointsIsLaidAndOneMoreIsRefused)
{
    ASSERT_EQ(Kit::Road::kMostPoints, 226);
    const auto level = [](int points) {
        std::string road = "<road tag=\"long\" texture_empty=\"IMAGE_ROAD_EMPTY\" texture_normal=\"IMAGE_ROAD\" "
                           "texture_delim=\"IMAGE_ROAD_DELIM\">";
        // The first three points are built, so sections 0 to 2, which start at them, are built
        // too, and section 3 is the next to choose.
        for (int i = 0; i < points; ++i)
            road += "<point x=\"" + std::to_string(8 + 12 * i) + "\" y=\"40\" type=\"" + (i < 3 ? "builded" : "empty") +
                    "\"/>";
        return Body("", std::vector<std::string>(5, FreeRow(6))) + road + "</road>";
    };
    InitBoard(*board, 6, 5, 3, Level(level(226)));
    EXPECT_EQ("long", board->road.tag);
    // Two samples for each of the 225 sections and one closing sample: 2 * 225 + 1 = 451.
    EXPECT_EQ(451u, board->road.spline.samples.size());
    ASSERT_EQ(226u, board->road.spline.pointSamples.size());
    ASSERT_EQ(225u, board->road.sections.size());
    // Every point met in its turn, two samples after the one before; the last on the last sample.
    const std::vector<int32_t>& met = board->road.spline.pointSampleIndices;
    for (size_t i = 0; i < 226; ++i)
        EXPECT_EQ(int32_t(2 * i), met[i]) << i;
    EXPECT_EQ(RoadPointBuilded, board->road.sections[1]->kind);
    EXPECT_EQ(RoadPointEmpty, board->road.sections[224]->kind);
    board->road.SelectNextSection();
    EXPECT_EQ(board->road.sections[3], board->road.GetNextSection());

    // The refused road is written as a real file, because the limit is checked by LevelData::Load
    // and the message has to name the path.
    ContentRoot::Write("res/xml/levels/leveltest.xml",
                       "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + level(227) + "\n</root>\n");
    LevelData data;
    EXPECT_FALSE(data.Load("leveltest"));
    EXPECT_EQ("res/xml/levels/leveltest.xml: the road has 227 points, more than a road can have (at most 226)",
              data.error);
}

// Episode names are compared exactly, so "ep02" is unknown and gets weather 0 with the plain
// sound. Weather and sound are separate choices: EP01 and EP03 share weather 1 but not the sound.
// The four times are distinct numbers, so that mixing them up would show.
TEST_F(BoardSetup, TheEpisodeChoosesWeatherAndBackgroundSound)
{
    struct Case
    {
        const char* episode;
        int weather;
        const char* sound;
    };
    const Case cases[] = {{"EP01", 1, "SND_FON"},          {"EP02", 2, "SND_FON_SNOW"},
                          {"EP03", 1, "SND_FON_MOUNTAINS"}, {"EP04", 3, "SND_FON_DESERT"},
                          {"ep02", 0, "SND_FON"},           {"", 0, "SND_FON"}};
    for (const Case& c : cases) {
        InitFree("", std::string("episode_section=\"") + c.episode +
                         "\" weather_latency_ms=\"1\" weather_duration_ms=\"2\" weather_pause_min_ms=\"3\" "
                         "weather_pause_max_ms=\"4\"");
        EXPECT_EQ(c.weather, board->weather->kind) << c.episode;
        EXPECT_EQ(c.sound, LevelBoard::BackgroundSoundByEpisode(c.episode));
        EXPECT_EQ(c.episode, board->episode);
        EXPECT_EQ(std::string(c.episode) == "EP04", board->IsEpisode4());
        EXPECT_EQ(1, board->weather->latencyMs);
        EXPECT_EQ(2, board->weather->durationMs);
        EXPECT_EQ(3, board->weather->pauseMinMs);
        EXPECT_EQ(4, board->weather->pauseMaxMs);
    }
}

// The limit itself is allowed: 0.1 is kept and 0.09 becomes 32. A missing setting reads as 0 and
// falls under the same rule, as does a negative one.
TEST_F(BoardSetup, WorkerSpeedBelowOneTenthIsThirtyTwo)
{
    struct Case
    {
        const char* setting;
        float speed;
    };
    for (const Case& c : {Case{"worker_speed=\"0.09\"", 32.0f}, Case{"worker_speed=\"0.1\"", 0.1f},
                          Case{"worker_speed=\"0.11\"", 0.11f}, Case{"", 32.0f}, Case{"worker_speed=\"-3\"", 32.0f},
                          Case{"worker_speed=\"45\"", 45.0f}}) {
        InitFree("", c.setting);
        EXPECT_EQ(c.speed, board->workerSpeed) << c.setting;
    }
}

// After track 4 comes 1 again, and the next Init moves on to 2. The number lives in the player and
// not in the board, so it carries over from level to level.
TEST_F(BoardSetup, TheMusicMovesToTheNextTrack)
{
    Kit::NPlayer* player = Kit::NPlayer::Instance();
    player->mTrackNumber = 4;
    InitFree("");
    EXPECT_EQ(1, player->mTrackNumber);
    EXPECT_TRUE(player->mNextTrack);
    EXPECT_EQ(std::vector<Kit::SongId>{1}, music->played);
    InitFree("");
    EXPECT_EQ(2, player->mTrackNumber);
}

// Places and delays vary, so ranges are checked and not values. A multiset counts the file names
// because five names serve ten fireworks, two each.
TEST_F(BoardSetup, TenFireworksWithTheirSignals)
{
    InitFree("");
    std::multiset<std::string> files;
    std::vector<float> xs;
    for (auto* firework : board->fireworks) {
        files.insert(firework->fileName);
        xs.push_back(firework->x);
        EXPECT_GE(firework->y, 50.0f);
        EXPECT_LE(firework->y, 650.0f);
        EXPECT_FALSE(firework->IsActive());
    }
    for (const char* name : {"SaluteVictoryBlue", "SaluteVictoryGreen", "SaluteVictoryRed", "SaluteVictoryVIolette",
                             "SaluteVictoryYello"})
        EXPECT_EQ(2u, files.count(std::string("./res/fx/") + name + ".pyro")) << name;
    // The order of the fireworks is shuffled; the i-th smallest x lies in the i-th window.
    std::sort(xs.begin(), xs.end());
    // The windows are 1024 / 10 = 102.4 pixels apart, and their middles start at 51.2: window 3 is
    // 358.4 plus or minus 120, from 238.4 to 478.4. They overlap, but since both bounds grow with
    // i, the sorted positions still fit their windows. The 0.001 allows for rounding.
    for (int i = 0; i < 10; ++i) {
        EXPECT_GE(xs[size_t(i)], 51.2f + 102.4f * float(i) - 120.0f - 0.001f) << i;
        EXPECT_LE(xs[size_t(i)], 51.2f + 102.4f * float(i) + 120.0f + 0.001f) << i;
    }
    ASSERT_EQ(10u, board->signals->signalNames.size());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(std::to_string(i), board->signals->signalNames[size_t(i)]);
        EXPECT_GE(board->signals->signalDelays[size_t(i)], 100);
        EXPECT_LE(board->signals->signalDelays[size_t(i)], 300);
    }
}

// valleyMode has to be set before Init. Track 2 and offset 5 are placed beforehand as marks that
// must be unchanged afterwards, whereas an ordinary level moves the track on.
TEST_F(BoardSetup, TheValleyBoardLeavesAnimalsFireworksAndMusicAlone)
{
    board->valleyMode = true;
    Kit::NPlayer* player = Kit::NPlayer::Instance();
    player->mTrackNumber = 2;
    board->earthQuake->offsetX = 5;
    InitBoard(*board, 6, 5, -1, FreeLevel(Item("tree", 1, 1)));
    EXPECT_FALSE(board->animalsManager);
    EXPECT_EQ(5, board->earthQuake->offsetX);
    EXPECT_EQ(2, player->mTrackNumber);
    EXPECT_FALSE(player->mNextTrack);
    EXPECT_TRUE(music->played.empty());
    EXPECT_TRUE(board->signals->signalNames.empty());
    for (auto* firework : board->fireworks)
        EXPECT_TRUE(firework->fileName.empty());
    EXPECT_FALSE(board->items[0]->inLevel);
    EXPECT_EQ(-1, board->levelIndex);
}

// The water's mask depends on the alpha image: the first background has none and the mask stays
// empty, while the second brings one and gets both mask and lower layer.
TEST_F(BoardSetup, TheBackgroundsAlphaImageMayBeMissing)
{
    InitFree("");
    EXPECT_NE(nullptr, board->backgroundImage);
    EXPECT_EQ(nullptr, board->backgroundAlphaImage);
    EXPECT_EQ(board->backgroundImage->GetWidth(), board->water->baseWidth);
    EXPECT_FALSE(board->water->mask);
    EXPECT_FALSE(board->water->causticsOn);
    EXPECT_EQ(nullptr, board->water->causticFrames[0]);

    InitBoard(*board, 2, 1, 1, Level("<settings bgimage_id=\"IMAGE_BG_LIT\"/>" + Rows({"11"})));
    EXPECT_NE(nullptr, board->backgroundAlphaImage);
    EXPECT_TRUE(board->water->mask);
    EXPECT_TRUE(board->water->underLayer);
}

// The evening is set going by hand until the darkness is above zero, so that the second Init has
// something to undo. The tweener must be emptied as well, since a tween left in it could darken
// the new level.
TEST_F(BoardSetup, AfterInitTheEveningIsOver)
{
    InitFree("");
    board->eveningStarted = true;
    board->tweener.AddTween(*board->eveningTween);
    board->tweener.Step(5000);
    board->tweener.Step(10);
    EXPECT_GT(board->darkness, 0.0f);
    board->running = true;
    InitFree("");
    EXPECT_FLOAT_EQ(0.0f, board->darkness);
    EXPECT_EQ(0u, board->tweener.GetTweenCount());
    EXPECT_FALSE(board->eveningStarted);
    EXPECT_FALSE(board->running);
    EXPECT_FALSE(board->finished);
    EXPECT_TRUE(board->drawItems);
}

TEST_F(BoardSetup, InitRestoresTheNormalCursorOnlyWithCustomCursors)
{
    // No game application: nothing to ask, and the level is set up all the same.
    InitFree(Item("tree", 1, 1));
    EXPECT_EQ(1u, board->items.size());

    // Constructing the fake is enough to make it the application the board asks.
    gametest::FakeGameApp app;
    auto cursorCalls = [&app] {
        std::vector<std::string> cursor;
        for (const auto& call : app.Take())
            if (call.find("Cursor") != std::string::npos) cursor.push_back(call);
        return cursor;
    };
    InitFree("");
    EXPECT_EQ(std::vector<std::string>{}, cursorCalls());
    app.customCursors = true;
    InitFree("");
    EXPECT_EQ(std::vector<std::string>{"SetBusyCursor false"}, cursorCalls());
}

// The clearing comes before the new record is used, so a failed Init does not leave the old level
// standing. The cells are still there, but they hold no items.
TEST_F(BoardSetup, AnEmptyRecordThrowsAfterTheBoardIsCleared)
{
    InitFree(Item("tree", 1, 1));
    ASSERT_FALSE(board->items.empty());
    EXPECT_THROW(InitBoard(*board, 6, 5, 1, SharedPtr<LevelData>()), yasper::NullPointerException);
    EXPECT_TRUE(board->items.empty());
    EXPECT_FALSE(board->GetCell(1, 1)->item);
    EXPECT_EQ(nullptr, board->levelData);
}

// The 6 * 5 = 30 cells stay, reset to CellFree, and so do the managers. The hovered item and the
// path target must be dropped too, or the board would go on referring to removed items.
TEST_F(BoardSetup, ClearEmptiesTheLevelButKeepsTheManagers)
{
    InitFree(Item("tree", 1, 1) + Item("castle", 3, 0), "", kLevelParts);
    board->ShowCross(10, 20);
    board->pathTarget = board->items[0];
    board->SetHoveredItem(board->items[0]);
    board->Clear();
    EXPECT_TRUE(board->items.empty());
    EXPECT_TRUE(board->crossEffects.effects.empty());
    EXPECT_FALSE(board->pathTarget);
    EXPECT_FALSE(board->GetHoveredItem());
    EXPECT_FALSE(board->castle);
    EXPECT_TRUE(board->unitsManager);
    EXPECT_TRUE(board->levelManager->tasks.empty());
    EXPECT_EQ(30u, board->cells.size());
    for (const auto& cell : board->cells) {
        EXPECT_EQ(CellFree, cell->kind);
        EXPECT_FALSE(cell->item);
    }
    // The settings go with the level: asking for one now throws, unlike a name missing from a
    // loaded level, which reads as 0.
    EXPECT_THROW(board->GetSettingInt("food"), yasper::NullPointerException);
}

// A board being destroyed resets the global pointer only if it points to that board. The pointer
// is set by hand after both boards exist, so the test does not depend on what construction does
// with it.
TEST_F(BoardSetup, DestroyingAnotherBoardKeepsTheCurrentOne)
{
    auto other = std::make_unique<LevelBoard>();
    gCurrentBoard = board.get();
    other.reset();
    EXPECT_EQ(board.get(), gCurrentBoard);
    board.reset();
    EXPECT_EQ(nullptr, gCurrentBoard);
}

} // namespace
