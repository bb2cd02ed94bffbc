// The board's drawing: the frame passes, the road-section markers, the build sign, the selection,
// the developer tile view and the still snapshot that the earthquake shakes.
#include "game/LevelBoard.h"

#include "game/Resources.h"
#include "effects/RenderTarget.h"
#include "game/items/ResGenerator.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <cmath>
#include <memory>

namespace Kit {

namespace detail {
namespace {

// A coordinate truncated toward zero, held within 32 bits (a non-finite one gives 0).
int32_t Trunc(float value)
{
    if (!std::isfinite(value)) return 0;
    // Converting a float outside the 32-bit range to int is undefined in C++, so both ends are
    // clamped before the cast. 2147483647.0f rounds to 2147483648 as a float, so >= stops the
    // first value that no longer fits.
    if (value <= -2147483648.0f) return INT32_MIN;
    if (value >= 2147483647.0f) return INT32_MAX;
    return int32_t(value);
}

// The marker cel of the first empty section after built road; -1 draws nothing.
int32_t FirstMarkerCel(int32_t state)
{
    // The states are those of GetRoadSectionState. State 5, not on free ground, falls to the
    // default and leaves the section without a marker.
    switch (state) {
    case 1: return 0;
    case 3: return 1;
    case 2: return 3;
    case 0:
    case 4: return 2;
    default: return -1;
    }
}

// The marker cel of a later empty section that is selected and not busy.
int32_t LaterMarkerCel(int32_t state)
{
    // Differs from FirstMarkerCel only in state 4, which gives cel 1 here and cel 2 there.
    switch (state) {
    case 4: return 1;
    case 1: return 0;
    case 3: return 1;
    case 2: return 3;
    case 0: return 2;
    default: return -1;
    }
}

// The cel of "IMAGE_II_SEL_MIDDLE" under a hovered road section.
int32_t RoadSelectionCel(int32_t state)
{
    // States 0 and 5 share the default cel 2. DrawSelection may still replace the result when an
    // animal is on the map.
    switch (state) {
    case 1: return 0;
    case 2: return 3;
    case 3:
    case 4: return 4;
    default: return 2;
    }
}

} // namespace
} // namespace detail

void LevelBoard::OnDraw(Graphics* g)
{
    // Nothing is set up before the first level.
    if (!buildingsManager) return;
    water->Draw(g);
    // Kept so that the passes after the items get the caller's blend mode back, whatever the
    // passes in between set.
    const bool linear = g->GetLinearBlend();
    if (earthQuake->active) earthQuake->Draw(g);
    if (drawItems) itemsContainer.DrawGroundObstacles(*g);
    for (const auto& item : remains)
        item->Draw(*g);
    for (const auto& item : fishAnimations)
        item->Draw(*g);
    road.Draw(g, true);
    DrawRoadSectionMarker(g);
    // With no hovered item, only the road-section branch of DrawSelection can run from here. It
    // comes before the item pass, so items cover the mark.
    if (!hoveredItem) DrawSelection(g);
    buildingsManager->DrawTopLayers(*g);
    if (showTiles && !valleyMode && tileView) g->DrawImage(tileView.Get(), 0, 0);
    if (drawItems) {
        const bool shaking = earthQuake->elapsedMs < earthQuake->durationMs;
        // Half the snapshot's shift, each offset truncated first.
        const int32_t dx = detail::Trunc(earthQuake->offsetX) / 2;
        // Integer division rounds toward zero like Trunc, so shifts to either side are symmetric:
        // 7.9 gives 7, then 3, and -7.9 gives -3. A right shift would give -4 for the latter.
        const int32_t dy = detail::Trunc(earthQuake->offsetY) / 2;
        if (shaking) g->Translate(dx, dy);
        itemsContainer.DrawBridges(*g);
        itemsContainer.Draw(*g, false);
        // Undoes the shift with the same integers; otherwise the hit areas, signs and overlays
        // that follow would shake too.
        if (shaking) g->Translate(-dx, -dy);
    }
    if (showBounds) itemsContainer.DrawHitAreas(*g);
    g->SetLinearBlend(linear);
    itemEffects.Draw(g);
    DrawRoadPreview(g);
    birdManager->Draw(*g);
    weather->Draw(g);
    helpManager->Draw(*g);
    tutorialsManager->Draw(*g);
    if (eveningStarted) {
        const Color colour = g->GetColor();
        // Adding 0.5 rounds to the nearest alpha: darkness 0.5 gives 40, and 1.0 gives 80 of 255,
        // so the scene stays visible. The tooltip and win effect are drawn later and are not
        // dimmed.
        g->SetColor(Color(0, 0, 0, int32_t(darkness * 80.0f + 0.5f)));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(colour);
    }
    tooltip.Draw(g);
    crossEffects.Draw(g, 0.0f, 0.0f);
    winEffect->Draw(g, float(mWidth >> 1), float(mHeight >> 1));
    if (finished)
        for (NPyroEffect* firework : fireworks)
            if (firework->loaded && firework->active) firework->DrawEmitters(g);
    if (showReachable) {
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < columns; ++column) {
                // Shows the result of the last accessibility flood on 16-pixel cells: row 3,
                // column 5 lands at x 80, y 48.
                if (!waveChecker.IsReached(row, column)) continue;
                Image* tile = IsCellKind(row, column, CellStation) ? tileRedImage : tileImage;
                g->DrawImage(tile, 16 * column, 16 * row);
            }
    }
    ribbon.Draw(g);
}

