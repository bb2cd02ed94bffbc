// The living board added to a set-up level 1 for the benchmarks, in groups from the shipped
// templates: 50 trees and 30 stone obstacles (ten of them fading with their dust), 8 bushes, 2
// stone generators and a bonus generator; a wolf standing with its bar; 2 help signs and a tutorial
// arrow; the bird, 6 fish and 2 chimney smokes.
#pragma once

#include "game/BoardCell.h"
#include "game/LevelBoard.h"
#include "game/items/Animal.h"
#include "game/items/Animation.h"
#include "game/items/Obstacle.h"
#include "game/items/ResGenerator.h"
#include "game/items/Tree.h"
#include "game/managers/AnimalsManager.h"
#include "game/managers/BirdManager.h"
#include "game/managers/BonusManager.h"
#include "game/managers/FishManager.h"
#include "game/managers/HelpManager.h"
#include "game/managers/TutorialArrow.h"
#include "game/managers/TutorialsManager.h"

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace benchsupport {

struct LivingBoard
{
    std::vector<Kit::SharedPtr<Kit::Tree>> trees;
    std::vector<Kit::SharedPtr<Kit::Obstacle>> obstacles;
    std::vector<Kit::SharedPtr<Kit::Obstacle>> fading; // the first ten obstacles
    std::vector<Kit::SharedPtr<Kit::ResGenerator>> generators; // 8 bushes, 2 stone generators, the bonus one
    Kit::SharedPtr<Kit::Animal> animal;
    std::vector<Kit::SharedPtr<Kit::Animation>> fish;
    std::vector<Kit::SharedPtr<Kit::Animation>> smokes;
    bool complete = false; // every group found room

    // Keeps the groups as they are measured: the fading obstacles fade again once their action
    // is through, the wolf's bar stays half full, the bird stays in the air.
    void KeepAlive(Kit::LevelBoard& board)
    {
        for (const auto& obstacle : fading)
            if (obstacle->actionProgressMs >= obstacle->timeForActionMs) Fade(*obstacle);
        if (animal) animal->bar.progress = 0.5f;
        if (!board.birdManager->idle && !board.birdManager->flying) board.birdManager->Launch(0);
    }

    // Starts the obstacle's action again with its progress just short of the fade's start, so that
    // the fade (and its dust) begins with the next update and the obstacle fades most of the time.
    static void Fade(Kit::Obstacle& obstacle)
    {
        obstacle.StartAction();
        obstacle.actionProgressMs = std::max(0, obstacle.timeForActionMs - int32_t(obstacle.fadeTime) - 10);
        obstacle.alpha = 255;
    }
};

namespace detail {

inline bool FreeAndReached(Kit::LevelBoard& board, int row, int column, const std::set<std::pair<int, int>>& taken)
{
    return row >= 0 && column >= 0 && row < board.rows && column < board.columns &&
           board.IsCellKind(row, column, CellFree) && board.waveChecker.IsReached(row, column) &&
           !taken.count({row, column});
}

// The first cell of `cells` (from `at` on) where the item's footprint and the four neighbours of
// each of its cells are free, reached and untaken; the footprint and its neighbours are taken then,
// so that the castle's paths stay open. False when no cell is left.
inline bool PlaceOnGround(Kit::LevelBoard& board, Kit::LevelItem& item, const std::vector<std::pair<int, int>>& cells,
                          size_t& at, std::set<std::pair<int, int>>& taken)
{
    for (; at < cells.size(); ++at) {
        const auto [row, column] = cells[at];
        bool fits = true;
        for (const auto& tile : item.tiles) {
            const int r = row + tile.second, c = column + tile.first;
            fits = fits && FreeAndReached(board, r, c, taken);
            for (const auto& [dr, dc] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}})
                fits = fits && (board.IsCellKind(r + dr, c + dc, CellFree) || board.IsCellKind(r + dr, c + dc, CellItem) ||
                                taken.count({r + dr, c + dc}));
        }
        if (!fits) continue;
        item.SetCell(column, row);
        for (const auto& tile : item.tiles)
            for (int r = -1; r <= 1; ++r)
                for (int c = -1; c <= 1; ++c)
                    taken.insert({row + tile.second + r, column + tile.first + c});
        ++at;
        return true;
    }
    return false;
}

} // namespace detail

