// The valley field's sculptures, the reveal sequence after a level, the ribbons and the skip.
#include "dialogs/NValleyField.h"

#include "dialogs/DialogManager.h"
#include "dialogs/ProfileManager.h"
#include "dialogs/ValleysDlg.h"
#include "effects/NPyroEffect.h"
#include "game/IGameApp.h"
#include "game/NPlayer.h"
#include "game/interface/RibbonTip.h"
#include "game/items/buildings/Building.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/NButton.h"

#include <cmath>
#include <memory>
#include <string>

namespace Kit {
namespace {

// Gives null when there is no application object or it has no profile manager, so callers test the
// result before use.
ProfileManager* ProfilesOf()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetProfileManager() : nullptr;
}

// A float position as a whole pixel, truncated; not a number or out of range gives 0.
int32_t Pixel(float value)
{
    // The range test has to come before the cast, because converting a float that does not fit in
    // int32_t is undefined in C++. The bound of 1.0e9 lies well inside the int32_t range.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e9f)
        return 0;
    // Truncation goes towards zero: 12.9 gives 12 and -3.7 gives -3.
    return int32_t(value);
}

// Where the statue effect plays for each sculpture's frames 1 to 9.
constexpr int32_t kEffectOffsets[4][9][2] = {
    {{158, 37}, {159, 59}, {162, 87}, {164, 119}, {162, 138}, {166, 172}, {166, 189}, {163, 210}, {169, 250}},
    {{156, 37}, {161, 66}, {157, 98}, {157, 113}, {155, 124}, {157, 158}, {161, 185}, {165, 212}, {168, 252}},
    {{165, 36}, {166, 63}, {166, 87}, {165, 104}, {163, 125}, {164, 156}, {168, 182}, {167, 210}, {166, 249}},
    {{170, 37}, {176, 71}, {176, 95}, {175, 116}, {174, 135}, {174, 159}, {170, 183}, {172, 209}, {162, 247}},
};

// Where the sculpture's worker stands: one x per sculpture, a y per frame 1 to 9.
constexpr int32_t kWorkerX[4] = {178, 171, 171, 181};
// Column 0 belongs to frame 1, so sculpture 0 at frame 2 pairs x 178 with y 51.
constexpr int32_t kWorkerY[4][9] = {
    {11, 51, 65, 91, 125, 142, 174, 192, 219},
    {11, 63, 79, 104, 119, 138, 171, 201, 227},
    {14, 53, 68, 99, 114, 135, 171, 193, 223},
    {9, 54, 71, 101, 121, 141, 175, 195, 221},
};

} // namespace

// Index 0 looks up "sculpture_1" and index 3 "sculpture_4". An index of -1 gives an empty pointer,
// so currentSculpture can be passed in even when no sculpture is chosen.
SharedPtr<LevelItem> NValleyField::GetSculpture(int32_t index)
{
    if (index < 0 || index >= 4)
        return SharedPtr<LevelItem>();
    return FindItemByName("sculpture_" + std::to_string(index + 1));
}

std::array<int32_t, 4> NValleyField::GetSculptureFrames()
{
    std::array<int32_t, 4> frames{};
    for (int32_t i = 0; i < 4; ++i)
        if (SharedPtr<LevelItem> sculpture = GetSculpture(i))
            frames[size_t(i)] = sculpture->frame;
    return frames;
}

void NValleyField::FillStageTables()
{
    // Both Add methods append, so without clearing first a second call would double the lists.
    effectOffsets.Clear();
    workerSpots.Clear();
    for (int32_t s = 0; s < 4; ++s)
        for (int32_t f = 0; f < 9; ++f) {
            // A point's place in its list decides its frame: the first one added for a sculpture
            // is for frame 1. The inner loop must therefore run in frame order.
            AddEffectOffset(s, kEffectOffsets[s][f][0], kEffectOffsets[s][f][1]);
            AddWorkerSpot(s, kWorkerX[s], kWorkerY[s][f]);
        }
}

void NValleyField::AddWorkerSpot(int32_t sculpture, int32_t x, int32_t y)
{
    // A sculpture number outside the table is dropped silently.
    if (sculpture >= 0 && sculpture < StageTable::kSculptures)
        workerSpots.points[size_t(sculpture)].emplace_back(float(x), float(y));
}

