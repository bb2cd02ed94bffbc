/*
 * Finds the cells a click would take and either removes them or lights them up. Both entry points
 * begin with a fresh snapshot of the colour groups, then mark cells by a flood over equal
 * neighbours or by a bomb's diamond. The marks, the count and groupMark are shared state that the
 * marking step leaves for the step after it, so one search must be used up before the next begins.
 * Removal reads the marks back, empties those grid cells and records what stood there.
 */
#include "game/blast/Checker.h"

#include "game/blast/BlastField.h"
#include "game/blast/BlastLevel.h"
#include "game/blast/BlastRandom.h"
#include "game/blast/Element.h"

namespace Kit {

Checker::Checker()
{
    // Resize takes the columns first, while At takes the row first.
    highlight.Resize(kColumns, kRows);
    marks.Resize(kColumns, kRows);
    colours.Resize(kColumns, kRows);
    removed.reserve(size_t(kColumns * kRows));
}

Element* Checker::ElementAt(int32_t row, int32_t column) const
{
    if (!grid || !grid->Inside(row, column)) return nullptr;
    return grid->At(row, column);
}

void Checker::CopyColours()
{
    // With no grid, or one of another size, the flat copy further down would not line up cell for
    // cell, so each cell goes through the bounds check and a missing one becomes 0.
    if (!grid || grid->columns != kColumns || grid->rows != kRows) {
        for (int32_t r = 0; r < kRows; ++r)
            for (int32_t c = 0; c < kColumns; ++c) {
                const Element* element = ElementAt(r, c);
                colours.At(r, c) = element ? element->colourGroup : 0;
            }
        return;
    }
    const Element* const* cells = grid->cells.data();
    int32_t* out = colours.cells.data();
    for (int32_t i = 0; i < kColumns * kRows; ++i)
        out[i] = cells[i] ? cells[i]->colourGroup : 0;
}

// Leaves count alone: the callers set it to 0 before they mark anything. A groupMark of -1 means
// no group yet; the searches use mark 1, so a test for above 0 tells the two apart.
void Checker::StartSearch()
{
    groupMark = -1;
    marks.Fill(0);
    CopyColours();
}

// The flood runs on an explicit stack of cells still to visit (at most one entry per marked cell),
// so it neither recurses 168 levels deep nor allocates; the marks and the count are those of the
// depth-first walk.
void Checker::MarkCell(int32_t row, int32_t column, int32_t mark, int32_t /*colour*/)
{
    marks.At(row, column) = mark;
    ++count;
    pending[size_t(pendingCount++)] = row * kColumns + column;
}

void Checker::TryNeighbour(int32_t row, int32_t column, int32_t mark, int32_t colour)
{
    const int32_t value = colours.At(row, column);
    if (value != 0 && value != 7 && value == colour && marks.At(row, column) != mark)
        MarkCell(row, column, mark, colour);
}

// Floods from the start cell, which is pushed without being marked or counted. It is counted only
// when a matching neighbour finds it again, so a lone element ends at 0, a pair at 2 and a row of
// three at 3, which sets groupMark. Marks and count must be cleared beforehand.
void Checker::Visit(int32_t row, int32_t column, int32_t mark, int32_t colour)
{
    const int32_t* colourCells = colours.cells.data();
    int32_t* markCells = marks.cells.data();
    // A neighbour joins as TryNeighbour says; written on cell indices for the hot loop.
    auto tryCell = [&](int32_t index) {
        const int32_t value = colourCells[index];
        // Groups 0 and 7 never join, even when the start cell has the same group.
        if (value != 0 && value != 7 && value == colour && markCells[index] != mark) {
            markCells[index] = mark;
            ++count;
            pending[size_t(pendingCount++)] = index;
        }
    };
    pendingCount = 0;
    pending[size_t(pendingCount++)] = row * kColumns + column;
    while (pendingCount > 0) {
        const int32_t cell = pending[size_t(--pendingCount)];
        const int32_t r = cell / kColumns;
        const int32_t c = cell - r * kColumns;
        if (count >= 3) groupMark = mark;
        const int32_t held = markCells[cell];
        if (held != 0 && held != mark) continue;
        if (c > 0) tryCell(cell - 1);
        if (c < kColumns - 1) tryCell(cell + 1);
        if (r > 0) tryCell(cell - kColumns);
        // Row 14 lies below the play rows, so the flood stops at row 13.
        if (r < kLastPlayRow) tryCell(cell + kColumns);
    }
    if (count >= 3) groupMark = mark;
}

// Marks a diamond seven rows high, centred on the cell. Elements of group 7, which the flood
// refuses, are marked here; cells of group 0 are not.
void Checker::MarkBombArea(int32_t row, int32_t column)
{
    static constexpr int32_t kWidths[7] = {1, 3, 5, 7, 5, 3, 1};
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t r = row - 3 + i;
        // A row above the field is skipped because later ones may be inside; past the last play
        // row no later one can be.
        if (r < 0) continue;
        if (r > kLastPlayRow) break;
        const int32_t width = kWidths[i];
        // A width of 5 at column 0 gives columns -2 to 2, of which the loop skips -2 and -1.
        const int32_t first = column - (width - 1) / 2;
        for (int32_t c = first; c < first + width; ++c) {
            if (c < 0 || c >= kColumns) continue;
            if (colours.At(r, c) != 0) {
                marks.At(r, c) = 1;
                ++count;
            }
        }
    }
}

