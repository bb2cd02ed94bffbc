// The valley field: construction, unlocks, the item factory, the frame step, drawing, the worker
// tasks and destruction.
#include "dialogs/NValleyField.h"

#include "dialogs/DialogManager.h"
#include "dialogs/NDialog.h"
#include "dialogs/ProfileManager.h"
#include "dialogs/ValleysDlg.h"
#include "effects/NPyroEffect.h"
#include "game/IGameApp.h"
#include "game/LevelData.h"
#include "game/TemplateMap.h"
#include "game/items/buildings/Building.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/sys/Excerpt.h"
#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <algorithm>
#include <cmath>

namespace Kit {
namespace valley {

// Builds the valley as a board of its own and shows what finished levels have unlocked. The
// constructor loads and checks the valley's level data, sets up the inherited board, applies the
// unlocks and queues the reveal sequence. After that OnUpdateFraction turns frame time into
// milliseconds for Step, which moves everything unless the valley is frozen. Items that send
// resource events are queued in workerTasks by OnEvent, and a timer signal hands them one by one
// to the units manager in OnSignal.
ProfileManager* Profiles()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetProfileManager() : nullptr;
}

// Null for an empty pointer or an item of another class. Callers test the result even where
// templateType says "building", since that text does not prove the class.
Building* AsBuilding(const SharedPtr<LevelItem>& item) { return dynamic_cast<Building*>(item.Get()); }

} // namespace valley

// The comparison is made unsigned, before the cast, so a huge count such as 4000000000 gives 9 and
// not a negative number.
int32_t ClampExpertCount(uint32_t count) { return count > 9u ? 9 : int32_t(count); }

void StageTable::Clear()
{
    for (auto& list : points)
        list.clear();
}

// Frames count from 1 and the list from 0, so frame 1 reads element 0. A sculpture with fewer
// points than the frame asks for gives null. The pointer leads into the list and holds only until
// that list changes.
const FPoint* StageTable::At(int32_t sculpture, int32_t frame) const
{
    if (sculpture < 0 || sculpture >= kSculptures || frame < 1 || frame > 9)
        return nullptr;
    const std::vector<FPoint>& list = points[size_t(sculpture)];
    const size_t index = size_t(frame - 1);
    return index < list.size() ? &list[index] : nullptr;
}

NValleyField::NValleyField(bool newLevelsFlag, bool expertFlag, NDialog* parent, const std::string& id)
    : LevelBoard(), NControl(SharedPtr<XmlControl>(), parent), newLevels(newLevelsFlag), expert(expertFlag)
{
    // A level still open under the statistics ends here, and a blast screen goes.
    if (IGameApp* game = GetGameApp())
        game->CloseRunningGame(true);
    valleyMode = true;
    gCurrentBoard = this;
    mHasTransparentParts = true;
    mName = id;
    dialog = dynamic_cast<ValleysDlg*>(parent);
    GetEventsManager()->Clear();

    valleyData = MakeShared<LevelData>();
    if (!valleyData->Load(kLevelName)) {
        // The test asks whether the error already starts with the path; if not, the path is put in
        // front, so the message names the file either way.
        const std::string& why = valleyData->error;
        FatalDataError(why.rfind(kLevelPath, 0) == 0 ? why : std::string(kLevelPath) + ": " + why);
    }
    const std::string missing = valleyData->MissingForBoard(kLevelName);
    if (!missing.empty())
        FatalDataError(missing);
    movingItems.Clear();
    // The pictures must be loaded before the check below, which looks each of them up, and before
    // Init builds the board from the same data.
    gApp->mResourceManager->LoadResources(valleyData->resSection);
    const std::string noPicture = valleyData->MissingPictures(
        kLevelName, [](const std::string& id) { return LookupImage(id, false) != nullptr; });
    if (!noPicture.empty()) FatalDataError(noPicture);

    Init(kColumns, kRows, -1, valleyData);
    for (const SharedPtr<LevelItem>& item : items)
        item->inLevel = false;
    for (const SharedPtr<LevelItem>& item : fishAnimations)
        item->inLevel = false;

    // This timer is separate from the board's own signals, and OnSignal tells the two apart by the
    // generator's name. OnSignal also adds the "bush" signal again after each delivery.
    taskSignals = std::make_unique<NSignalsGenerator>();
    taskSignals->Setup("unit_tasks_list", 0, 0);
    taskSignals->listener = this;
    taskSignals->AddSignal("bush", kTaskPeriodMs);
    taskSignals->Start();

    // SetupLayout goes first: it sets the bounds that the tooltip copies below, fills the stage
    // tables and makes the worker.
    SetupLayout();
    PrepareItems();
    ProfileManager* profiles = valley::Profiles();
    ApplyUnlocks(profiles ? profiles->GetFinishedLevelCount() : 0, newLevels);

    valleyTooltip.areaWidth = mWidth;
    valleyTooltip.areaHeight = mHeight;
    valleyTooltip.font = gApp->mResourceManager->GetFontThrow("FONT_INGAME_TASK_10");
    valleyTooltip.backgroundImage = gApp->mResourceManager->GetImageThrow("IMG_II_TIPS_BG").GetImage();
    valleyTooltip.redBackgroundImage = gApp->mResourceManager->GetImageThrow("IMG_II_TIPS_RED_BG").GetImage();

    builtFrames = GetSculptureFrames();
    builtSculpture = currentSculpture;
    QueueSequence();
}

