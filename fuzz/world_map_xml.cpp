// Feeds arbitrary bytes to the world map's reader as the map file, then makes the decorations
// from a small templates file as the map does (an unknown name ends in the fatal hook, whose
// exception is caught) and places them.
#include "dialogs/NMapField.h"
#include "game/LevelData.h"
#include "game/TemplateMap.h"
#include "game/items/LevelItem.h"

#include "tavro/FatalDataError.h"

#include "FuzzFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kTemplates = "<root><templates><different>"
                               "<template name='map_rock' type='obstacle' subtype='map_rock'/>"
                               "<template name='map_pine' type='tree' subtype='map_pine'/>"
                               "</different></templates></root>";

// A plain item, without the factory's pictures.
Kit::SharedPtr<Kit::LevelItem> MakePlain(Kit::LevelBoard*, LevelData&, bool, const Kit::SharedPtr<ItemTemplate>& t)
{
    Kit::SharedPtr<Kit::LevelItem> item(new Kit::LevelItem());
    item->name = t->name;
    return item;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::filesystem::create_directories(std::filesystem::path(FuzzScratchFolder()) / "res/xml/levels");
    EnterFuzzScratchFolder();
    std::ofstream("res/xml/levels/templates.xml", std::ios::binary | std::ios::trunc) << kTemplates;
    Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    detail::SetItemMaker(&MakePlain);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    pugi::xml_document document;
    if (!document.load_buffer(bytes, size))
        return 0;
    const Kit::MapFileContent map = Kit::NMapField::ReadMapDocument(document);
    for (const auto& [x, y] : map.points)
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1.0e9f || std::fabs(y) > 1.0e9f)
            __builtin_trap();
    LevelData data;
    (void)LoadTemplates(data);
    for (const auto& decoration : map.decorations) {
        if (!Kit::NMapField::CellOnMap(decoration.x, decoration.y))
            continue; // the map leaves it out
        try {
            Kit::SharedPtr<Kit::LevelItem> item = FindTemplate(data, nullptr, false, decoration.name);
            if (!item)
                continue;
            item->SetCell(decoration.x, decoration.y);
            item->inLevel = false;
            item->drawScale = 0.5f;
        } catch (const Kit::FatalDataException&) {
        }
    }
    return 0;
}