// Takes every element whose cell carries the mark and scores 5 points each, so a group of three
// gives 15. The caller fills in found and label.
CheckResult Checker::TakeMarked(int32_t mark)
{
    CheckResult result;
    int32_t n = 0;
    bool allCollect = true;
    const int32_t collectKind = field ? field->level.collectKind : 0;
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) {
            if (marks.At(r, c) != mark) continue;
            Element* element = ElementAt(r, c);
            if (!element) continue;
            Image* image = GetBlastTableImage(element->kind);
            if (field) {
                sRemovedElement& fade = field->removalFades.At(r, c);
                fade.image = image;
                fade.x = element->x;
                fade.y = element->y;
                fade.life = 7.0f;
                fade.active = true;
            }
            removed.push_back({image, element->kind, element->x, element->y});
            // The grid cell is cleared last, once the fade and the record hold the element's image
            // and position.
            element->onField = false;
            element->OnRelease();
            grid->At(r, c) = nullptr;
            ++n;
            // A single element of another kind is enough to lose the special sound.
            if (element->kind != collectKind) allCollect = false;
        }
    if (n > 0) {
        BlastPlaySound(allCollect ? "SND_BLAST_SUPER" : "SND_BLAST_COLLAPSE");
        result.score = 5 * n;
        result.count = n;
    }
    return result;
}

CheckResult Checker::CollectGroup(int32_t row, int32_t column)
{
    // Cleared even when the click takes nothing, so the list holds the records of the latest click
    // alone.
    removed.clear();
    StartSearch();
    Element* element = ElementAt(row, column);
    if (!element || row > kLastPlayRow) return {};
    count = 0;
    if (IsBlastBomb(element->kind)) {
        BlastPlaySound("SND_BLAST_BOOM");
        MarkBombArea(row, column);
        CheckResult result = TakeMarked(1);
        result.found = true;
        result.label = "super_bomb";
        return result;
    }
    Visit(row, column, 1, element->colourGroup);
    if (groupMark > 0) {
        CheckResult result = TakeMarked(groupMark);
        result.found = true;
        result.label = count >= 20 ? "big_bonus" : "simple";
        return result;
    }
    return {};
}

bool Checker::CheckGroup(int32_t row, int32_t column)
{
    StartSearch();
    Element* element = ElementAt(row, column);
    if (!element) {
        highlight.Fill(0);
        return false;
    }
    if (row > kLastPlayRow) return false;
    count = 0;
    if (IsBlastBomb(element->kind)) {
        MarkBombArea(row, column);
        // Marks and highlight have the same size, so one index serves both; writing 0 to the other
        // cells wipes the previous highlight.
        for (size_t i = 0; i < highlight.cells.size(); ++i)
            highlight.cells[i] = marks.cells[i] == 1 ? 255 : 0;
        return true;
    }
    Visit(row, column, 1, element->colourGroup);
    if (groupMark > 0) {
        for (size_t i = 0; i < highlight.cells.size(); ++i)
            highlight.cells[i] = marks.cells[i] == groupMark ? 255 : 0;
        return true;
    }
    highlight.Fill(0);
    return false;
}

} // namespace Kit