void NValleyField::AddEffectOffset(int32_t sculpture, int32_t x, int32_t y)
{
    if (sculpture >= 0 && sculpture < StageTable::kSculptures)
        effectOffsets.points[size_t(sculpture)].emplace_back(float(x), float(y));
}

// Compares the saved expert counts with the current ones to set each sculpture's frame and pick
// the one the worker attends. A sculpture whose count changed keeps its old look here, so that the
// reveal can advance it in view of the player. The stage tables must be filled and the worker
// created beforehand, or the worker is not placed.
void NValleyField::SetupSculptures()
{
    ProfileManager* profiles = ProfilesOf();
    std::array<int32_t, 4> saved{};
    std::array<int32_t, 4> current{};
    if (profiles) {
        // The stored counts come from the player's file as they stand: a stage is 0 to 9.
        const auto stored = profiles->GetSavedExpertCounts();
        const auto now = profiles->GetExpertCounts();
        for (size_t i = 0; i < 4; ++i) {
            saved[i] = ClampExpertCount(stored[i]);
            current[i] = ClampExpertCount(now[i]);
        }
    }
    currentExpertCounts = current;
    currentSculpture = -1;
    for (int32_t i = 0; i < 4; ++i) {
        SharedPtr<LevelItem> sculpture = GetSculpture(i);
        if (!sculpture)
            continue;
        const size_t k = size_t(i);
        // Frame 0 is for a sculpture without any expert result. Otherwise the frame is the count
        // plus one, so a count of 9 gives frame 10, which is kLastStage.
        if (saved[k] == 0 && current[k] == 0) {
            sculpture->frame = 0;
        } else if (saved[k] == current[k]) {
            sculpture->frame = current[k] + 1;
        } else {
            // With saved 3 and current 4 the frame is set to 4, and the "sculpture" signal later
            // raises it to 5. If several sculptures differ, the highest index ends up as the
            // current one.
            currentSculpture = i;
            sculpture->frame = saved[k] + 1;
        }
    }
    const int32_t finished = profiles ? profiles->GetFinishedLevelCount() : 0;
    // With no changed count, the worker goes to the episode in progress: 13 finished levels give
    // (13 - 1) / 10 = 1. A multiple of ten means an episode has just ended, and no sculpture is
    // chosen.
    if (currentSculpture < 0 && finished % 10 != 0 && finished > 0)
        currentSculpture = (finished - 1) / 10;
    if (currentSculpture < 0 || !worker)
        return;
    const size_t c = size_t(currentSculpture);
    // Nothing changed and the sculpture is either not begun or already complete, so there is no
    // work to show.
    if (saved[c] == current[c] && (saved[c] == 0 || saved[c] == 9)) {
        worker->Reset();
        return;
    }
    WorkerBuilding();
    // saved + 1 is the frame set above. A saved count of 9 would mean frame 10, which has no
    // worker spot.
    if (saved[c] != 9 && GetSculpture(currentSculpture))
        MoveWorker(currentSculpture, saved[c] + 1);
}

void NValleyField::WorkerBuilding()
{
    worker->SetImage(LookupImage("IMG_SH_PERS_WORKER_BUILD", true), 5);
    worker->SetSound("SND_VALLEY_HACK_STONES", 4, -1);
    worker->playing = true;
}

void NValleyField::WorkerHappy()
{
    worker->SetImage(LookupImage("IMG_SH_PERS_PORTER_HAPPY", true), 0);
    worker->playing = true;
}

// Turns a spot relative to the image into a board position. For sculpture 0 at frame 2 with its
// image at (100, 200), the spot (178, 51) puts the worker at (278, 251).
void NValleyField::MoveWorker(int32_t sculpture, int32_t frame)
{
    SharedPtr<LevelItem> item = GetSculpture(sculpture);
    const FPoint* spot = workerSpots.At(sculpture, frame);
    if (!item || !spot)
        return;
    worker->x = spot->x + float(item->x + item->imageOffsetX);
    worker->y = spot->y + float(item->y + item->imageOffsetY);
}

void NValleyField::ShowNext(bool shown)
{
    if (dialog && dialog->mNext)
        dialog->mNext->SetShown(shown);
}

