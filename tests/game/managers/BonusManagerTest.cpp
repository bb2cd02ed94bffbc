// The bonus generators' turns (BonusManager) and the list of the other generators
// (ResourcesManager's set-up, in the same suite), on small boards of free ground with generators
// whose index and bonus count each test writes.
#include "game/BoardTestSupport.h"

#include "game/LevelBoard.h"
#include "game/items/ResGenerator.h"
#include "game/managers/BonusManager.h"
#include "game/managers/ResourcesManager.h"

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

class BonusManager : public BoardFixture
{
protected:
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();

    ~BonusManager() override { board.reset(); }

    // The fixture's bonus generator has an index; this one has neither index nor count.
    BonusManager()
    {
        std::ifstream in("res/xml/levels/templates.xml");
        std::string text(std::istreambuf_iterator<char>(in), {});
        text.insert(text.find("</different>"),
                    "<template name=\"bare_bonusgen\" type=\"res_generator\" subtype=\"bonusgen\">"
                    "<tiles><tile sx=\"0\" sy=\"0\" pattern=\"1\"/></tiles><gamevalues resources=\"boots\" "
                    "probabilities=\"1\" gen_time_min_ms=\"400\" gen_time_max_ms=\"400\"/></template>\n");
        ContentRoot::Write("res/xml/levels/templates.xml", text);
    }
    // A bonus generator record on row 0 at the column, with its own game values.
    static std::string Generator(const std::string& tag, int column, const std::string& values)
    {
        return "<item name=\"bare_bonusgen\" x=\"" + std::to_string(column) + "\" y=\"0\" tag=\"" + tag +
               "\"><gamevalues " + values + "/></item>";
    }
    // A board of free ground, one row per 20 columns, with the items.
    void Board(const std::string& items, int columns = 20)
    {
        InitBoard(*board, columns, 2, 0, Level(Body(items, std::vector<std::string>(2, FreeRow(columns)))));
    }
    ResGenerator& Gen(const std::string& tag)
    {
        auto item = board->FindItemByTag(tag).DynamicCast<ResGenerator>();
        EXPECT_TRUE(item) << tag;
        return *item;
    }
    Kit::BonusManager& Manager() { return *board->bonusManager; }
    void Deliver() { Kit::GetEventsManager()->Update(); }
    void Send(int32_t code, void* sender = nullptr)
    {
        Kit::GetEventsManager()->Send(code, sender, 0, 0);
        Deliver();
    }
    // The tags of the generators allowed now, in the board's order.
    std::vector<std::string> Allowed()
    {
        std::vector<std::string> tags;
        for (const auto& item : board->items)
            if (auto* gen = dynamic_cast<ResGenerator*>(item.Get()); gen && gen->mayGenerate) tags.push_back(gen->tag);
        return tags;
    }
    std::vector<std::string> Tags(const std::vector<SharedPtr<ResGenerator>>& list)
    {
        std::vector<std::string> tags;
        for (const auto& gen : list)
            tags.push_back(gen->tag);
        return tags;
    }
    // The bonus placed on the generator's cell, taken off the board again.
    bool TakeBonus(int column)
    {
        board->FlushNewItems();
        for (const auto& item : board->items)
            if (item->kind == "BONUS" && item->cellColumn == column && item->cellRow == 0) {
                SharedPtr<Kit::LevelItem> bonus = item;
                board->RemoveItem(bonus);
                board->items.erase(std::remove(board->items.begin(), board->items.end(), bonus), board->items.end());
                return true;
            }
        return false;
    }
};

// Each turn: the one allowed generator places its bonus (39), the bonus runs out (12).
TEST_F(BonusManager, GeneratorsTakeTurnsByIndex)
{
    Board(Generator("a", 1, "index=\"3\" bonus_count=\"2\"") + Generator("b", 3, "index=\"1\" bonus_count=\"2\"") +
          Generator("c", 5, "index=\"2\" bonus_count=\"1\""));
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a"}), Tags(Manager().generators));
    EXPECT_TRUE(Manager().queue.empty());
    EXPECT_TRUE(Allowed().empty());

    Send(EventCode::StartClock);
    std::vector<std::string> turns;
    for (int turn = 0; turn < 8; ++turn) {
        const std::vector<std::string> allowed = Allowed();
        if (allowed.empty()) break;
        ASSERT_EQ(1u, allowed.size()) << turn;
        turns.push_back(allowed[0]);
        Send(EventCode::BonusGenerated, &Gen(allowed[0]));
        EXPECT_TRUE(Allowed().empty()) << "the turn waits for the bonus to run out";
        Send(EventCode::BonusEnded);
    }
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a", "b", "a"}), turns);
    EXPECT_TRUE(Manager().queue.empty());
    for (const char* tag : {"a", "b", "c"})
        EXPECT_EQ(0, Gen(tag).bonusCount) << tag;

    Send(EventCode::BonusEnded);
    EXPECT_TRUE(Allowed().empty());
}