void LevelBoard::DrawRoadSectionMarker(Graphics* g)
{
    Image* image = road.roadPointsImage;
    if (!image) return;
    const int32_t cw = image->GetCelWidth();
    const int32_t ch = image->GetCelHeight();
    // True while the walk is in a run of empty sections. For built, empty, bridge, empty, the
    // first empty one takes FirstMarkerCel and the last counts as a later one.
    bool afterEmpty = false;
    for (const auto& pointer : road.sections) {
        RoadSection& section = *pointer;
        const int32_t x = detail::Trunc(section.workPoint.x) - (cw >> 1);
        const int32_t y = detail::Trunc(section.workPoint.y) - (ch >> 1);
        if (section.kind == RoadPointEmpty) {
            int32_t cel = -1;
            if (!afterEmpty)
                cel = detail::FirstMarkerCel(GetRoadSectionState(pointer));
            else if (section.selected && !section.busy)
                cel = detail::LaterMarkerCel(GetRoadSectionState(pointer));
            if (cel >= 0) g->DrawImageCel(image, x, y, cel);
        }
        // A bridge leaves the flag as it was, so it does not end a run of empty sections. Any
        // other non-empty kind ends it, and the next empty section is again treated as a first
        // one.
        if (section.kind == RoadPointEmpty)
            afterEmpty = true;
        else if (!(section.kind == RoadPointBridge && afterEmpty))
            afterEmpty = false;
    }
}

void LevelBoard::DrawRoadPreview(Graphics* g)
{
    if (!road.nextSectionChosen) {
        arrowSign->Stop();
        attentionSign->Stop();
        return;
    }
    // The section is dereferenced at once, so nextSectionChosen may be set only while the road has
    // a next section to give.
    SharedPtr<RoadSection> section = road.GetNextSection();
    const FPoint at = section->workPoint;
    const int32_t state = GetRoadSectionState(section);
    if (road.HasBusySection() || state == 5 || state == 3 || state == 2) {
        arrowSign->Stop();
        attentionSign->Stop();
        return;
    }
    // Each branch stops the other sign first, so the two never show together when the stock
    // crosses the section's cost.
    if (state == 1) {
        arrowSign->Stop();
        attentionSign->EnsureRunning();
        attentionSign->Draw(g, at.x, at.y);
    } else if (state == 0) {
        attentionSign->Stop();
        arrowSign->EnsureRunning();
        arrowSign->Draw(g, at.x, at.y);
    }
    // State 4 leaves both signs as they are.
}