NValleyField::~NValleyField()
{
    // Another board may have become the current one in the meantime, and its pointer must stay.
    if (gCurrentBoard == this)
        gCurrentBoard = nullptr;
    // The board and its managers listen to the program-wide queue: none of them may stay there.
    if (EventsManager* events = GetEventsManager()) {
        events->RemoveListener(this);
        // A manager that was not made gives a null pointer here and is passed over.
        for (EventListener* manager :
             {static_cast<EventListener*>(interactionManager.Get()), static_cast<EventListener*>(buildingsManager.Get()),
              static_cast<EventListener*>(unitsManager.Get()), static_cast<EventListener*>(levelManager.Get()),
              static_cast<EventListener*>(resourcesManager.Get()), static_cast<EventListener*>(animalsManager.Get()),
              static_cast<EventListener*>(helpManager.Get()), static_cast<EventListener*>(bonusManager.Get()),
              static_cast<EventListener*>(tutorialsManager.Get()), static_cast<EventListener*>(brokeManager.Get()),
              static_cast<EventListener*>(fishManager.Get()), static_cast<EventListener*>(birdManager.Get())})
            if (manager)
                events->RemoveListener(manager);
    }
    // The items go before their pictures are unloaded.
    Clear();
    // These lists hold references of their own to items, so they too must be emptied before the
    // picture group is unloaded.
    tooltipItem.Reset();
    workerTasks.clear();
    newItems.clear();
    updatedItems.clear();
    replacedByNew.clear();
    replacedByUpdates.clear();
    if (valleyData) {
        // The name is copied so that unloading does not depend on what Clear leaves in the level
        // data.
        const std::string group = valleyData->resSection;
        valleyData->Clear();
        if (gApp && gApp->mResourceManager && !group.empty())
            gApp->mResourceManager->UnloadGroup(group);
    }
    if (statueEffect) {
        statueEffect->Stop();
        statueEffect.reset();
    }
    taskSignals.reset();
    movingItems.Clear();
    worker.Reset();
}

// ----- unlocks -----

SharedPtr<LevelItem> NValleyField::CreateValleyItem(const std::string& templateName, const std::string& baseName)
{
    // The names come from the achievements file: a name the templates do not hold is its fault.
    if (!valleyData->templates.Find(templateName))
        FatalDataError(std::string(ProfileManager::kAchievementsFile) + ": Template '" +
                       plat::ExcerptCp1251(templateName) + "' was not found (it replaces the valley's '" +
                       plat::ExcerptCp1251(baseName) + "')");
    SharedPtr<LevelItem> item = FindTemplate(*valleyData, this, false, templateName);
    if (!item)
        FatalDataError("NValleyField::CreateValleyItem Invalid LevelItem in XML");
    item->SetBoard(this);
    // The new item stands where the item it replaces started, since the cell is stored under the
    // base name. A base name without an entry gets one at cell 0, 0.
    auto found = startingCells.find(baseName);
    if (found == startingCells.end())
        found = startingCells.emplace(baseName, StartingCell{baseName, 0, 0}).first;
    item->SetCell(found->second.column, found->second.row);
    item->inLevel = false;
    return item;
}

// Finds what stands for a base item at present: its replacement if one is entered, otherwise the
// item itself. It reads the table that ApplyUnlocks fills. An entry with an empty name counts as
// no replacement, while a replacement that is entered but not on the board does not fall back to
// the base item.
SharedPtr<LevelItem> NValleyField::FindCurrentItem(const std::string& baseName)
{
    const auto replacement = replacements.find(baseName);
    if (replacement != replacements.end() && !replacement->second.empty())
        return FindItemByName(replacement->second);
    return FindItemByName(baseName);
}

void NValleyField::SetupLayout()
{
    SetBounds(0, kTop, kWidth, kHeight);
    mClip = false;
    FillStageTables();
    worker = MakeShared<AnimObject>();
}

