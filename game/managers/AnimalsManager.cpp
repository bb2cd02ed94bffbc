/*
 * Runs the spawning of a level's wild animal. Init has to come before Setup, because it clears the
 * spawn cells and templates that Setup fills in. After the StartClock event the timer runs, and
 * OnGenerate puts an animal on one of the reachable cells. When the animal leaves, OnEvent takes
 * it off the board and restarts the timer, until one of the events that end a level stops it.
 */
#include "game/managers/AnimalsManager.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/items/Animal.h"

#include "duzeze/appframework/core/Random.h"
#include "platform/sys/Excerpt.h"
#include "tavro/EventCode.h"
#include "tavro/FatalDataError.h"

namespace Kit {

namespace {
// The level is left without an end of its own; the code has no name.
constexpr int32_t kLevelAbandoned = 68;
} // namespace

AnimalsManager::AnimalsManager() { spawnTimer.listener = this; }

AnimalsManager::~AnimalsManager() = default;

void AnimalsManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    spawnCells.clear();
    templates.Clear();
    GetEventsManager()->AddListener(this);
}

void AnimalsManager::Setup(const std::string& animal, const std::string& tooltip, int32_t genMin, int32_t genMax,
                           int32_t shots, int32_t latency, const std::vector<Cell>& cells,
                           const TemplateMap& levelTemplates)
{
    animalName = animal;
    tooltipId = tooltip;
    genMinMs = genMin;
    genMaxMs = genMax;
    shotsCount = shots;
    latencyMs = latency;
    spawnCells = cells;
    templates = levelTemplates;
    spawnTimer.Setup(latency, latency, genMin, genMax);
    spawnTimer.listener = this;
}

void AnimalsManager::Update(int32_t elapsedMs) { spawnTimer.Update(elapsedMs); }

void AnimalsManager::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::StartClock:
        spawnTimer.Start();
        break;
    case EventCode::AnimalLeft:
        // Without a current animal the event is ignored, so it cannot restart a timer that is
        // already counting.
        if (!currentAnimal) break;
        if (board) board->RemoveItem(SharedPtr<LevelItem>(currentAnimal));
        spawnTimer.Restart();
        currentAnimal.Reset();
        break;
    // The end of a level stops only the timer; an animal already on the board stays there.
    case EventCode::AllTasksDone:
    case EventCode::LevelWon:
    case EventCode::LevelTimeOver:
    case kLevelAbandoned:
        spawnTimer.Stop();
        break;
    default:
        break;
    }
}

void AnimalsManager::OnGenerate()
{
    // PickSpawnCell indexes its list without testing for an empty one, so this check must come
    // first; the timer then tries again later.
    if (!HasFreeSpawnCell()) {
        spawnTimer.Restart();
        return;
    }
    const Cell cell = PickSpawnCell();
    currentAnimal = CreateAnimal();
    // Cells are stored as (row, column) but SetCell gets the column first: cell (3, 7) becomes
    // SetCell(7, 3). FaceTowards below takes the row first.
    currentAnimal->SetCell(cell.second, cell.first);
    if (const SharedPtr<LevelItem> castle = board->GetCastle())
        currentAnimal->FaceTowards(castle->cellRow, castle->cellColumn);
    board->PlaceItem(SharedPtr<LevelItem>(currentAnimal));
    currentAnimal->PlayAppear();
    const std::string& subtype = currentAnimal->templateSubtype;
    if (subtype == "wolf")
        NPlayer::Instance()->PlaySound("SND_WOLF");
    else if (subtype == "bear_white" || subtype == "bear")
        NPlayer::Instance()->PlaySound("SND_BEAR");
    else if (subtype == "lion")
        NPlayer::Instance()->PlaySound("SND_LION");
    // Sent last, so a listener finds the animal already placed and set as current.
    GetEventsManager()->Send(EventCode::AnimalSpawned, this, 0, 0);
}

std::vector<AnimalsManager::Cell> AnimalsManager::CollectFreeSpawnCells() const
{
    std::vector<Cell> free;
    if (!board) return free;
    // Reachability is asked anew on each call, since cells can open up while the level runs.
    for (const Cell& cell : spawnCells)
        if (board->waveChecker.IsReached(cell.first, cell.second)) free.push_back(cell);
    return free;
}

AnimalsManager::Cell AnimalsManager::PickSpawnCell() const
{
    const std::vector<Cell> free = CollectFreeSpawnCells();
    return free[size_t(RandomInt(0, int32_t(free.size()) - 1))];
}

SharedPtr<Animal> AnimalsManager::CreateAnimal()
{
    const SharedPtr<ItemTemplate> kind = templates.Find(animalName);
    // A name the level's templates lack is an error in the level data, and is reported before the
    // template is used.
    if (!kind) FatalDataError("Template '" + plat::ExcerptCp1251(animalName) + "' was not found");
    auto animal = MakeShared<Animal>();
    animal->SetBoard(board);
    animal->Init(templates, kind);
    return animal;
}

} // namespace Kit
