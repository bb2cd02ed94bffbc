// Artefacts: the fade while dug out, the dug-out cel and its sound.
#include "game/items/Artefakt.h"

#include "game/NPlayer.h"
#include "game/items/Obstacle.h"

namespace Kit {

Artefakt::~Artefakt() = default;

void Artefakt::GetDrawCell(std::pair<int32_t, int32_t>& cell) const
{
    cell = {cellRow, cellColumn};
}

void Artefakt::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    // The base set-up has to run first: it reads actionDone from the game values and sets the
    // frame, which the done case below replaces with cel 1.
    LevelItem::Init(templates, itemRecord);
    hiding = false;
    alpha = 255;
    // An item already dug out leaves with hiding false and no script loaded, so Update stops early
    // and DrawBody draws the plain item.
    if (actionDone) {
        frame = 1;
        active = false;
        return;
    }
    hideEffect.Load("obstacle_res_hide");
    hideAction = hideEffect.GetAction("fade_out");
    fadeTime = hideAction->time;
    hiding = true;
}

void Artefakt::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    if (!hiding) return;
    hideEffect.Update(elapsedMs);
    if (!actionRunning || hideEffect.mRunning) return;
    // With a 5000 ms action and an 800 ms fade the script starts at 4200 ms; the mRunning test
    // above prevents a second start while it plays.
    if (float(actionProgressMs) >= float(actionTimeMs) - fadeTime) hideEffect.Start();
}

void Artefakt::DrawBody(Graphics& g, bool highlight)
{
    if (!hiding || actionDone || highlight) {
        LevelItem::DrawBody(g, highlight);
        return;
    }
    detail::DrawHiding(*this, hideEffect, alpha, g);
}

void Artefakt::CompleteAction()
{
    LevelItem::CompleteAction();
    frame = 1;
    active = false;
    alpha = 255;
    NPlayer::Instance()->PlaySound("SND_ARTEFACT");
    NotifyTaskItemDone();
}

TooltipText Artefakt::GetTooltip(bool clicked)
{
    if (!actionDone && IsActive()) return LevelItem::GetTooltip(clicked);
    return TooltipText();
}

} // namespace Kit