// The whole way through the generator itself: it counts its period only while allowed.
TEST_F(BonusManager, TwoBonusesFromOneGenerator)
{
    Board(Generator("g", 2, "index=\"1\" bonus_count=\"2\""));
    ResGenerator& gen = Gen("g");
    gen.Update(1000);
    EXPECT_FALSE(TakeBonus(2)) << "not allowed before the level runs";

    Send(EventCode::StartClock);
    EXPECT_TRUE(gen.mayGenerate);
    gen.Update(400);
    Deliver(); // 39
    EXPECT_TRUE(TakeBonus(2));
    EXPECT_FALSE(gen.mayGenerate);
    EXPECT_EQ(1, gen.bonusCount);
    ASSERT_EQ(1u, Manager().queue.size());
    EXPECT_EQ(&gen, Manager().queue.front().Get());

    gen.Update(1000);
    EXPECT_FALSE(TakeBonus(2)) << "nothing while the bonus runs";
    Send(EventCode::BonusEnded);
    EXPECT_TRUE(gen.mayGenerate);
    gen.Update(400);
    Deliver();
    EXPECT_TRUE(TakeBonus(2));
    EXPECT_EQ(0, gen.bonusCount);
    EXPECT_TRUE(Manager().queue.empty());

    Send(EventCode::BonusEnded);
    EXPECT_FALSE(gen.mayGenerate);
    gen.Update(1000);
    EXPECT_FALSE(TakeBonus(2)) << "done after its second bonus";
}

TEST_F(BonusManager, AMissingIndexMattersOnlyWithBonusesToGive)
{
    const struct
    {
        const char* values;
        bool fatal;
        size_t listed;
    } rows[] = {
        {"bonus_count=\"0\"", false, 0},
        {"bonus_count=\"-1\" index=\"2\"", false, 0},
        {"bonus_count=\"1\" index=\"4\"", false, 1},
        {"bonus_count=\"1\"", true, 0},
        {"bonus_count=\"3\" index=\"0\"", true, 0},
        {"bonus_count=\"1\" index=\"x\"", true, 0},
    };
    for (const auto& row : rows) {
        board = std::make_unique<Kit::LevelBoard>();
        try {
            Board(Generator("g", 2, row.values));
            EXPECT_FALSE(row.fatal) << row.values;
            EXPECT_EQ(row.listed, Manager().generators.size()) << row.values;
        } catch (const Kit::FatalDataException& e) {
            EXPECT_TRUE(row.fatal) << row.values;
            EXPECT_STREQ("One or more BonusGenerators has uninitialized field 'index'", e.what()) << row.values;
        }
    }
}

TEST_F(BonusManager, StrayEventsChangeNoTurn)
{
    Board(Generator("a", 1, "index=\"1\" bonus_count=\"1\"") + Generator("b", 3, "index=\"2\" bonus_count=\"1\""));
    // 12 before the start: the queue is empty.
    Send(EventCode::BonusEnded);
    EXPECT_TRUE(Allowed().empty());
    EXPECT_TRUE(Manager().queue.empty());

    Send(EventCode::StartClock);
    EXPECT_EQ((std::vector<std::string>{"a"}), Allowed());
    // 39 from a generator that is not first: only its flag is cleared.
    Gen("b").mayGenerate = true;
    Send(EventCode::BonusGenerated, &Gen("b"));
    EXPECT_EQ((std::vector<std::string>{"a"}), Allowed());
    EXPECT_EQ(1, Gen("b").bonusCount);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Tags(Manager().queue));
    // 39 from something that is no generator of the list changes nothing.
    int stranger = 0;
    Send(EventCode::BonusGenerated, &stranger);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Tags(Manager().queue));
    // 12 while the first is already allowed keeps it allowed, alone.
    Send(EventCode::BonusEnded);
    EXPECT_EQ((std::vector<std::string>{"a"}), Allowed());
}

// More generators than a sort handles by plain insertion, so that an unstable sort would show.
TEST_F(BonusManager, EqualIndexesKeepTheBoardsOrder)
{
    std::string items;
    std::vector<std::string> ones, twos;
    for (int i = 0; i < 40; ++i) {
        const std::string tag = "g" + std::to_string(i);
        const bool first = (i * 7) % 3 != 0;
        items += Generator(tag, i, first ? "index=\"1\" bonus_count=\"1\"" : "index=\"2\" bonus_count=\"1\"");
        (first ? ones : twos).push_back(tag);
    }
    Board(items, 40);
    std::vector<std::string> expected = ones;
    expected.insert(expected.end(), twos.begin(), twos.end());
    EXPECT_EQ(expected, Tags(Manager().generators));
}

TEST_F(BonusManager, TheResourcesManagerListsTheOtherGenerators)
{
    Board(Item("bush", 0, 1, "tag=\"bush\"") + Generator("bonus", 1, "index=\"1\" bonus_count=\"1\"") +
          Item("gen", 2, 1, "tag=\"gen\"") + Item("food", 3, 1, "tag=\"food\"") +
          Item("bushlate", 4, 1, "tag=\"late\""));
    EXPECT_EQ((std::vector<std::string>{"bush", "gen", "late"}), Tags(board->resourcesManager->generators));
    EXPECT_EQ((std::vector<std::string>{"bonus"}), Tags(Manager().generators));
}

} // namespace