void LevelBoard::DrawSelection(Graphics* g)
{
    // Clears any tint or fade left by earlier drawing. Neither setting is put back, so later
    // drawing starts from these values.
    g->SetColorizeImages(false);
    g->SetColorAlpha(255);
    SharedPtr<LevelItem> item = hoveredItem;
    if (!item) {
        SharedPtr<RoadSection> section = hoveredRoadSection;
        if (!showHoveredRoadSection || !section || !selectionMiddle) return;
        int32_t cel = detail::RoadSelectionCel(GetRoadSectionState(section));
        // An animal on the map overrides every state: a section that is merely too expensive
        // changes from cel 0 to cel 4.
        if (IsAnimalOnMap()) cel = 4;
        const int32_t x = detail::Trunc(section->workPoint.x) - selectionMiddle->GetCelWidth() / 2;
        const int32_t y = detail::Trunc(section->workPoint.y) - selectionMiddle->GetCelHeight() / 2;
        g->DrawImageCel(selectionMiddle, x, y, cel);
        return;
    }
    if (!item->IsActive() && item->templateType == "building") return;
    Image* image = nullptr;
    switch (item->selectionSize) {
    case 0: image = selectionSmall; break;
    case 1: image = selectionMiddle; break;
    case 2: image = selectionBig; break;
    default: return;
    }
    if (!image) return;
    const int32_t x = item->x + item->selOffsetX - image->GetCelWidth() / 2;
    const int32_t y = item->y + item->selOffsetY - image->GetCelHeight() / 2;
    // A bush shows no selection until its crop is ready; other generators go on to the cel choice
    // below.
    if (item->templateType == "res_generator") {
        auto* generator = dynamic_cast<ResGenerator*>(item.Get());
        if (generator && generator->isBush && !generator->cropReady) return;
    }
    int32_t cel = 2;
    if (item->templateType == "animal") {
        cel = 2;
    } else {
        const Resources& stock = *GetResources();
        const ResourceAmounts& need = item->needs;
        // HasEnough is given no food amount, so food is compared separately. A shortage takes
        // precedence over a missing free worker.
        if (need.food > stock.food || !stock.HasEnough(need.wood, need.gold, need.stones))
            cel = 1;
        else if (!unitsManager->HasFreeUnit())
            cel = 3;
        else
            cel = 2;
        // Tested last so that it wins over both: an item needing 5 food with 3 in stock has cel 1,
        // but cel 0 once an animal appears.
        if (!item->IsAccessible() || IsAnimalOnMap()) cel = 0;
    }
    g->DrawImageCel(image, x, y, cel);
}

void LevelBoard::BuildTileView()
{
    // An image that already exists is reused at its old size, and the clearing below wipes its
    // former tiles.
    if (!tileView) {
        tileView = detail::MakeDisplayImage(mWidth, mHeight);
    }
    {
        // Drawn as onto an opaque image, the tiles land as they are.
        tileView->ForceAlphaFlags(false, false);
        std::unique_ptr<Graphics> g(tileView->CreateGraphics());
        g->ClearRect(0, 0, tileView->GetWidth(), tileView->GetHeight());
        Image* tile = LookupImage("IMG_SH_TILE16", true);
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < columns; ++column) {
                const int32_t kind = cells[size_t(row) * size_t(columns) + size_t(column)]->kind;
                if (kind != 0 && kind != CellBlocked && kind != CellItemOnBlocked)
                    g->DrawImage(tile, 16 * column, 16 * row);
            }
    }
    // Set only after the block has destroyed the Graphics, so that the tiles are drawn without
    // alpha while OnDraw blends the finished image over the level.
    tileView->ForceAlphaFlags(true, true);
}

void LevelBoard::DrawSnapshot(Graphics* g)
{
    if (water->baseCopy) g->DrawImage(water->baseCopy.Get(), 0, 0);
    if (buildingsManager) buildingsManager->DrawTopLayers(*g);
    itemsContainer.Draw(*g, true);
    for (const auto& item : remains)
        item->Draw(*g);
    DrawRoadSectionMarker(g);
    // Puts the items over the remains and road markers just drawn.
    itemsContainer.Draw(*g, true);
    DrawRoadPreview(g);
}

} // namespace Kit
