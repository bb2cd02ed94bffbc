// Feeds arbitrary bytes to the breakdown schedule's reader as "res/xml/broken.xml" for level 2 on
// a board holding one tagged building, then enables, arms and steps the schedule through its
// choices of the next entry.
#include "game/LevelBoard.h"
#include "game/items/buildings/Building.h"
#include "game/managers/BrokeManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/EventsManager.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

struct Fixture
{
    Kit::AppBase app;

    Kit::LevelBoard* board = nullptr;

    Fixture()
    {
        // The board's parts look up the interface's pictures: the game's own, from the source tree.
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        if (!app.mResourceManager->ParseManifestFile("res/xml/resources.xml") ||
            !app.mResourceManager->LoadResources("INGAME_INTERFACE") ||
            !app.mResourceManager->LoadResources("LEVELS_SHARED"))
            __builtin_trap();
        board = new Kit::LevelBoard();
        std::filesystem::create_directories(std::filesystem::path(FuzzScratchFolder()) / "res/xml");
        EnterFuzzScratchFolder();
        new Kit::EventsManager();
        for (const char* tag : {"farm1", "castle"}) {
            auto building = Kit::MakeShared<Kit::Building>();
            building->tag = tag;
            building->status = Kit::BuildingNormal;
            board->items.push_back(building);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* fixture = new Fixture();
    {
        std::ofstream file("res/xml/broken.xml", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Kit::GetEventsManager()->Clear();
    Kit::BrokeManager manager;
    manager.LoadSchedule(fixture->board, 2);
    for (const auto& task : manager.tasks)
        if (!task->building || task->buildingTag.empty())
            __builtin_trap(); // every entry kept names a building of the board
    manager.OnTaggedEvent("farm1");
    manager.OnTaggedEvent("castle");
    for (int i = 0; i < 8; ++i) {
        manager.Arm();
        manager.SelectNextTask();
        if (manager.currentIndex >= int32_t(manager.tasks.size())) __builtin_trap();
    }
    Kit::GetEventsManager()->Clear();
    return 0;
}