// Splits the unlocks into those already standing and those still to be revealed. With 12 finished
// levels, 11 stored and collect set, n becomes 11: lists 0 to 11 are applied at once and list 12
// is kept for the reveal. If 12 is already stored, lists 0 to 12 are applied and nothing is
// revealed.
void NValleyField::ApplyUnlocks(int32_t finishedCount, bool collect)
{
    SetupSculptures();
    replacedByUpdates.clear();
    replacedByNew.clear();
    ProfileManager* profiles = valley::Profiles();
    int32_t n = finishedCount;
    if (collect) {
        // The same count as stored: a level played again brings nothing new.
        if (profiles && int32_t(profiles->mProfile.GetFinishedCount()) == n)
            collect = false;
        else
            n = n - 1;
    }
    replacements.clear();
    newUnlocks.clear();
    updateUnlocks.clear();
    static const std::vector<std::vector<AchievementPair>> kNone;
    const std::vector<std::vector<AchievementPair>>& lists = profiles ? profiles->mAchievements : kNone;
    // Later levels overwrite earlier ones, so a base item replaced several times ends up with its
    // newest form and the forms between are not created.
    for (int32_t level = 0; level <= n; ++level)
        if (level >= 0 && size_t(level) < lists.size())
            for (const AchievementPair& pair : lists[size_t(level)])
                replacements[pair.base] = pair.newer;
    if (collect && n + 1 >= 0 && size_t(n + 1) < lists.size()) {
        for (const AchievementPair& pair : lists[size_t(n + 1)]) {
            // A base replaced before is an update, any other is new. The lookup itself adds an
            // empty entry for an unknown base, which is why the loop below and FindCurrentItem
            // pass over empty names.
            if (!replacements[pair.base].empty())
                updateUnlocks[pair.base] = pair.newer;
            else
                newUnlocks[pair.base] = pair.newer;
        }
    }

    for (const auto& [base, newer] : replacements) {
        if (newer.empty())
            continue;
        SharedPtr<LevelItem> item = CreateValleyItem(newer, base);
        int32_t countdown = 0;
        // What happens to the old item depends on its type: a building is removed and hands on its
        // start latency, a bridge is completed before removal, and an "artefakt" stays and is
        // enabled.
        if (SharedPtr<LevelItem> old = FindItemByName(base)) {
            if (old->templateType == "building") {
                if (Building* building = valley::AsBuilding(old))
                    countdown = building->startLatencyMs;
                QueueItemRemoval(old.Get());
            } else if (old->templateType == "bridge") {
                old->CompleteAction();
                QueueItemRemoval(old.Get());
            } else if (old->templateType == "artefakt") {
                old->SetEnabled(true);
            }
        }
        // Only buildings are put on the board; a replacement of another type is dropped at the end
        // of this turn.
        if (item->templateType == "building") {
            QueueNewItem(item);
            if (Building* building = valley::AsBuilding(item))
                building->startLatencyMs = countdown;
        }
    }
    // Both queues must be emptied before the reveals are collected, because FindCurrentItem
    // searches the board for the replacements that were just queued.
    FlushItemRemovals();
    FlushNewItems();

    CollectReveal(newUnlocks, newItems, replacedByNew);
    CollectReveal(updateUnlocks, updatedItems, replacedByUpdates);
}

// Gathers the items for the reveal and leaves the board as it is. A building adds its new form to
// one list and its present form to the other, whereas a bridge or "artefakt" adds itself to the
// first list alone. The lists therefore do not pair up by index: a bridge followed by a building
// gives two revealed items and one replaced.
void NValleyField::CollectReveal(const std::map<std::string, ValleyUnlock>& unlocks,
                                 std::vector<SharedPtr<LevelItem>>& revealed, std::vector<SharedPtr<LevelItem>>& replaced)
{
    for (const auto& [base, newer] : unlocks) {
        if (newer.empty())
            continue;
        SharedPtr<LevelItem> current = FindCurrentItem(base);
        if (!current)
            continue;
        const std::string& type = current->templateType;
        if (type == "building") {
            int32_t countdown = 0;
            if (Building* building = valley::AsBuilding(current))
                countdown = building->startLatencyMs;
            SharedPtr<LevelItem> item = CreateValleyItem(newer, base);
            if (Building* building = valley::AsBuilding(item))
                building->startLatencyMs = countdown;
            revealed.push_back(item);
            replaced.push_back(current);
        } else if (type == "bridge" || type == "artefakt") {
            revealed.push_back(current);
        }
    }
}

// ----- the frame -----

void NValleyField::OnUpdate() { Widget::OnUpdate(); }

// Without a dialog manager no tutorial counts as open, so visibility alone decides.
bool NValleyField::IsFrozen() const
{
    if (!mVisible)
        return true;
    DialogManager* router = DialogManager::Instance();
    return router && router->mValleyTutorialOpen;
}

