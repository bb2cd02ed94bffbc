// The building kinds: how each animates, the sound that marks its production and its own
// tooltip lines.
#include "game/items/buildings/Castle.h"
#include "game/items/buildings/Farm.h"
#include "game/items/buildings/Fisher.h"
#include "game/items/buildings/Fortress.h"
#include "game/items/buildings/Goldmine.h"
#include "game/items/buildings/Sawmill.h"
#include "game/items/buildings/Stonepit.h"
#include "game/items/buildings/Store.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/managers/UnitsManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/NState.h"

#include <string>

namespace Kit {

namespace {

// A null state counts as idle, so the handlers below can compare ids without a null check of their
// own.
int32_t StateId(const NState* state)
{
    return state ? state->id : BuildingStateIdle;
}

// Runs the item's animation counter (from 0 when it was stopped).
void RunCounter(LevelItem& item)
{
    // The reset happens only on the change from stopped to running. Update methods call this every
    // tick, and an unconditional reset would hold the animation at frame 0.
    if (!item.animRunning) item.animCounterMs = item.animFrame = 0;
    item.animRunning = true;
}

// Stops the counter (back at 0 when it was running).
void StopCounter(LevelItem& item)
{
    if (item.animRunning) item.animCounterMs = item.animFrame = 0;
    item.animRunning = false;
}

// The animation image, when present, centred at its offset at the time.
void DrawCentredAnimation(LevelItem& item, Graphics& g, int32_t time)
{
    Image* img = item.animationImage;
    if (!img) return;
    g.DrawImageAnim(img, item.x + item.animOffsetX - img->GetCelWidth() / 2,
                    item.y + item.animOffsetY - img->GetCelHeight() / 2, time, 0.0f, false);
}

// The worker in the yard: the unit animation image, pausing at the hold frame for 1500 ms
// except on its first pass.
void SetUpWorker(LevelItem& item, AnimObject& worker, int32_t holdFrame)
{
    if (!item.unitAnimationImage) return;
    worker.SetImage(item.unitAnimationImage, 0);
    worker.holdTime = 1500;
    // Already past the 1500 of holdTime, so the first pass finds its pause used up.
    worker.holdElapsed = 1505;
    worker.holdFrame = holdFrame;
}

// The farm's and the fisher's update: the worker and the counter run while producing.
void UpdateYard(Building& building, AnimObject& worker, int32_t elapsedMs)
{
    // The base update has run before this is called, so the worker follows the state reached in
    // this tick.
    if (building.status == BuildingNormal && building.GetState() == BuildingStateProduction) {
        worker.playing = true;
        RunCounter(building);
    } else {
        worker.playing = false;
        StopCounter(building);
    }
    // Called in both cases; the playing flag set above tells the worker whether to move.
    worker.Update(elapsedMs);
}

void DrawWorker(Building& building, AnimObject& worker, Graphics& g)
{
    if (!building.unitAnimationImage) return;
    // The position is copied at every draw, so the worker follows the building and its offsets.
    worker.x = float(building.x + building.unitAnimOffsetX);
    worker.y = float(building.y + building.unitAnimOffsetY);
    worker.Draw(&g);
}

// Both conditions count: a building in the production state whose status is not normal is not
// producing.
bool Producing(const Building& building)
{
    return building.status == BuildingNormal && building.GetState() == BuildingStateProduction;
}

} // namespace

void Castle::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    RunCounter(*this);
}

void Castle::Update(int32_t elapsedMs)
{
    Building::Update(elapsedMs);
    // Set after the base update, so the castle's animation keeps running whatever that update did
    // to the flag. Unlike RunCounter this leaves the counter alone, and the motion continues
    // without a jump.
    animRunning = true;
}

void Castle::DrawAnimations(Graphics& g)
{
    Image* img = animationImage;
    if (!img) return;
    const int32_t w = img->GetCelWidth();
    const int32_t h = img->GetCelHeight();
    // Copies are h - 10 apart, so neighbours overlap by 10 pixels, and each runs 10 frames ahead
    // of the one before. With h = 50 and level 3 they sit 0, 40 and 80 pixels down at animFrame, +
    // 10 and + 20. Level 0 draws none.
    for (int32_t i = 0; i < level; ++i)
        g.DrawImageAnim(img, x + animOffsetX - w / 2, y + animOffsetY - h / 2 + i * (h - 10), animFrame + 10 * i,
                        0.0f, false);
}

