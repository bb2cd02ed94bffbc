// The resource generators: the weighted choice and list reading, their set-up and timing
// (GeneratorBase), and what bushes, plain generators and bonus generators put out (Generators).
#include "ItemTestSupport.h"
#include "game/SoundFakes.h"

#include "game/LevelBoard.h"
#include "game/Probability.h"
#include "game/items/ResGenerator.h"
#include "game/units/BaseUnit.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::ResGenerator;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

// The three ids differ so that Played() can tell the sounds apart. The fixture registers them
// under the sound names and the fake sound manager writes the id into its log lines.
constexpr int kResGenerated = 11;
constexpr int kBushGenerated = 12;
constexpr int kBonusGenerated = 13;

// A test calls Board() to load a level, takes a generator with Gen() and steps it by calling
// Update() with chosen milliseconds. The results are read back in three ways: Placed() for the
// item on a cell, Played() for the sounds and Sent() for the events.
class GeneratorFixture : public BoardFixture
{
protected:
    // Kept as a raw pointer because the app's sound manager is set to it in the constructor, while
    // the tests still read its log. This class does not delete it.
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();

    GeneratorFixture()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_RES_GENERATED", kResGenerated},
                                        {"SND_BUSH_RES_GENERATED", kBushGenerated},
                                        {"SND_BONUS_RES_GENERATED", kBonusGenerated}});
    }
    // The board goes first, while the other members and the state of BoardFixture still exist.
    ~GeneratorFixture() override { board.reset(); }

    // Writes a template of its own beside the fixture's and loads a 6 x 4 board of free ground
    // with the items.
    void Board(const std::string& items, const std::string& extraTemplates = "")
    {
        if (!extraTemplates.empty()) {
            std::string text = ReadTemplates();
            // The new template goes in front of the first closing tag, so it lands inside that
            // element. If the tag were missing, find() would give npos and insert() would throw
            // std::out_of_range.
            text.insert(text.find("</different>"), extraTemplates);
            ContentRoot::Write("res/xml/levels/templates.xml", text);
        }
        // The templates must be on disk before this call, since loading the level sets up the
        // generators from them. Errors in the template data therefore come out of Board() itself.
        InitBoard(*board, 6, 4, 0, Level(Body(items, std::vector<std::string>(4, FreeRow(6)))));
    }
    static std::string ReadTemplates()
    {
        std::ifstream in("res/xml/levels/templates.xml");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The values are pasted unescaped into the gamevalues element, so they must be complete XML
    // attributes with their quotes, such as gen_time_min_ms="2000".
    static std::string Generator(const std::string& name, const std::string& subtype, const std::string& values)
    {
        return "<template name=\"" + name + "\" type=\"res_generator\" subtype=\"" + subtype +
               "\"><tiles><tile sx=\"0\" sy=\"0\" pattern=\"1\"/></tiles><gamevalues " + values +
               "/></template>\n";
    }
    ResGenerator& Gen(const std::string& tag)
    {
        // The local pointer ends with this method. The returned reference stays valid because the
        // board holds the item, so it must not be used after the item is removed or the board is
        // loaded again.
        auto item = board->FindItemByTag(tag).DynamicCast<ResGenerator>();
        EXPECT_TRUE(item) << tag;
        return *item;
    }
    int Played(int id) const
    {
        // The # closes the number, so that id 1 would look for "Play 1#" and not also count the
        // lines of id 11. The rfind from position 0 is a test for "starts with".
        const std::string prefix = "Play " + std::to_string(id) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    // The events delivered so far whose sender is the item.
    int Sent(const void* sender, int32_t code)
    {
        // Queued events reach the recorder only on this update. The recorder is not cleared here,
        // so the result counts from the start of the test and not from the last call.
        Kit::GetEventsManager()->Update();
        int n = 0;
        for (const auto& e : recorder.events)
            n += e.sender == sender && e.type == code ? 1 : 0;
        return n;
    }
    // The item on the cell after the board has placed its queued items.
    SharedPtr<Kit::LevelItem> Placed(int row, int column)
    {
        // A generated item waits in the board's queue, so without this flush a fresh product would
        // not be found in the list.
        board->FlushNewItems();
        // The generator stands on the same cell as its product, hence the check of the kind. With
        // several items on the cell the first in the list is returned, with none a null pointer.
        for (const auto& item : board->items)
            if (item->cellRow == row && item->cellColumn == column && item->kind != "RES_GENERATOR") return item;
        return SharedPtr<Kit::LevelItem>();
    }
    void Clear(int row, int column)
    {
        // The local pointer keeps the item alive while it is taken off the cells and then out of
        // the list. The final check makes sure that the cell's kind is back to 1, which the
        // following steps of a test rely on. A failed ASSERT leaves this method only, not the test
        // that called it.
        auto item = Placed(row, column);
        ASSERT_TRUE(item);
        board->RemoveItem(item);
        board->items.erase(std::remove(board->items.begin(), board->items.end(), item), board->items.end());
        ASSERT_TRUE(board->IsCellKind(row, column, 1));
    }
    void WorkerOn(int row, int column)
    {
        // The unit has nothing but a cell and goes straight into the manager's list. A test takes
        // it away again by clearing that list.
        auto unit = Kit::MakeShared<Kit::BaseUnit>();
        unit->cellRow = row;
        unit->cellColumn = column;
        board->unitsManager->units.push_back(unit);
    }
};

using GeneratorBase = GeneratorFixture;
using Generators = GeneratorFixture;

// The number r runs from 0 to the total inclusive, one value more than the weights add up to. The
// results fit taking the first entry whose running sum is at least r: weights 2, 1, 2 have the
// sums 2, 3, 5, so r = 0 to 2 gives a, 3 gives b, 4 and 5 give c. A first entry of weight 0 is
// therefore still chosen at r = 0, while a last entry of weight 0 is not reached.
TEST(GeneratorChoice, WeightsSplitTheRangeFromZero)
{
    const struct
    {
        std::vector<int32_t> weights;
        std::vector<std::string> expected; // by r = 0 .. total
    } rows[] = {
        {{0, 5}, {"a", "b", "b", "b", "b", "b"}},
        {{3, 0}, {"a", "a", "a", "a"}},
        {{2, 1, 2}, {"a", "a", "a", "b", "c", "c"}},
    };
    for (const auto& row : rows) {
        Kit::Probability<std::string> choice;
        choice.Setup({"a", "b", "c"}, row.weights, "none");
        // There is one expected name for each r, including 0, so six names go with a total of 5.
        ASSERT_EQ(int(row.expected.size()) - 1, choice.total);
        // PickWith() takes the source of the number as a call, which lets the test go through the
        // whole range instead of relying on chance.
        for (int32_t r = 0; r <= choice.total; ++r)
            EXPECT_EQ(row.expected[size_t(r)], choice.PickWith([r](int32_t, int32_t) { return r; })) << r;
    }
    Kit::Probability<std::string> empty;
    empty.Setup({}, {}, "none");
    EXPECT_EQ("none", empty.Choose());
    // A negative total never asks for a number and gives the default.
    Kit::Probability<std::string> negative;
    negative.Setup({"a"}, {-3}, "none");
    EXPECT_EQ("none", negative.PickWith([](int32_t, int32_t) -> int32_t {
        ADD_FAILURE() << "no draw expected";
        return 0;
    }));
}

// The two readers treat empty pieces differently: the name list drops them, the number list keeps
// each as 0. So "10,,5" gives two names but three numbers, and the comma at the end of "a,,b,"
// adds a fourth number. Numbers skip leading blanks, stop at the first character that does not
// fit, and are held at the int32 limits. Names keep their blanks.
TEST(GeneratorChoice, ListsAreCutAtCommas)
{
    const struct
    {
        const char* text;
        std::vector<std::string> names;
        std::vector<int32_t> numbers;
    } rows[] = {
        {"10,,5", {"10", "5"}, {10, 0, 5}},
        {"a,,b,", {"a", "b"}, {0, 0, 0, 0}},
        {" 7, -2,x3,+4y", {" 7", " -2", "x3", "+4y"}, {7, -2, 0, 4}},
        {"99999999999,-99999999999", {"99999999999", "-99999999999"}, {INT32_MAX, INT32_MIN}},
    };
    for (const auto& row : rows) {
        // Both lists start with old content to show that a non-empty text replaces it instead of
        // adding to it.
        std::vector<std::string> names{"old"};
        std::vector<int32_t> numbers{42};
        Kit::SplitList(row.text, names);
        Kit::SplitIntList(row.text, numbers);
        EXPECT_EQ(row.names, names) << row.text;
        EXPECT_EQ(row.numbers, numbers) << row.text;
    }
    // An empty text empties the names but leaves the numbers.
    std::vector<std::string> names{"old"};
    std::vector<int32_t> numbers{42};
    Kit::SplitList("", names);
    Kit::SplitIntList("", numbers);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(std::vector<int32_t>{42}, numbers);
}

// Two resources against three weights. The error is thrown while the level loads, before any
// generator is updated.
TEST_F(GeneratorBase, ListsOfDifferentLengthsAreAFatalDataError)
{
    // The exception is caught by hand because the message is compared as well. FAIL() is reached
    // only if loading went through.
    try {
        Board(Item("g3", 2, 2, "tag=\"g\""),
              Generator("g3", "goods", "resources=\"food,tree\" probabilities=\"1,2,3\""));
        FAIL() << "no fatal error";
    } catch (const Kit::FatalDataException& e) {
        EXPECT_STREQ("\"resources\" and \"probabilities\" MUST have same elements count", e.what());
    }
}

TEST_F(GeneratorBase, PeriodsAndStartLatencies)
{
    // The four generators stand side by side in row 0, columns 0 to 3, so the product of one does
    // not block the cell of another.
    Board(Item("p1", 0, 0, "tag=\"period\"") + Item("l1", 1, 0, "tag=\"late\"") + Item("l2", 2, 0, "tag=\"at100\"") +
              Item("l3", 3, 0, "tag=\"at101\""),
          Generator("p1", "goods", "resources=\"food\" probabilities=\"1\" gen_time_min_ms=\"2000\" gen_time_max_ms=\"500\" start_latency_min=\"5000\"") +
              Generator("l1", "goods", "resources=\"food\" probabilities=\"1\" start_latency_min=\"3000\" start_latency_max=\"1000\"") +
              Generator("l2", "goods", "resources=\"food\" probabilities=\"1\" start_latency_min=\"100\"") +
              Generator("l3", "goods", "resources=\"food\" probabilities=\"1\" start_latency_min=\"101\""));
    // A maximum below the minimum is raised to it: 2000 and 500 become 2000 and 2000, which leaves
    // one possible period. The start latency below behaves the same way, with 3000 and 1000 giving
    // 3000.
    EXPECT_EQ(2000, Gen("period").maxPeriodMs);
    EXPECT_EQ(2000, Gen("period").generationMs);
    EXPECT_EQ(3000, Gen("late").startLatencyMs);
    EXPECT_FALSE(Gen("late").started);
    // 100 ms or less starts at set-up and produces at once, silently.
    EXPECT_TRUE(Gen("at100").started);
    EXPECT_TRUE(Placed(0, 2));
    EXPECT_FALSE(Gen("at101").started);
    EXPECT_FALSE(Placed(0, 3));
    EXPECT_EQ(0, Played(kResGenerated));

    // The latency is counted alone: the update that ends it counts no period.
    ResGenerator& late = Gen("at101");
    // 100 of 101 ms leave the generator waiting, and the next single millisecond starts it.
    late.Update(100);
    EXPECT_FALSE(late.started);
    late.Update(1);
    EXPECT_TRUE(late.started);
    EXPECT_FALSE(Placed(0, 3));
    // The first period counts as elapsed already (0 here): the next update produces.
    late.Update(10);
    EXPECT_TRUE(Placed(0, 3));
    // The same kind of product that came silently at set-up now has its sound, because it came
    // from an update.
    EXPECT_EQ(1, Played(kResGenerated));
}

TEST_F(GeneratorBase, AnItemOnTheCellHoldsTheTimeAtZero)
{
    Board(Item("gen", 2, 1, "tag=\"g\""));
    ResGenerator& gen = Gen("g");
    ASSERT_TRUE(Placed(1, 2)); // produced at set-up
    // 1500 ms pass in these steps, three whole periods, and none of it is saved up for the time
    // after the cell is cleared.
    for (int i = 0; i < 5; ++i) {
        gen.Update(300);
        EXPECT_EQ(0, gen.elapsedMs);
    }
    Clear(1, 2);
    gen.Update(300);
    EXPECT_EQ(300, gen.elapsedMs);
    EXPECT_FALSE(Placed(1, 2));
    // 300 + 199 = 499 ms is one short of the period of 500, and the next millisecond completes it.
    gen.Update(199);
    EXPECT_FALSE(Placed(1, 2));
    gen.Update(1);
    EXPECT_TRUE(Placed(1, 2));
}

TEST_F(GeneratorBase, OutsidePlayOnlyValleyBushesCount)
{
    Board(Item("gen", 2, 1, "tag=\"g\"") + Item("bushlate", 4, 2, "tag=\"b\""));
    ResGenerator& gen = Gen("g");
    ResGenerator& bush = Gen("b");
    // The cell is emptied so that the product from set-up cannot be the reason why the time stands
    // still.
    Clear(1, 2);
    gen.inLevel = false;
    bush.inLevel = false;
    gen.Update(1000);
    bush.Update(1000);
    EXPECT_EQ(0, gen.elapsedMs);
    EXPECT_FALSE(bush.started);
    // Neither item is in a level. With the valley mode on, the bush gets through its latency of
    // 101 ms, while the plain generator still counts nothing.
    board->valleyMode = true;
    gen.Update(1000);
    bush.Update(1000);
    EXPECT_EQ(0, gen.elapsedMs);
    EXPECT_TRUE(bush.started);
}

TEST_F(Generators, BushesFillAndAreGathered)
{
    Board(Item("bush", 1, 1, "tag=\"now\"") + Item("bushlate", 3, 1, "tag=\"late\""));
    ResGenerator& now = Gen("now");
    ResGenerator& late = Gen("late");
    // The bush without a latency fills at set-up, silently.
    EXPECT_TRUE(now.cropReady);
    EXPECT_TRUE(now.active);
    EXPECT_EQ(1, now.frame);
    EXPECT_EQ(0, Played(kBushGenerated));
    // Drawn and offered, with its own sway.
    EXPECT_TRUE(late.enabled);
    EXPECT_TRUE(late.swayOn);
    EXPECT_FLOAT_EQ(32.0f, late.celHeight);
    EXPECT_FLOAT_EQ(2.5f, late.swayMax);
    EXPECT_FLOAT_EQ(late.swaySpeed, late.swayRiseSpeed);
    EXPECT_FLOAT_EQ(late.swaySpeed * 0.5f, late.swayFallSpeed);
    // The speed is tested against a range and not a fixed value: half of 2 pi minus or plus 1,
    // about 2.64 to 3.64.
    EXPECT_GE(late.swaySpeed, (2.0f * 3.14159265f - 1.0f) * 0.5f);
    EXPECT_LE(late.swaySpeed, (2.0f * 3.14159265f + 1.0f) * 0.5f);

    // 101 ms of latency; the first period counts as elapsed, so the next update fills it, with
    // the sound and a new blink.
    late.Update(101);
    EXPECT_FALSE(late.cropReady);
    // An arbitrary value other than 0, so that the reset by the fill can be seen.
    late.blinkTimerMs = 77;
    late.Update(1);
    EXPECT_TRUE(late.cropReady);
    EXPECT_EQ(1, late.frame);
    EXPECT_EQ(0, late.blinkTimerMs);
    EXPECT_EQ(1, Played(kBushGenerated));
    // In a running level no event 69.
    EXPECT_EQ(0, Sent(&late, EventCode::ResourceGenerated));
    // A full bush's time stays at 0.
    late.Update(5000);
    EXPECT_EQ(0, late.elapsedMs);

    // Gathered: one frame back, inactive, no longer full; the time runs again.
    late.actionRunning = true;
    late.CompleteAction();
    EXPECT_EQ(0, late.frame);
    EXPECT_FALSE(late.active);
    EXPECT_FALSE(late.cropReady);
    // After gathering, a whole period has to pass, unlike the first fill: 400 + 599 = 999 ms is
    // not enough, and 1 ms more makes 1000.
    late.Update(400);
    EXPECT_EQ(400, late.elapsedMs);
    late.Update(599);
    EXPECT_FALSE(late.cropReady);
    late.Update(1);
    EXPECT_TRUE(late.cropReady);
    EXPECT_EQ(2, Played(kBushGenerated));
    // Gathered at frame 0 it stays at 0.
    late.frame = 0;
    late.cropReady = true;
    late.CompleteAction();
    EXPECT_EQ(0, late.frame);
}

TEST_F(Generators, ABushOnTheValleyScreenReportsItsFill)
{
    Board(Item("bushlate", 3, 1, "tag=\"late\""));
    ResGenerator& late = Gen("late");
    late.inLevel = false;
    board->valleyMode = true;
    // The first update ends the latency and counts no period, so a second one is needed for the
    // fill.
    late.Update(101);
    late.Update(1000);
    ASSERT_TRUE(late.cropReady);
    EXPECT_EQ(1, Sent(&late, EventCode::ResourceGenerated));
    EXPECT_EQ(1, Played(kBushGenerated));
}

TEST_F(Generators, ABushTooltipOnlyWhileFullAndActive)
{
    Board(Item("bush", 1, 1, "tag=\"b\" text=\"BERRIES\""));
    // The text is set after the level was loaded and is still expected in the tooltip, so it has
    // to be looked up when the tooltip is asked for.
    app->SetString("BERRIES", L"Berries");
    ResGenerator& bush = Gen("b");
    EXPECT_NE(std::wstring::npos, bush.GetTooltip(false).text.find(L"Berries"));
    // Each condition is broken alone: first a full bush that is inactive, then an active one that
    // is not full.
    bush.active = false;
    EXPECT_EQ(L"", bush.GetTooltip(false).text);
    EXPECT_EQ(0, bush.GetTooltip(true).kind);
    bush.active = true;
    bush.cropReady = false;
    EXPECT_EQ(L"", bush.GetTooltip(false).text);
}

TEST_F(Generators, APlainGeneratorPlacesTheChosenItem)
{
    Board(Item("gen", 2, 1, "tag=\"g\""));
    ResGenerator& gen = Gen("g");
    // Weights 1 and 0: the tree only for r = 1.
    auto first = Placed(1, 2);
    ASSERT_TRUE(first);
    EXPECT_EQ("RESOURCE", first->kind);
    EXPECT_EQ(0, Played(kResGenerated));
    Clear(1, 2);

    // A worker on the cell or a pending win: it retries on every update.
    WorkerOn(1, 2);
    // The period of 500 ms is complete but the worker blocks the cell. The time stays at 500
    // instead of going back to 0, which is why 10 ms are enough once nothing is in the way.
    gen.Update(500);
    EXPECT_FALSE(Placed(1, 2));
    EXPECT_EQ(500, gen.elapsedMs);
    board->unitsManager->units.clear();
    // The worker is gone by now, so the pending win alone has to hold the product back.
    board->winPending = true;
    gen.Update(10);
    EXPECT_FALSE(Placed(1, 2));
    board->winPending = false;
    gen.Update(10);
    auto item = Placed(1, 2);
    ASSERT_TRUE(item);
    EXPECT_EQ(0, gen.elapsedMs);
    EXPECT_EQ(1, Played(kResGenerated));
    EXPECT_EQ(0, Sent(&gen, EventCode::BonusGenerated));
}

TEST_F(Generators, ABonusGeneratorWaitsForPermission)
{
    Board(Item("bonusgen", 2, 1, "tag=\"g\""));
    ResGenerator& gen = Gen("g");
    EXPECT_EQ(2, gen.bonusCount);
    EXPECT_FALSE(Placed(1, 2)); // never at set-up
    // Without permission no time is counted, so these 1000 ms do not shorten the wait after it is
    // given.
    gen.Update(1000);
    EXPECT_EQ(0, gen.elapsedMs);
    gen.mayGenerate = true;
    // Allowed now: the first bonus one whole period later.
    gen.Update(10);
    EXPECT_FALSE(Placed(1, 2));
    // 10 + 389 = 399 ms, one short of the period of 400. Here the first period does not count as
    // elapsed, unlike that of a plain generator after its latency.
    gen.Update(389);
    EXPECT_FALSE(Placed(1, 2));
    gen.Update(1);
    auto bonus = Placed(1, 2);
    ASSERT_TRUE(bonus);
    EXPECT_EQ("BONUS", bonus->kind);
    EXPECT_EQ(1, Played(kBonusGenerated));
    EXPECT_EQ(0, Played(kResGenerated));
    EXPECT_EQ(1, Sent(&gen, EventCode::BonusGenerated));
}

TEST_F(Generators, EmptyResourcesFailAtTheFirstGeneration)
{
    // The template names neither resources nor probabilities. Both lists are then equally long, so
    // the length check at loading passes and the error waits for the first generation.
    Board(Item("empty", 2, 1, "tag=\"g\""), Generator("empty", "goods", "start_latency_min=\"500\""));
    ResGenerator& gen = Gen("g");
    // This update just ends the latency and generates nothing, so it stays outside the try block.
    gen.Update(500);
    try {
        gen.Update(10);
        FAIL() << "no fatal error";
    } catch (const Kit::FatalDataException& e) {
        // Only the beginning of the message is compared, so what follows it may change.
        EXPECT_EQ(0u, std::string(e.what()).rfind("Template '' was not found", 0)) << e.what();
    }
}

} // namespace
