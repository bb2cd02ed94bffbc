// Decides what a click on the blast field removes: a same-colour group of three or more, or the
// diamond around a bomb; and the same search, without removing, for the hover highlight.
#pragma once

#include "game/blast/BlastContainers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class BlastField;
class Element;
class Image;

struct CheckResult
{
    bool found = false;
    int32_t score = 0;
    int32_t count = 0;
    std::string label; // "super_bomb", "big_bonus" or "simple"
};

struct RemovedRecord
{
    Image* image = nullptr;
    int32_t kind = 0;
    float x = 0.0f;
    float y = 0.0f;
};

class Checker
{
public:
    static constexpr int32_t kColumns = 12;
    static constexpr int32_t kRows = 15;
    static constexpr int32_t kLastPlayRow = 13;

    Checker();
    virtual ~Checker() = default;

    // The click: takes the group or bomb area off the grid.
    CheckResult CollectGroup(int32_t row, int32_t column);
    // The hover check: marks the highlight grid; true when a click would remove something.
    bool CheckGroup(int32_t row, int32_t column);
    void ClearHighlight() { highlight.Fill(0); }

    // The colour groups of the grid's elements into the colour grid (0 for empty cells).
    void CopyColours();
    void Visit(int32_t row, int32_t column, int32_t mark, int32_t colour);
    void TryNeighbour(int32_t row, int32_t column, int32_t mark, int32_t colour);
    void MarkCell(int32_t row, int32_t column, int32_t mark, int32_t colour);
    void MarkBombArea(int32_t row, int32_t column);
    CheckResult TakeMarked(int32_t mark);

    BlastField* field = nullptr;     // not owned
    Field2D<Element*>* grid = nullptr; // not owned
    int32_t groupMark = -1;
    Field2D<int32_t> highlight;
    Field2D<int32_t> marks;
    Field2D<int32_t> colours;
    std::vector<RemovedRecord> removed;
    int32_t count = 0;
    // Cells marked and not yet visited by the flood (one entry per marked cell at most, plus the start).
    std::array<int32_t, kColumns * kRows + 1> pending{};
    int32_t pendingCount = 0;

private:
    void StartSearch();
    Element* ElementAt(int32_t row, int32_t column) const;
};

} // namespace Kit