void Castle::OnStateFinished(NState* state)
{
    // Read before the base handler runs, so the sound depends on the state that finished and not
    // on what the handler does next.
    const bool construction = StateId(state) == BuildingStateConstruction;
    Building::OnStateFinished(state);
    if (construction) NPlayer::Instance()->PlaySound("SND_B_NEW_UNIT");
}

void Castle::AppendExtraTooltip(std::wstring& text, const std::wstring& linesColour)
{
    if (!inLevel) return;
    text += L"\n" + linesColour;
    // Without a board or a units manager the count is 0 and the line is still written.
    const int32_t n = board && board->GetUnitsManager() ? int32_t(board->GetUnitsManager()->units.size()) : 0;
    // Three word forms: 1 takes the first, 2 to 4 the second, everything else the third, including
    // 0 and 21.
    const char* word = n == 1 ? "GAME_CASTLE_WORKER" : (n >= 2 && n <= 4) ? "GAME_CASTLE_WORKERS" : "GAME_CASTLE_WORKERS_MANY";
    text += std::to_wstring(n) + L" " + LookupString(word);
}

void Farm::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    SetUpWorker(*this, workerAnimation, 0);
}

void Farm::Update(int32_t elapsedMs)
{
    Building::Update(elapsedMs);
    UpdateYard(*this, workerAnimation, elapsedMs);
}

void Farm::DrawAnimations(Graphics& g)
{
    if (celebrating) {
        DrawUnitAnimation(g);
        DrawCentredAnimation(*this, g, animFrame);
    } else if (Producing(*this)) {
        DrawWorker(*this, workerAnimation, g);
        DrawCentredAnimation(*this, g, animFrame);
    }
}

void Farm::OnStateEnter(NState* state)
{
    Building::OnStateEnter(state);
    if (StateId(state) == BuildingStateProduction) NPlayer::Instance()->PlaySound("SND_B_GEN_FARM");
}

void Fisher::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    // The fisher's worker makes its 1500 ms pause at frame 15.
    SetUpWorker(*this, workerAnimation, 15);
}

void Fisher::Update(int32_t elapsedMs)
{
    Building::Update(elapsedMs);
    UpdateYard(*this, workerAnimation, elapsedMs);
}

void Fisher::DrawAnimations(Graphics& g)
{
    // While celebrating only the unit animation is drawn; the yard's worker and the level copies
    // are left out.
    if (celebrating) {
        DrawUnitAnimation(g);
        return;
    }
    if (!Producing(*this)) return;
    DrawWorker(*this, workerAnimation, g);
    Image* img = animationImage;
    if (!img) return;
    const int32_t x0 = x + animOffsetX - img->GetCelWidth() / 2;
    const int32_t y0 = y + animOffsetY - img->GetCelHeight() / 2;
    // One copy per level, each shifted right by the cel width less 55 and down by 5, and running
    // 10 frames ahead. With a cel 75 wide and level 3 the copies start at x0, x0 + 20 and x0 + 40.
    for (int32_t i = 0; i < level; ++i)
        g.DrawImageAnim(img, x0 + i * (img->GetCelWidth() - 55), y0 + 5 * i, animFrame + 10 * i, 0.0f, false);
}

void Fisher::OnStateEnter(NState* state)
{
    Building::OnStateEnter(state);
    // Played on entering the state, so it sounds once for each entry and not on every update.
    if (StateId(state) == BuildingStateProduction) NPlayer::Instance()->PlaySound("SND_B_GEN_FISHER");
}

void Fortress::Update(int32_t elapsedMs)
{
    Building::Update(elapsedMs);
    // The status alone decides, so the fortress moves without a production cycle. Leaving the
    // normal status puts the counter back to 0.
    if (status == BuildingNormal)
        RunCounter(*this);
    else
        StopCounter(*this);
}