// Reads the unlock maps, the item lists and the sculpture state, so those must be set up first.
// Each name queued here must match a branch in OnSequenceSignal.
void NValleyField::QueueSequence()
{
    signals->Clear();
    if (!newLevels) {
        signals->AddSignal("show_dlg", 1);
        signals->Start();
        return;
    }
    // Both "hide_btn" and "complete" depend on this one flag. Keep them paired, or the Next button
    // would stay hidden after the sequence.
    const bool changes = currentSculpture >= 0 || !updateUnlocks.empty() || !newUnlocks.empty();
    const bool stage = expert && currentSculpture >= 0;
    if (changes)
        signals->AddSignal("hide_btn", 1);
    signals->AddSignal("show_dlg", 1);
    int32_t delay = 300;
    if (stage) {
        signals->AddSignal("pre_sculpture", 1500);
        signals->AddSignal("sculpture", 200);
        delay = 500;
        SharedPtr<LevelItem> sculpture = GetSculpture(currentSculpture);
        // The frame is still the old one at this point. Frame 9 means the coming "sculpture"
        // signal will reach the last stage, which earns its own sound and a longer delay.
        if (sculpture && sculpture->frame == 9) {
            signals->AddSignal("sculpture_final", 100);
            delay = 2500;
        }
    }
    // The delay carries over to whichever item signal comes first. After a final stage "new" gets
    // 2500 and "update" 500; with no new items "update" gets the 2500 itself.
    if (!newItems.empty()) {
        signals->AddSignal("new", delay);
        delay = 500;
    }
    if (!updatedItems.empty())
        signals->AddSignal("update", delay);
    if (changes)
        signals->AddSignal("complete", 100);
    if (currentSculpture >= 0)
        signals->AddSignal("back_to_work", 3000);
    signals->Start();
    statueEffect = std::make_unique<NPyroEffect>();
    // The effect waits at (0, 0) until "pre_sculpture" gives it a position and starts it.
    statueEffect->Init("StatueBorn", 0.0f, 0.0f);
}

void NValleyField::OnSequenceSignal(const std::string& signalName)
{
    NPlayer* player = NPlayer::Instance();
    SharedPtr<LevelItem> sculpture = GetSculpture(currentSculpture);
    // Read before any branch changes it. Without a sculpture it is -1, which matches no stage.
    const int32_t frame = sculpture ? sculpture->frame : -1;
    if (signalName == "hide_btn") {
        ShowNext(false);
    } else if (signalName == "show_dlg") {
        ProfileManager* profiles = ProfilesOf();
        // The flag is saved at once, so the tutorial page opens on the first visit only.
        if (profiles && !uint8_t(profiles->mProfile.valleyFlag)) {
            if (SharedPtr<DialogManager> router = GetDialogManager())
                router->ShowValleyTutorial();
            profiles->mProfile.valleyFlag = 1;
            profiles->SaveProfile();
        }
    } else if (signalName == "pre_sculpture") {
        // Uses the frame before the advance, so the effect plays where the old stage has its
        // point, ahead of the new look.
        const FPoint* offset = effectOffsets.At(currentSculpture, frame);
        if (!sculpture || !offset)
            return;
        const float px = float(sculpture->x + sculpture->imageOffsetX) + offset->x;
        const float py = float(sculpture->y + sculpture->imageOffsetY) + offset->y;
        if (statueEffect) {
            statueEffect->x = px;
            statueEffect->y = py;
            statueEffect->Start();
        }
        ShowRibbon(Pixel(px), sculpture->y + sculpture->imageOffsetY - 6, LookupString("VALLEY_EXPERT_RIBBON"));
    } else if (signalName == "sculpture") {
        if (!sculpture || frame >= kLastStage)
            return;
        // Moves on by exactly one stage, whatever the difference between the saved and current
        // counts.
        sculpture->frame = frame + 1;
        player->PlaySound("SND_VALLEY_S_PART");
        const int32_t stage = sculpture->frame;
        if (stage >= 1 && stage <= 9) {
            WorkerHappy();
            player->PlaySound("SND_HAPPY");
            MoveWorker(currentSculpture, stage);
        } else if (stage == kLastStage) {
            // The last stage has no worker spot, so the worker is reset instead of moved.
            worker->Reset();
        }
    } else if (signalName == "sculpture_final") {
        player->PlaySound("SND_VALLEY_S_FINAL");
    } else if (signalName == "new") {
        player->PlaySound("SND_VALLEY_ITEM_NEW");
        RevealNewItems();
    } else if (signalName == "update") {
        player->PlaySound("SND_VALLEY_ITEM_NEW");
        RevealUpdatedItems();
    } else if (signalName == "complete") {
        ShowNext(true);
    } else if (signalName == "back_to_work") {
        // By now the frame includes the advance. At frame 10 the worker is left as the "sculpture"
        // step reset him.
        if (!sculpture || frame < 1 || frame > 9)
            return;
        WorkerBuilding();
        MoveWorker(currentSculpture, frame);
    }
}