void NValleyField::OnUpdateFraction(float fraction)
{
    Widget::OnUpdateFraction(fraction);
    // Whole milliseconds, truncated; a fraction that is no number moves nothing.
    const float ms = fraction * 10.0f;
    // A fraction of 1 stands for 10 ms: 1.66 gives 16, 0.05 gives 0. One step is limited to 1000
    // ms, which also keeps the cast within range after a long pause.
    const int32_t dt = std::isfinite(ms) && ms > 0.0f ? int32_t(std::min(ms, 1000.0f)) : 0;
    if (IsFrozen())
        return;
    Step(dt);
}

// Events are handled first, so an item queued by OnEvent can already be given out by the task
// timer in the same step. Items removed or added by the updates take effect after the loops, when
// the queues are flushed.
void NValleyField::Step(int32_t dt)
{
    GetEventsManager()->Update();
    movingItems.Update(dt);
    if (worker)
        worker->Update(dt);
    signals->Update(dt);
    if (taskSignals)
        taskSignals->Update(dt);
    if (statueEffect)
        statueEffect->Step(float(dt));
    water->Update(dt);
    // An index and a copied pointer are used because an update may change the list: iterators
    // could become invalid, and the copy keeps the item alive during its own call.
    for (size_t i = 0; i < items.size(); ++i) {
        const SharedPtr<LevelItem> item = items[i];
        if (item)
            item->UpdatePulse(dt);
    }
    for (size_t i = 0; i < fishAnimations.size(); ++i) {
        const SharedPtr<LevelItem> item = fishAnimations[i];
        if (item)
            item->Update(dt);
    }
    pendingMs += dt;
    ++valleyUpdates;
    buildingsManager->Update(pendingMs);
    unitsManager->Update(pendingMs);
    fishManager->Update(pendingMs);
    birdManager->Update(pendingMs);
    for (size_t i = 0; i < items.size(); ++i) {
        const SharedPtr<LevelItem> item = items[i];
        if (item)
            item->Update(pendingMs);
    }
    FlushItemRemovals();
    FlushNewItems();
    // The managers and items have now received the gathered time; without the reset they would get
    // it again in the next step.
    pendingMs = 0;
    valleyTooltip.Update(dt);
    Invalidate();
}

void NValleyField::OnDraw(Graphics* g)
{
    // The managers are used without further checks below, so nothing is drawn while the board has
    // none.
    if (!mVisible || !buildingsManager)
        return;
    water->Draw(g);
    itemsContainer.DrawSimple(*g, true);
    // The top layers of buildings go between the two passes over the container, so they cover the
    // first pass and are covered by the second.
    for (const SharedPtr<LevelItem>& item : items)
        if (item && item->templateType == "building")
            if (Building* building = valley::AsBuilding(item))
                building->DrawTopLayer(*g);
    itemsContainer.DrawSimple(*g, false);
    for (const SharedPtr<LevelItem>& item : fishAnimations)
        item->Draw(*g);
    if (worker)
        worker->Draw(g);
    if (statueEffect && statueEffect->loaded && statueEffect->active)
        statueEffect->DrawEmitters(g);
    birdManager->Draw(*g);
    movingItems.Draw(g);
    valleyTooltip.Draw(g);
}

// ----- worker tasks -----

void NValleyField::OnEvent(Event* event)
{
    if (event->type != EventCode::ResourceGenerated && event->type != EventCode::ResourceTaken)
        return;
    // The sender is a bare address. With several base classes the address of the LevelItem part
    // can differ from that of the whole object, which dynamic_cast to void* gives, so both are
    // compared. A sender that is not on the board is ignored, and one that sends twice is queued
    // twice.
    for (const SharedPtr<LevelItem>& item : items)
        if (item && (static_cast<void*>(item.Get()) == event->sender || dynamic_cast<void*>(item.Get()) == event->sender)) {
            workerTasks.push_back(item);
            return;
        }
}

void NValleyField::OnSignal(std::string generatorName, std::string signalName)
{
    if (generatorName == "default") {
        OnSequenceSignal(signalName);
        return;
    }
    if (!workerTasks.empty()) {
        // The oldest task goes first, one per signal, so three waiting items take three periods.
        // The pointer is copied before the entry is erased, so the item is still held when it is
        // ordered.
        const SharedPtr<LevelItem> task = workerTasks.front();
        workerTasks.erase(workerTasks.begin());
        unitsManager->OrderItem(task);
    }
    // The signal is added again even when no task was waiting, or later tasks would never be given
    // out.
    taskSignals->AddSignal("bush", kTaskPeriodMs);
}

} // namespace Kit