void Goldmine::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    RunCounter(*this);
}

void Goldmine::DrawBody(Graphics& g, bool /*highlight*/)
{
    if (image) {
        // Working cels start after cel 9, one for each level: level 2 shows cel 11. Otherwise the
        // item's own frame is used, with a negative frame drawn as cel 0.
        const int32_t cel = Producing(*this) ? level + 9 : (frame > 0 ? frame : 0);
        g.DrawImageCel(image, x + imageOffsetX, y + imageOffsetY, cel);
    }
    // The animation is part of the body here and is drawn over it even when the image is missing.
    DrawAnimations(g);
}

void Goldmine::OnStateEnter(NState* state)
{
    Building::OnStateEnter(state);
    if (StateId(state) == BuildingStateProduction) NPlayer::Instance()->PlaySound("SND_B_GEN_MINE");
}

void Sawmill::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    // A separate picture for the resting saw; the moving one is the item's ordinary animation
    // image.
    stillSaw = LookupImage("EP01_BUILDING_SAWMILL_SAW_STAT", true);
}

void Sawmill::Update(int32_t elapsedMs)
{
    Building::Update(elapsedMs);
    if (Producing(*this))
        RunCounter(*this);
    else
        StopCounter(*this);
}

void Sawmill::DrawAnimations(Graphics& g)
{
    auto still = [&] {
        if (!stillSaw) return;
        g.DrawImageAnim(stillSaw, x + animOffsetX - stillSaw->GetCelWidth() / 2,
                        y + animOffsetY - stillSaw->GetCelHeight() / 2, 0, 0.0f, false);
    };
    // The resting saw accompanies a celebration and an idle normal building. During production the
    // moving animation replaces it, and with any other status no saw is drawn.
    if (celebrating) {
        DrawUnitAnimation(g);
        still();
    } else if (Producing(*this)) {
        LevelItem::DrawAnimations(g);
    } else if (status == BuildingNormal) {
        still();
    }
}

void Sawmill::OnStateEnter(NState* state)
{
    Building::OnStateEnter(state);
    if (StateId(state) == BuildingStateProduction) NPlayer::Instance()->PlaySound("SND_B_GEN_SAWMILL");
}

void Stonepit::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    Building::Init(templates, itemRecord);
    // Placed after the base set-up, because the centre is taken from the building's image.
    dust.Init("DustStonepit", float(GetImageCenterX()), float(GetImageCenterY()));
}

void Stonepit::Update(int32_t elapsedMs)
{
    Building::Update(elapsedMs);
    // Stepped whether or not the pit is producing, so dust already in the air can finish its
    // course after emission stops.
    dust.Step(float(elapsedMs));
    if (Producing(*this)) {
        // An effect that is still active is left to run; restarting it every tick would keep it at
        // its beginning. The position is refreshed only at a start.
        if (!dust.active) {
            dust.x = float(GetImageCenterX());
            dust.y = float(GetImageCenterY());
            dust.Stop();
            dust.Start();
        }
    } else {
        // Ends only the emission and does not call Stop, which leaves the existing dust to fade.
        dust.emitting = false;
    }
}

void Stonepit::Draw(Graphics& g)
{
    Building::Draw(g);
    // Drawn last, so the dust lies over the building and its other effects.
    dust.DrawEmitters(&g);
}

void Stonepit::OnStateEnter(NState* state)
{
    Building::OnStateEnter(state);
    if (StateId(state) == BuildingStateProduction) NPlayer::Instance()->PlaySound("SND_B_GEN_MINE");
}

void Store::AppendExtraTooltip(std::wstring& text, const std::wstring& linesColour)
{
    const int32_t v = GetGameValueInt("add_value");
    // A store that adds nothing gets no line at all, not even the line break.
    if (v == 0) return;
    text += L"\n" + linesColour;
    // The value becomes part of the text's key: 2 looks up "GAME_STOREHOUSE_ADD_2". Only 1 to 3
    // select a text.
    if (v >= 1 && v <= 3) text += LookupString("GAME_STOREHOUSE_ADD_" + std::to_string(v));
}

} // namespace Kit
