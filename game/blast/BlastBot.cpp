/*
 * Picks and performs the clicks of an automatic blast player. Update counts toward the click gap
 * and, once it has passed and the field takes clicks, asks Choose for a cell. Choose copies the
 * grid into flat arrays, searches them for colour groups and then for bombs, and passes each
 * candidate through one filter that keeps two winners: the best that takes collect-kind elements
 * and the best plain one. The first of these that exists is the answer. Its cell becomes a screen
 * point that goes to the hook or, as mouse messages, to the main window.
 */
#include "game/blast/BlastBot.h"

#include "game/blast/BlastField.h"

#include "duzeze/appframework/app/AppBase.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"

#include <array>

namespace Kit {

namespace {

constexpr int32_t kColumns = 12;
constexpr int32_t kPlayRows = 14; // rows 0 to 13

// A flat copy of the playable rows, indexed row x 12 + column. An empty cell has colour 0 and kind
// -1, so colour tests alone reject it.
struct Board
{
    std::array<int32_t, kColumns * kPlayRows> colour{};
    std::array<int32_t, kColumns * kPlayRows> kind{};
    std::array<bool, kColumns * kPlayRows> present{};
};

// Is a better than b by the rule of the phase?
bool Better(const BlastBotChoice& a, const BlastBotChoice& b, bool collectPhase)
{
    // Collecting prefers low rows on a tie, plain clicks prefer high ones, which brings the stack
    // down. The comparisons are strict: on a full tie the candidate found first stays.
    if (collectPhase) {
        if (a.collectTaken != b.collectTaken) return a.collectTaken > b.collectTaken;
        if (a.taken != b.taken) return a.taken > b.taken;
        return a.bottomRow > b.bottomRow;
    }
    if (a.taken != b.taken) return a.taken > b.taken;
    return a.topRow < b.topRow;
}

} // namespace

// Row 13, column 2 gives x = 373 + 64 + 16 = 453 and y = 149 + 416 + 16 = 581.
void BlastBot::CellCentre(int32_t row, int32_t column, int32_t& x, int32_t& y)
{
    x = BlastField::kOriginX + BlastField::kCell * column + BlastField::kCell / 2;
    y = BlastField::kOriginY + BlastField::kCell * row + BlastField::kCell / 2;
}

std::optional<BlastBotChoice> BlastBot::Choose(const BlastField& field)
{
    Board board;
    bool high = false;
    for (int32_t r = 0; r < kPlayRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) {
            const Element* e = field.grid.At(r, c);
            const size_t i = size_t(r * kColumns + c);
            board.present[i] = e != nullptr;
            board.colour[i] = e ? e->colourGroup : 0;
            board.kind[i] = e ? e->kind : -1;
            if (e && r <= 3) high = true;
        }
    const int32_t collectKind = field.level.collectKind;
    std::optional<BlastBotChoice> bestCollect, bestPlain;
    auto consider = [&](const BlastBotChoice& choice) {
        if (choice.collectTaken > 0 && (!bestCollect || Better(choice, *bestCollect, true))) bestCollect = choice;
        // The test stands after the collect check, so a bomb that takes collect elements competes
        // on any board; otherwise it counts only with something in rows 0 to 3.
        if (choice.bomb && !high) return;
        if (!bestPlain || Better(choice, *bestPlain, false)) bestPlain = choice;
    };

    // Same-colour groups of three or more (4-connected, groups 1 to 6).
    std::array<bool, kColumns * kPlayRows> seen{};
    // Cells are marked as seen when pushed, not when popped, so each enters at most once and 168
    // places are enough.
    std::array<int32_t, kColumns * kPlayRows> stack{};
    for (int32_t start = 0; start < kColumns * kPlayRows; ++start) {
        const int32_t colour = board.colour[size_t(start)];
        if (seen[size_t(start)] || !board.present[size_t(start)] || colour == 0 || colour == 7) continue;
        BlastBotChoice choice;
        choice.row = start / kColumns;
        choice.column = start % kColumns;
        choice.topRow = kPlayRows;
        choice.bottomRow = -1;
        int32_t top = 0;
        stack[size_t(top++)] = start;
        seen[size_t(start)] = true;
        while (top > 0) {
            const int32_t cell = stack[size_t(--top)];
            const int32_t r = cell / kColumns, c = cell % kColumns;
            ++choice.taken;
            if (board.kind[size_t(cell)] == collectKind) ++choice.collectTaken;
            if (r < choice.topRow) choice.topRow = r;
            // The click lands on the first cell reached in the group's lowest row.
            if (r > choice.bottomRow) {
                choice.bottomRow = r;
                choice.row = r;
                choice.column = c;
            }
            const int32_t neighbours[4][2] = {{r, c - 1}, {r, c + 1}, {r - 1, c}, {r + 1, c}};
            for (const auto& n : neighbours) {
                if (n[0] < 0 || n[0] >= kPlayRows || n[1] < 0 || n[1] >= kColumns) continue;
                const int32_t next = n[0] * kColumns + n[1];
                if (seen[size_t(next)] || board.colour[size_t(next)] != colour) continue;
                seen[size_t(next)] = true;
                stack[size_t(top++)] = next;
            }
        }
        if (choice.taken >= 3) consider(choice);
    }

    // Bombs and their diamonds.
    static constexpr int32_t kWidths[7] = {1, 3, 5, 7, 5, 3, 1};
    for (int32_t r = 0; r < kPlayRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) {
            const size_t i = size_t(r * kColumns + c);
            if (!board.present[i] || !IsBlastBomb(board.kind[i])) continue;
            BlastBotChoice choice;
            choice.bomb = true;
            choice.row = r;
            choice.column = c;
            choice.topRow = kPlayRows;
            choice.bottomRow = -1;
            for (int32_t k = 0; k < 7; ++k) {
                const int32_t rr = r - 3 + k;
                if (rr < 0) continue;
                if (rr >= kPlayRows) break;
                // The diamond is 7 rows high and centred on the bomb. For a bomb in column 1 the
                // middle row (k = 3) starts at 1 - 3 = -2 and runs to 4; clipping leaves columns 0
                // to 4.
                const int32_t first = c - (kWidths[k] - 1) / 2;
                for (int32_t cc = first; cc < first + kWidths[k]; ++cc) {
                    if (cc < 0 || cc >= kColumns) continue;
                    const size_t j = size_t(rr * kColumns + cc);
                    // Unlike the group search, this skips only colour 0, so elements of colour 7
                    // count as taken.
                    if (board.colour[j] == 0) continue;
                    ++choice.taken;
                    if (board.kind[j] == collectKind) ++choice.collectTaken;
                    if (rr < choice.topRow) choice.topRow = rr;
                    if (rr > choice.bottomRow) choice.bottomRow = rr;
                }
            }
            if (choice.taken > 0) consider(choice);
        }
    return bestCollect ? bestCollect : bestPlain;
}

bool BlastBot::Update(const BlastField& field)
{
    // The counter stops at the gap and also runs while the field refuses clicks, so a press can
    // follow as soon as the field takes them again. When nothing is chosen it is not reset, and
    // the search repeats on the next update.
    if (updatesSinceClick < kClickGap) ++updatesSinceClick;
    if (!field.AcceptsClicks() || updatesSinceClick < kClickGap) return false;
    const std::optional<BlastBotChoice> choice = Choose(field);
    if (!choice) return false;
    int32_t x = 0, y = 0;
    CellCentre(choice->row, choice->column, x, y);
    if (mPress) {
        mPress(x, y);
    } else if (gApp && gApp->mMainWindow) {
        plat::Window& window = *gApp->mMainWindow;
        window.PostMessage(plat::WM_MOUSEMOVE, 0, plat::MakeLParam(x, y));
        window.PostMessage(plat::WM_LBUTTONDOWN, 1, plat::MakeLParam(x, y));
        window.PostMessage(plat::WM_LBUTTONUP, 0, plat::MakeLParam(x, y));
    }
    updatesSinceClick = 0;
    ++clicks;
    return true;
}

} // namespace Kit
