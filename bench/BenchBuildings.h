// Twenty buildings added to a set-up level 1 for the benchmarks: ten producing (six farms, four
// sawmills), two storehouses, a farm site under construction for good, six broken farms showing
// their repair buttons, and the food helper; the castle shows its worker faces.
#pragma once

#include "game/BoardCell.h"
#include "game/LevelBoard.h"
#include "game/items/buildings/Building.h"
#include "game/managers/BuildingsManager.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

struct AddedBuildings
{
    std::vector<Kit::SharedPtr<Kit::Building>> producers;
    Kit::SharedPtr<Kit::Building> site;
    std::vector<Kit::SharedPtr<Kit::LevelItem>> all;

    // Takes the produced items off the start cells, so that production cycles.
    void TakeGoods(Kit::LevelBoard& board)
    {
        for (const auto& building : producers)
            if (building->HasWaitingGoods())
                if (Kit::SharedPtr<Kit::LevelItem> goods = building->GetStartCellItem())
                    board.RemoveItem(goods);
    }
};

namespace detail {

// The item's footprint (and a building's start cell) on free ground the flood reached, away from
// the cells already taken.
inline bool FitsAt(Kit::LevelBoard& board, Kit::LevelItem& item, int row, int column,
                   const std::set<std::pair<int, int>>& taken)
{
    item.SetCell(column, row);
    auto freeCell = [&](int r, int c) {
        return board.IsCellKind(r, c, CellFree) && board.waveChecker.IsReached(r, c) && !taken.count({r, c});
    };
    for (const auto& [dc, dr] : item.tiles)
        if (!freeCell(row + dr, column + dc)) return false;
    if (auto* building = dynamic_cast<Kit::Building*>(&item))
        if (!building->resources.empty() && !freeCell(building->startRow, building->startColumn))
            return false;
    return true;
}

} // namespace detail

// Places the twenty buildings on the first cells where they fit, scanning the board row by row;
// fewer when the board has no room left.
inline AddedBuildings AddBuildings(Kit::LevelBoard& board)
{
    AddedBuildings added;
    std::vector<std::string> names;
    for (int i = 0; i < 6; ++i)
        names.push_back("farm_l1");
    for (int i = 0; i < 4; ++i)
        names.push_back("sawmill");
    names.push_back("storehouse");
    names.push_back("storehouse");
    names.push_back("farm_site");
    for (int i = 0; i < 6; ++i)
        names.push_back("farm_l1_broken");
    names.push_back("foodhelper");
    board.RecomputeAccessibility();
    std::set<std::pair<int, int>> taken;
    int at = 0; // row * columns + column of the next cell to try
    for (const std::string& name : names) {
        Kit::SharedPtr<Kit::LevelItem> item = board.CreateLevelItem(name);
        bool placed = false;
        for (; at < board.rows * board.columns && !placed; at += 2)
            placed = detail::FitsAt(board, *item, at / board.columns, at % board.columns, taken);
        if (!placed) break;
        // A ring of one cell around it stays clear, so that workers and goods find their way.
        for (const auto& [dc, dr] : item->tiles)
            for (int r = -1; r <= 1; ++r)
                for (int c = -1; c <= 1; ++c)
                    taken.insert({item->cellRow + dr + r, item->cellColumn + dc + c});
        auto building = item.DynamicCast<Kit::Building>();
        if (building) {
            taken.insert({building->startRow, building->startColumn});
            for (int r = -1; r <= 1; ++r)
                for (int c = -1; c <= 1; ++c)
                    taken.insert({building->startRow + r, building->startColumn + c});
        }
        item->tag = "bench_building_" + std::to_string(added.all.size());
        board.PlaceItem(item);
        added.all.push_back(item);
        if (!building) continue;
        board.buildingsManager->buildings.push_back(building);
        if (!building->resources.empty() && building->status == Kit::BuildingNormal)
            added.producers.push_back(building);
        if (name == "farm_site") added.site = building;
    }
    board.RecomputeAccessibility();
    if (added.site) {
        // Under construction for good: the work never ends within a run.
        added.site->buildTimeMs = 1 << 30;
        added.site->StartConstruction();
    }
    if (Kit::SharedPtr<Kit::LevelItem> castle = board.GetCastle())
        if (auto* home = dynamic_cast<Kit::Building*>(castle.Get())) home->workerFaces = 3;
    return added;
}

} // namespace benchsupport
