// The building's button bar, drawing passes, hit test and tooltip.
#include "game/items/buildings/Building.h"

#include "game/LevelBoard.h"
#include "game/Resources.h"
#include "game/managers/UnitsManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <algorithm>

namespace Kit {

namespace {

// The stock exists and cannot pay the item's needs.
bool StockShort(const LevelItem* item)
{
    // Without a stock the answer is false, so a missing stock never disables the button.
    return GetResources() && !Resources::HasEnoughForItem(item);
}

} // namespace

// Chooses between no bar, a progress bar and a button, and leaves everything as it was when the
// building is not in a level. The result is split: buttonState keeps the resting state, and
// DrawProgressBar later derives the drawn state from it.
void Building::RefreshButtonBar()
{
    if (!inLevel) return;
    if (!CanOrderWork()) {
        buttonBar.mode = BarModeNone;
        return;
    }
    const int32_t state = GetState();
    // Running work needs no button kind or state. DrawProgressBar fills in the progress from the
    // state machine at each draw, so only the mode is set here.
    if (state == BuildingStateConstruction || state == BuildingStateRepair) {
        buttonBar.mode = BarModeBar;
        return;
    }
    buttonBar.mode = BarModeButton;
    // Kind 2 goes with a broken building, 1 with a normal one, and 0 with any other status, such
    // as an empty place.
    int32_t buttonKind = 0;
    if (status == BuildingBroken)
        buttonKind = 2;
    else if (status == BuildingNormal)
        buttonKind = 1;
    const bool shortOfStock = StockShort(this);
    // Animals block only the repair of a broken building here, and never in valley mode.
    // GetTooltip refuses a clicked order for an animal whatever the status.
    const bool animalBlocks = board && !board->valleyMode && board->IsAnimalOnMap() && status == BuildingBroken;
    // State 2 is the disabled look: one failing condition is enough, and DrawProgressBar then
    // ignores hovering.
    const int32_t newState = (shortOfStock || !accessible || !active || animalBlocks) ? 2 : 0;
    // A reachable broken building that is inactive and cannot be paid for shows an empty bar
    // instead of a button. The kind and state below are still set, with state 2 because the stock
    // is short.
    if (shortOfStock && status == BuildingBroken && accessible && !active) {
        buttonBar.mode = BarModeBar;
        buttonBar.progress = 0.0f;
    }
    buttonBar.buttonKind = buttonKind;
    buttonBar.buttonState = newState;
    // Stored twice on purpose: DrawProgressBar overwrites the bar's copy with the hover state at
    // every draw and needs this one to return to.
    buttonState = newState;
}

void Building::Draw(Graphics& g)
{
    LevelItem::Draw(g);
    if (!enabled) return;
    buildProgressEffect.Draw(&g);
    // Drawn after the item so that they lie over it; an effect that is not loaded or has ended is
    // skipped.
    for (NPyroEffect* effect : {&brokenFlashEffect, &brokenSmokeEffect, &endEffect})
        if (effect->loaded && effect->active) effect->DrawEmitters(&g);
}

void Building::DrawFrame(Graphics& g, int32_t cel)
{
    LevelItem::DrawFrame(g, cel);
    // The spot is centred on the lower right corner of the start cell, not on the cell's middle.
    // With startColumn 4 and a cel 20 wide, the corner is at 80 and the image starts at 70.
    if (enabled && status == BuildingNormal && !castle && !fortress && !resources.empty() && spotImage)
        g.DrawImage(spotImage, (startColumn + 1) * 16 - spotImage->GetCelWidth() / 2,
                    (startRow + 1) * 16 - spotImage->GetCelHeight() / 2);
}

void Building::DrawStatusSign(Graphics& g)
{
    if (!enabled || !doorsImage || status == BuildingPlace) return;
    // The cel combines two flags: 0 closed, 1 open, 2 broken and closed, 3 broken and open. The
    // image therefore needs its cels in this order.
    const int32_t cel = (doorsOpen ? 1 : 0) + (status == BuildingBroken ? 2 : 0);
    g.DrawImageCel(doorsImage, x + imageOffsetX, y + imageOffsetY, cel);
}

void Building::DrawAnimations(Graphics& g)
{
    // Time 0 holds the animation at its start, for a building that stands idle or celebrates.
    auto stillAnimation = [&] {
        if (!animationImage) return;
        g.DrawImageAnim(animationImage, x + animOffsetX - animationImage->GetCelWidth() / 2,
                        y + animOffsetY - animationImage->GetCelHeight() / 2, 0, 0.0f, false);
    };
    // Celebration is tested first, so it wins over production and does not depend on the status.
    // Otherwise only a normal building draws anything: moving during production, still in its
    // other states.
    if (celebrating) {
        DrawUnitAnimation(g);
        stillAnimation();
    } else if (status == BuildingNormal && GetState() == BuildingStateProduction) {
        LevelItem::DrawAnimations(g);
    } else if (status == BuildingNormal) {
        stillAnimation();
    }
}

void Building::DrawUnitAnimation(Graphics& g)
{
    if (!unitAnimationImage) return;
    g.DrawImageAnim(unitAnimationImage, x + unitAnimOffsetX - unitAnimationImage->GetCelWidth() / 2,
                    y + unitAnimOffsetY - unitAnimationImage->GetCelHeight() / 2, animFrame, 0.0f, false);
}

void Building::DrawOverlay(Graphics& g)
{
    LevelItem::DrawOverlay(g);
    if (!enabled) return;
    // The -1 has no effect, since DrawProgressBar ignores its fraction and asks the state machine
    // itself.
    DrawProgressBar(g, -1.0f);
    // The idle workers stand on the castle's threshold (its selection point), the gains rise from it.
    DrawWorkerFaces(g, x + selOffsetX, y + selOffsetY - (workerFaceImage ? workerFaceImage->GetCelHeight() : 0));
    if (castle) gains.Draw(&g, float(x + selOffsetX), float(y + selOffsetY));
}

// Brings the button bar up to date just before drawing it, then draws the separate production bar
// when the building has resources and a cycle is running. Progress is read here rather than in
// RefreshButtonBar, so it is current at each draw.
void Building::DrawProgressBar(Graphics& g, float /*fraction*/)
{
    const int32_t centreX = x + barX;
    const int32_t centreY = y + barY;
    const int32_t workState = GetState();
    if (workState == BuildingStateConstruction || workState == BuildingStateRepair)
        buttonBar.progress = stateMachine.GetProgress();
    int32_t state = buttonState;
    // Hovering turns state 0 into 1 but cannot override the disabled 2. The change stays in a
    // local and the bar's copy, so the highlight goes as soon as another item is hovered.
    if (state != 2 && board && board->GetHoveredItem().Get() == this) state = 1;
    buttonBar.buttonState = state;
    // Only the resting button uses buttonScale; hovered and disabled buttons are drawn at full
    // size.
    const float scale = state == 0 ? buttonScale : 1.0f;
    buttonBar.Draw(g, centreX, centreY, scale);
    if (!resources.empty() && workState == BuildingStateProduction) {
        progressBar.progress = stateMachine.GetProgress();
        progressBar.Draw(g, x + productionBarX, y + productionBarY);
    }
}

void Building::DrawWorkerFaces(Graphics& g, int32_t atX, int32_t atY)
{
    if (!castle || !workerFaceImage) return;
    const int32_t w = workerFaceImage->GetCelWidth();
    // Faces are laid from right to left, each overlapping the one before by 10 pixels. With w = 30
    // the start is atX + 30, and three faces land at atX, atX - 20 and atX - 40. The start does
    // not depend on the number of faces, so a longer row grows to the left.
    int32_t x0 = atX + ((3 * w - 30) >> 1);
    for (int32_t i = 0; i < workerFaces; ++i) {
        x0 -= w;
        g.DrawImage(workerFaceImage, x0, atY);
        x0 += 10;
    }
}

// The button may lie outside the building's own area, so a point also counts when it falls in a
// circle around the button's centre. Without a button image only the base test applies.
bool Building::HitTest(int32_t atX, int32_t atY) const
{
    if (BaseElement::HitTest(atX, atY)) return true;
    Image* buttons = buttonBar.buttonImage;
    if (!buttons) return false;
    // The radius is half the longer side, and 64-bit values keep the squares from overflowing. For
    // a 40 by 36 cel r is 20: an offset of (12, 15) gives 369 < 400 and hits, while (12, 16) gives
    // exactly 400 and misses.
    const int64_t r = std::max(buttons->GetCelWidth(), buttons->GetCelHeight()) / 2;
    const int64_t dx = int64_t(atX) - (x + barX);
    const int64_t dy = int64_t(atY) - (y + barY);
    return dx * dx + dy * dy < r * r;
}

// Returns either one message, for running work or a refused click, or the full description built
// up piece by piece. Kind 1 marks a text that tells why an order cannot be carried out.
TooltipText Building::GetTooltip(bool clicked)
{
    TooltipText result;
    const std::wstring head = LookupString("HEAD_COLOR");
    const std::wstring lines = LookupString("LINES_COLOR");
    const int32_t state = GetState();
    if (state == BuildingStateConstruction || state == BuildingStateRepair) {
        // During work the name shown is that of the stage being built; without a next template the
        // building's own name stands in.
        SharedPtr<ItemTemplate> next = GetNextTemplate();
        const std::wstring name = LookupString(next ? next->GetAttribute("text") : GetAttribute("text"));
        result.text = head + name + L"\n" + lines + LookupString("GAME_IS_BUILDING");
        return result;
    }
    const bool canOrder = CanOrderWork();
    if (clicked && active && canOrder) {
        // Set before the checks so that each early return below carries it. The first failing
        // check decides the text: path, stock, free worker, then animal.
        result.kind = 1;
        if (!accessible) {
            result.text = lines + LookupString("GAME_PATH_BLOCKED");
            return result;
        }
        if (!Resources::HasEnoughForItem(this)) {
            result.text = GetNotEnoughResourcesText();
            return result;
        }
        if (board && !board->GetUnitsManager()->HasFreeUnit()) {
            result.text = lines + LookupString("GAME_NOT_ENOUGH_UNITS");
            return result;
        }
        if (board && board->IsAnimalOnMap()) {
            result.text = lines + LookupString("GAME_ANIMAL_ON_MAP");
            return result;
        }
        // All checks passed, so the click gets the ordinary description.
        result.kind = 0;
    }
    std::wstring text = (inLevel ? head : std::wstring()) + LookupString(GetAttribute("text"));
    AppendExtraTooltip(text, lines);
    if (canOrder) {
        if ((needs.food > 0 || needs.wood > 0 || needs.gold > 0 || needs.stones > 0) && inLevel && board) {
            // The same needs are titled by what an order would do: repair a broken building, build
            // on an empty place, or upgrade a standing one.
            const char* title = status == BuildingBroken  ? "GAME_TIP_BUILD_NEED_FOR_REPAIR"
                                : status == BuildingPlace ? "GAME_TIP_BUILD_NEED"
                                                          : "GAME_TIP_BUILD_NEED_FOR_UPGRADE";
            text += board->FormatResourceAmounts(needs.food, needs.wood, needs.gold, needs.stones, LookupString(title));
        }
        SharedPtr<ItemTemplate> next = GetNextTemplate();
        // Lists what the next stage will yield. It is left out for a broken building, whose order
        // is a repair.
        if (next && status != BuildingBroken && inLevel) {
            const int32_t amounts[4] = {next->GetGameValueInt("gives_food"), next->GetGameValueInt("gives_wood"),
                                        next->GetGameValueInt("gives_gold"), next->GetGameValueInt("gives_stones")};
            const wchar_t* const icons[4] = {L"IMG_II_FOOD", L"IMG_II_WOOD", L"IMG_II_GOLD", L"IMG_II_STONES"};
            std::wstring list;
            for (int i = 0; i < 4; ++i) {
                if (amounts[i] <= 0) continue;
                // The comma depends on the list, not on the index, so skipped amounts leave no
                // stray separator. Amounts 0, 5, 0, 2 give the wood entry, one comma and the
                // stones entry.
                if (!list.empty()) list += L", ";
                list += L"  " + std::to_wstring(amounts[i]) + L"|" + icons[i] + L"|";
            }
            if (!list.empty()) text += L"\n" + lines + LookupString("GAME_TIP_BUILD_GIVES") + list;
        }
    }
    // What the building yields at its present stage, shown only while it stands normal, whether or
    // not work can be ordered.
    if ((gives.food > 0 || gives.wood > 0 || gives.gold > 0 || gives.stones > 0) && status == BuildingNormal &&
        inLevel && board)
        text += board->AppendResourceAmounts(gives.food, gives.wood, gives.gold, gives.stones,
                                             LookupString("GAME_TIP_GIVES"));
    if (canOrder && inLevel && castle && board) {
        SharedPtr<ItemTemplate> next = board->GetTemplate(nextLevel);
        // The worker count comes from the next level's template; without one the line shows 0.
        const int32_t units = next ? next->GetGameValueInt("units") : 0;
        text += L"\n" + lines + SubstituteNumber(LookupString("GAME_CASTLE_EXTRA"), units);
    }
    if (canOrder && inLevel) {
        const std::string extraId = GetAttribute("extra_text");
        if (!extraId.empty()) text += L"\n" + lines + LookupString(extraId);
        if (active && board) {
            text += board->FormatNeededResources(needs.food, needs.wood, needs.gold, needs.stones,
                                                 LookupString("GAME_NOT_ENOUGH_RESOURCES"));
            // A tooltip shown without a click also gets kind 1 when the stock is short.
            if (!Resources::HasEnoughForItem(this)) result.kind = 1;
        }
    }
    result.text = text;
    return result;
}

} // namespace Kit