// Adds the groups on free ground the flood reached, scattered (a fixed seed), away from the cells
// in `keepClear` (walkers' paths); fish go on blocked cells (the water), smoke over the first huts'
// cells. The help signs point at the first tree and the first bush, the arrow at the first bush.
inline LivingBoard AddLivingBoard(Kit::LevelBoard& board, const std::set<std::pair<int, int>>& keepClear = {})
{
    LivingBoard added;
    board.RecomputeAccessibility();
    std::set<std::pair<int, int>> taken = keepClear;
    std::vector<std::pair<int, int>> ground, water;
    for (int r = 1; r + 1 < board.rows; ++r)
        for (int c = 1; c + 1 < board.columns; ++c) {
            if (board.IsCellKind(r, c, CellFree) && board.waveChecker.IsReached(r, c))
                ground.emplace_back(r, c);
            else if (board.IsCellKind(r, c, CellBlocked))
                water.emplace_back(r, c);
        }
    std::mt19937 random(20261215u);
    std::shuffle(ground.begin(), ground.end(), random);
    std::shuffle(water.begin(), water.end(), random);
    size_t at = 0;
    int placedCount = 0;
    auto place = [&](const std::string& name) -> Kit::SharedPtr<Kit::LevelItem> {
        Kit::SharedPtr<Kit::LevelItem> item = board.CreateLevelItem(name);
        if (!detail::PlaceOnGround(board, *item, ground, at, taken)) return Kit::SharedPtr<Kit::LevelItem>();
        item->tag = "bench_living_" + std::to_string(placedCount++);
        return item;
    };
    bool room = true;
    for (int i = 0; i < 50 && room; ++i)
        if (auto item = place("tree")) {
            board.PlaceItem(item);
            added.trees.push_back(item.DynamicCast<Kit::Tree>());
        } else
            room = false;
    for (int i = 0; i < 30 && room; ++i)
        if (auto item = place("stones")) {
            board.PlaceItem(item);
            auto obstacle = item.DynamicCast<Kit::Obstacle>();
            added.obstacles.push_back(obstacle);
            if (i < 10) added.fading.push_back(obstacle);
        } else
            room = false;
    for (const char* name : {"bush", "bush", "bush", "bush", "bush", "bush", "bush", "bush", "stone_gen",
                             "stone_gen", "bonusgen"}) {
        if (!room) break;
        if (auto item = place(name)) {
            auto generator = item.DynamicCast<Kit::ResGenerator>();
            if (generator->isBonusGenerator) generator->bonusCount = 1 << 20; // never runs out
            board.PlaceItem(item);
            added.generators.push_back(generator);
        } else
            room = false;
    }
    // The bonus generator takes its turn as a level's own would.
    if (room && !added.generators.empty() && added.generators.back()->isBonusGenerator) {
        Kit::BonusManager& bonuses = *board.bonusManager;
        bonuses.generators.push_back(added.generators.back());
        bonuses.RestartQueue();
        added.generators.back()->mayGenerate = true;
    }
    // The wolf, standing with its bar half full.
    if (room) {
        Kit::AnimalsManager& animals = *board.animalsManager;
        animals.animalName = "wolf";
        animals.shotsCount = 5;
        animals.templates = board.levelDataHold->templates;
        Kit::SharedPtr<Kit::Animal> wolf = animals.CreateAnimal();
        if (detail::PlaceOnGround(board, *wolf, ground, at, taken)) {
            if (const Kit::SharedPtr<Kit::LevelItem> castle = board.GetCastle())
                wolf->FaceTowards(castle->cellRow, castle->cellColumn);
            board.PlaceItem(Kit::SharedPtr<Kit::LevelItem>(wolf));
            animals.currentAnimal = wolf;
            wolf->bar.progress = 0.5f;
            added.animal = wolf;
        } else
            room = false;
    }
    // Six fish in the water, two smokes.
    for (size_t i = 0; i < 6 && room && i < water.size(); ++i) {
        Kit::SharedPtr<Kit::LevelItem> item = board.CreateLevelItem("fishes");
        item->SetCell(water[i].second, water[i].first);
        board.PlaceItem(item);
        added.fish.push_back(item.DynamicCast<Kit::Animation>());
    }
    for (int i = 0; i < 2 && room; ++i)
        if (auto item = place("smoke")) {
            board.PlaceItem(item);
            added.smokes.push_back(item.DynamicCast<Kit::Animation>());
        }
    // The fish manager takes the new fish over as its set-up does: frozen, their pause done.
    for (const auto& fish : added.fish) {
        fish->singleShot = true;
        fish->pauseTime = fish->pauseLength;
        fish->running = false;
        board.fishManager->fish.push_back(fish);
    }
    board.SortItemsByDrawRow();
    board.RecomputeAccessibility();
    // Help signs on the first tree and bush, the tutorial arrow at the bush.
    if (room && !added.trees.empty() && !added.generators.empty()) {
        board.helpManager->SetHelpList({added.trees.front()->tag, added.generators.front()->tag});
        board.tutorialsManager->NewArrow(0)->ShowAtItem("bottom", added.generators.front().Get());
    }
    // The bird in the air.
    if (!board.birdManager->idle) board.birdManager->Launch(0);
    // The fading ones: their fade begins with the next update.
    for (const auto& obstacle : added.fading)
        LivingBoard::Fade(*obstacle);
    added.complete = room && added.trees.size() == 50 && added.obstacles.size() == 30 &&
                     added.generators.size() == 11 && added.animal && added.fish.size() == 6 &&
                     added.smokes.size() == 2 && !board.birdManager->idle;
    return added;
}

} // namespace benchsupport
