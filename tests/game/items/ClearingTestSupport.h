// The fixture of the obstacle, tree, bridge and artefact tests: a 12 x 8 board of free ground with
// the castle in its top-left corner and staffed workers, templates of the test's own beside the
// fixture's, the fixture's hide and fall scripts ("obstacle_hide" 500 ms with scale and shift,
// "obstacle_res_hide" 600 ms, "tree_fall" 400 ms to 90 degrees), recorded sounds, and a step
// that runs the board's running update by hand.
#pragma once

#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/SoundFakes.h"

#include "game/LevelBoard.h"
#include "game/items/LevelItem.h"
#include "game/managers/UnitsManager.h"
#include "game/units/UserUnit.h"

#include "tavro/CompleteEvent.h"
#include "tavro/EventListener.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cleartest {

using namespace boardtest;
using Kit::LevelItem;
using Kit::SharedPtr;

class ClearingBoard : public BoardFixture
{
protected:
    CompleteLog completes;
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::vector<std::string> soundNames = {"SND_TREE_FALL", "SND_ARTEFACT", "SND_AXE", "SND_HACK_STONES"};

    ClearingBoard()
    {
        // The fixture's scripts, not ones another test program folder read before.
        Kit::XmlEffect::ClearScriptCache();
        drawtest::EnableTriangles();
        delete app->mSoundManager;
        app->mSoundManager = sounds;
        std::map<std::string, int> ids;
        for (size_t i = 0; i < soundNames.size(); ++i)
            ids[soundNames[i]] = int(i) + 1;
        gametest::RegisterSounds(*app, ids);
        app->SetString("GAME_ROAD_BLOCKED", L"road blocked");
        app->SetString("ITEM_TEXT", L"an item");
    }
    ~ClearingBoard() override
    {
        board.reset();
        Kit::XmlEffect::ClearScriptCache();
    }

    // The board with the castle at (0, 0) and the items; the templates are laid in beside the
    // fixture's. Staffed: the castle's workers stand on (row 2, column 0).
    void Init(const std::string& items, const std::string& templates)
    {
        std::ifstream in("res/xml/levels/templates.xml");
        std::string text{std::istreambuf_iterator<char>(in), {}};
        text.insert(text.find("</different>"), templates);
        ContentRoot::Write("res/xml/levels/templates.xml", text);
        Kit::UnitsManager::staffed = true;
        InitBoard(*board, 12, 8, 1,
                  Level(Body(Item("castle", 0, 0) + items, std::vector<std::string>(8, FreeRow(12)),
                             "worker_speed=\"32\"")));
        Kit::GetEventsManager()->AddListener(&completes);
        board->running = true;
        Kit::GetEventsManager()->Update();
    }
    // A one-cell template of the type and subtype with these attributes and game values.
    // Its click box is the 16 x 16 square of its cell.
    static std::string Template(const std::string& name, const std::string& type, const std::string& subtype,
                                const std::string& gameValues, const std::string& attributes = "",
                                const std::string& tiles = "<tile sx=\"0\" sy=\"0\" pattern=\"1\"/>")
    {
        return "<template name=\"" + name + "\" type=\"" + type + "\" subtype=\"" + subtype +
               "\" text=\"ITEM_TEXT\" " + attributes + "><tiles>" + tiles +
               "</tiles><bounds x=\"0\" y=\"0\" w=\"16\" h=\"16\"/><gamevalues " + gameValues +
               "/></template>\n";
    }
    SharedPtr<LevelItem> Tagged(const std::string& tag) { return board->FindItemByTag(tag); }
    template <class T> T& As(const std::string& tag)
    {
        auto item = Tagged(tag);
        EXPECT_TRUE(item) << tag;
        return dynamic_cast<T&>(*item);
    }
    bool OnBoard(const SharedPtr<LevelItem>& item) const
    {
        for (const auto& entry : board->items)
            if (entry == item) return true;
        return false;
    }

    // One running update of the board by hand: events, workers, particle effects, every item,
    // then the queued removals.
    void Step(int ms)
    {
        Kit::GetEventsManager()->Update();
        board->unitsManager->Update(ms);
        board->itemEffects.Update(ms);
        for (size_t i = 0; i < board->items.size(); ++i) {
            const SharedPtr<LevelItem> item = board->items[i];
            item->Update(ms);
        }
        board->FlushItemRemovals();
        board->FlushNewItems();
        Kit::GetEventsManager()->Update();
    }
    // Steps of 10 ms until the condition holds; false after the time.
    template <class Condition> bool StepUntil(Condition done, int maxMs = 30000)
    {
        for (int t = 0; t < maxMs; t += 10) {
            if (done()) return true;
            Step(10);
        }
        return done();
    }

    // The first worker, standing on its start cell facing that way, at work on the item.
    Kit::UserUnit& StartWork(const SharedPtr<LevelItem>& item, int32_t direction)
    {
        auto& worker = dynamic_cast<Kit::UserUnit&>(*board->unitsManager->units.at(0));
        worker.SetCellPosition(2, 0);
        worker.busy = true;
        worker.direction = direction;
        worker.target = item;
        worker.StartItemAction();
        return worker;
    }

    int Played(const std::string& name) const { return sounds->Played(soundNames, name); }
    int Events(int32_t code, const std::string& text = "") const
    {
        int n = 0;
        for (const auto& e : recorder.events)
            n += e.type == code && (text.empty() || e.text == text) ? 1 : 0;
        return n;
    }
};

} // namespace cleartest
