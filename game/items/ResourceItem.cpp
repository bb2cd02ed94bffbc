/*
 * Adds what ground resources, caves and bonuses do beyond a plain level item. Both classes share
 * one birth effect helper: the effect is prepared at set-up, prepared again and started on
 * request, stepped in Update and drawn over the item. Set-up, updates and overlay drawing run the
 * base item's part first.
 */
#include "game/items/ResourceItem.h"
#include "game/items/Bonus.h"

#include "game/LevelBoard.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

namespace {

void PrepareBornEffect(NPyroEffect& effect, const LevelItem& item)
{
    effect.Init("ResourceBorn", float(item.GetImageCenterX()), float(item.GetImageCenterY()));
}

} // namespace

void ResourceItem::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    cave = templateSubtype == "cave";
    if (!cave) {
        StartBlink();
    } else {
        dialogText = GetGameValue("dialog_text");
        dialogImage = GetGameValue("dialog_image");
        dialogFrame = GetGameValueInt("dialog_frame");
    }
    PrepareBornEffect(bornEffect, *this);
}

void ResourceItem::CompleteAction()
{
    LevelItem::CompleteAction();
    if (cave) NotifyTaskItemDone();
}

void ResourceItem::OnTaken()
{
    if (!inLevel) GetEventsManager()->Send(EventCode::ResourceTaken, this);
}

void ResourceItem::PlayBornEffect()
{
    // Building::Produce sets the item's cell after Init, so the effect must be prepared again
    // here, or it would play at the old image centre.
    PrepareBornEffect(bornEffect, *this);
    bornEffect.Start();
}

void ResourceItem::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    bornEffect.Step(float(elapsedMs));
}

void ResourceItem::DrawOverlay(Graphics& g)
{
    LevelItem::DrawOverlay(g);
    bornEffect.DrawEmitters(&g);
}

void Bonus::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    PrepareBornEffect(bornEffect, *this);
}

void Bonus::StartAction()
{
    // A bonus takes no work time: the action counts as done within this same call, and only a
    // tagged bonus reports its start.
    actionRunning = false;
    if (!tag.empty()) GetEventsManager()->SendTag(EventCode::ActionStarted, this, tag, 0);
    actionDone = true;
}

void Bonus::PlayAppearEffect()
{
    effect.Load("bonus_in");
    effect.Start();
}

void Bonus::PlayBornEffect()
{
    PrepareBornEffect(bornEffect, *this);
    bornEffect.Start();
}

void Bonus::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    bornEffect.Step(float(elapsedMs));
}

void Bonus::DrawOverlay(Graphics& g)
{
    LevelItem::DrawOverlay(g);
    bornEffect.DrawEmitters(&g);
}

// Returns 0 for a subtype that has no comet; Collect relies on that value to skip the effect.
int32_t Bonus::KindOf(const std::string& subtype)
{
    if (subtype == "boots") return 1;
    if (subtype == "clock") return 2;
    if (subtype == "res_boost") return 3;
    if (subtype == "action_boost") return 4;
    return 0;
}

int32_t Bonus::Collect()
{
    const int32_t bonusKind = KindOf(templateSubtype);
    // The kind is returned even when there is no board or effects layer to show the comet.
    if (bonusKind != 0 && board && board->effectsLayer)
        board->effectsLayer->StartBonusComet(bonusKind,
                                             FPoint(float(GetImageCenterX()), float(GetImageCenterY())));
    return bonusKind;
}

} // namespace Kit