// Handles each item by its template type, then empties both lists. A second call therefore finds
// nothing to do, which lets a mouse click and the queued signals share this method.
void NValleyField::RevealItems(std::vector<SharedPtr<LevelItem>>& revealed, std::vector<SharedPtr<LevelItem>>& replaced,
                               bool isNew)
{
    for (const SharedPtr<LevelItem>& item : replaced)
        QueueItemRemoval(item.Get());
    for (const SharedPtr<LevelItem>& item : revealed) {
        const std::string& type = item->templateType;
        float px = 0.0f, py = 0.0f;
        std::wstring text;
        const std::wstring labelled = LookupString("VALLEY_NEW_RIBBON") + L" " + item->GetText();
        if (type == "building") {
            QueueNewItem(item);
            item->ReadEffectOffsets();
            item->PlayUpgradeEffect();
            px = float(item->x);
            py = float(item->y);
            if (auto* building = dynamic_cast<Building*>(item.Get())) {
                px += float(building->effectX);
                py += float(building->effectY);
            }
            // An updated building shows its name alone; a new one has the "new" label in front.
            text = isNew ? labelled : item->GetText();
        } else if (type == "bridge" || type == "artefakt") {
            // Bridges and artefakts are not queued as new items: a bridge is completed and
            // removed, an artefakt is enabled where it stands.
            if (type == "bridge") {
                item->CompleteAction();
                QueueItemRemoval(item.Get());
            } else {
                item->SetEnabled(true);
            }
            px = float(item->x + item->imageOffsetX);
            py = float(item->y + item->imageOffsetY);
            // Aims at the middle of the image: a left edge at 200 with a cel 50 wide gives 225.
            // Without an image the corner is used.
            if (item->image) {
                px += float(item->image->GetCelWidth()) / 2.0f;
                py += float(item->image->GetCelHeight()) / 2.0f;
            }
            text = labelled;
        } else {
            // Other types get no ribbon, yet they still leave the list below.
            continue;
        }
        ShowRibbon(Pixel(px), Pixel(py - 30.0f), text);
    }
    revealed.clear();
    replaced.clear();
}

void NValleyField::RevealNewItems()
{
    RevealItems(newItems, replacedByNew, true);
    newUnlocks.clear();
}

void NValleyField::RevealUpdatedItems()
{
    RevealItems(updatedItems, replacedByUpdates, false);
    updateUnlocks.clear();
}

void NValleyField::ShowRibbon(int32_t x, int32_t y, const std::wstring& text)
{
    auto ribbon = std::make_unique<RibbonTip>();
    // Kept inside the screen's frame at its sides: a sculpture near the edge has its ribbon
    // pushed in rather than laid over the frame.
    ribbon->leftLimit = kRibbonSideMargin;
    // With the field 1024 wide this is 1010, which leaves the same 14 pixels free on the right as
    // on the left.
    ribbon->areaWidth = mWidth - kRibbonSideMargin;
    ribbon->areaHeight = mHeight;
    ribbon->font = gApp->mResourceManager->GetFontThrow("FONT_MENU_BROWN_14");
    ribbon->topLimit = -34.0f;
    ribbon->Show(RibbonTipGrow, float(x), float(y), text);
    // Until this call the unique_ptr frees the ribbon if a step above throws. Afterwards
    // movingItems holds it, and the local pointer is null.
    movingItems.Add(ribbon.release());
}

// A single click with button 0 anywhere on the field skips ahead, but only when the valley was
// opened after a level.
void NValleyField::OnMouseDown(int32_t /*atX*/, int32_t /*atY*/, int32_t button, int32_t clickCount)
{
    if (!newLevels || button != 0 || clickCount != 1)
        return;
    signals->Stop();
    // The queue is emptied before the reveals run, so pending signals do not play their sounds
    // again.
    signals->Clear();
    RevealNewItems();
    RevealUpdatedItems();
    // The "complete" signal that would have shown the button went with the queue, so it is shown
    // here.
    ShowNext(true);
}

} // namespace Kit
