/*
 * Runs an animal from its appearance to its exit, with the bar's fill as the shared state. Kick
 * raises the fill and Update drains it; once the fill reaches the limit, Update deactivates the
 * animal and starts the leave timer. The timer leads through OnLeaveTimer to RunOff, which swaps
 * the picture and starts the exit script, and the end of that script sends the final event. The
 * active flag also decides whether the animal can be hit and whether Draw or DrawOverlay paints
 * it.
 */
#include "game/items/Animal.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/managers/AnimalsManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <algorithm>
#include <limits>

namespace Kit {

Animal::Animal()
{
    kind = "ANIMAL";
    highlightFactor = 0.33f;
    bornEffect.Init("AnimalBorn", 0.0f, 0.0f);
    bar.vertical = true;
    leaveTimer.Setup(0, 0, 50, 50);
    leaveTimer.listener = this;
}

Animal::~Animal() = default;

void Animal::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    const SharedPtr<AnimalsManager> manager = board ? board->GetAnimalsManager() : SharedPtr<AnimalsManager>();
    if (!manager) FatalDataError("Animal::Init - AnimalsManager is not valid");
    // The number of presses comes from the level's manager, not from the item record, so the board
    // must have one by now.
    shotsCount = manager->shotsCount;
    barOffsetX = GetAttributeInt("bar_x");
    barOffsetY = GetAttributeInt("bar_y");
    Image* barImage = LookupImage("IMG_II_ANIMAL_VER_BAR", true);
    bar.Setup(barImage, barImage);
    bar.progress = 0.0f;
}

void Animal::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    bornEffect.x = float(centerX);
    bornEffect.y = float(centerY);
    bornEffect.Update(elapsedMs);
    // The timer is stepped before the fill is tested: when it fires here, RunOff has already
    // emptied the bar and the test below does not start it again.
    leaveTimer.Update(elapsedMs);
    if (double(bar.progress) >= double(kDrivenOffFill)) {
        active = false;
        // Pinning the fill at 1 stops the drain from pulling it back under the limit before RunOff
        // resets it.
        bar.progress = 1.0f;
        leaveTimer.Start();
        return;
    }
    // Scaled by time: from 0.5, an update of 500 ms takes off 0.06 and leaves 0.44. The fill stops
    // at zero.
    const double lowered = double(bar.progress) - kDrainPerSecond * double(elapsedMs) / 1000.0;
    bar.progress = lowered < 0.0 ? 0.0f : float(lowered);
}

void Animal::Kick()
{
    // A count of 0 (or below) makes one press enough, as an endless rise would.
    bar.progress += shotsCount > 0 ? 1.0f / float(shotsCount) : std::numeric_limits<float>::infinity();
    NPlayer::Instance()->PlaySound("SND_ANIMAL_KICK");
}

void Animal::PlayAppear()
{
    effect.Load("animal_in");
    effect.Start();
    bornEffect.Start();
}

void Animal::FaceTowards(int32_t /*row*/, int32_t column)
{
    if (image) image->SetAnimSequence(column > cellColumn ? 1 : 0);
}

void Animal::OnLeaveTimer()
{
    CompleteAction();
    RunOff();
}

void Animal::RunOff()
{
    bar.progress = 0.0f;
    Image* running = LookupImage(GetAttribute("image2"), true);
    if (image) {
        // Half the size difference keeps the centre in place: a running cel of 120 over a standing
        // one of 80 moves the offset 20 to the left. The old image is needed for this, so it is
        // replaced only afterwards.
        imageOffsetX -= (running->GetCelWidth() - image->GetCelWidth()) / 2;
        imageOffsetY -= (running->GetCelHeight() - image->GetCelHeight()) / 2;
    }
    image = running;
    effect.Load("animal_out");
    const SharedPtr<XmlEffectAction> out = effect.GetAction("rotate_out");
    out->SetFrom("x", 0.0f);
    // Uses the offset just corrected. A left edge at exactly 512 runs right, 511 runs left.
    out->SetTo("x", x + imageOffsetX >= kScreenMiddle ? kRunOffDistance : -kRunOffDistance);
    out->SetFrom("y", 0.0f);
    out->SetTo("y", 0.0f);
    GetEventsManager()->Send(EventCode::AnimalKicked, this, 0, 0);
    NPlayer::Instance()->PlaySound("SND_ANIMAL_OUT");
    effect.Start();
}

void Animal::OnEffectComplete(std::string effectName, std::string onComplete, std::string /*actionId*/)
{
    // The appear script runs on the same effect object, so the name tells the two endings apart.
    if (effectName == "animal_out" && onComplete == "stop")
        GetEventsManager()->Send(EventCode::AnimalLeft, this, 0, 0);
}

void Animal::GetDrawCell(std::pair<int32_t, int32_t>& cell) const
{
    cell.first = cellRow;
    cell.second = cellColumn;
}

bool Animal::HitTest(int32_t atX, int32_t atY) const { return active && LevelItem::HitTest(atX, atY); }

void Animal::Draw(Graphics& g)
{
    if (bornEffect.IsActive()) bornEffect.Draw(&g);
    if (active) LevelItem::Draw(g);
    DrawProgressBar(g, 0.0f);
}

void Animal::DrawOverlay(Graphics& g)
{
    if (active)
        DrawProgressBar(g, 0.0f);
    else
        LevelItem::Draw(g);
}

void Animal::DrawProgressBar(Graphics& g, float /*fraction*/)
{
    // Between a press and the next update the fill may lie above the bar's top (or be endless
    // after a count of 0); the bar shows it full.
    const float fill = bar.progress;
    bar.progress = std::min(fill, 1.0f);
    bar.Draw(g, x + barOffsetX, y + barOffsetY);
    // Update needs the real fill for its limit test and drain, so the clamped value lasts only for
    // the drawing.
    bar.progress = fill;
}

void Animal::CompleteAction()
{
    LevelItem::CompleteAction();
    active = false;
}

TooltipText Animal::GetTooltip(bool /*clicked*/)
{
    TooltipText tip = LevelItem::GetTooltip(false);
    tip.kind = 0;
    return tip;
}

} // namespace Kit
