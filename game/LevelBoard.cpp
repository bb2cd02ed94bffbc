// The board's construction, level set-up, clearing and destruction.
#include "game/LevelBoard.h"

#include "game/IGameApp.h"
#include "game/NPlayer.h"
#include "game/TemplateMap.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Excerpt.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <string>
#include <utility>

// Not owned. Game::StartLevel points it at its board, and that board's destructor sets it back to
// null.
Kit::LevelBoard* gCurrentBoard = nullptr;

namespace Kit {

namespace detail {
namespace {

// Has to equal Game::kPanelHeight, or the click overlay made in the constructor would not match
// the board's area below the panel.
constexpr int32_t kPanelHeight = 54;
// The constructor makes this many fireworks and Init indexes the list up to it, so both must use
// the same count.
constexpr int32_t kFireworkCount = 10;

// A uniform shuffle drawn from the application's seeded generator.
template <class T> void Shuffle(std::vector<T>& list)
{
    // Settles the last open slot first, swapping it with one drawn from the slots up to and
    // including itself. Five names take four draws; a list of none or one is left alone.
    for (size_t i = list.size(); i > 1; --i) {
        const size_t j = size_t(RandomInt(0, int32_t(i - 1)));
        std::swap(list[i - 1], list[j]);
    }
}

} // namespace
} // namespace detail

// Makes the parts that live as long as the board; Init only resets them for each level and creates
// the level's managers anew. The application must exist already, since its size is read here
// without a check.
LevelBoard::LevelBoard()
{
    water = std::make_unique<WaterBG>();
    earthQuake = std::make_unique<EarthQuake>();
    weather = std::make_unique<Weather>();
    clickWidget = std::make_unique<ClickWidget>();
    clickWidget->SetBounds(0, 0, gApp->mWidth, gApp->mHeight - detail::kPanelHeight);
    winEffect = std::make_unique<WinEffect>();
    arrowSign = std::make_unique<SignEffect>(0.0f);
    arrowSign->mBlinking = true;
    arrowSign->SetImage(LookupImage("IMAGE_II_SIGN_ARROW", true));
    attentionSign = std::make_unique<SignEffect>(0.0f);
    attentionSign->SetImage(LookupImage("IMAGE_II_SIGN_ATTENTION", true));
    pathSolver = std::make_unique<micropather::PathSolver>(this, 1, 6);
    darkness = 0.0f;
    eveningTween = std::make_unique<tween::TweenerParam>(10000.0f, tween::SINE, tween::EASE_OUT, 0.0f);
    // The tween keeps the address of the darkness field, as the finish tween does below, so both
    // write to the same value. Neither is handed to the tweener here.
    eveningTween->AddProperty(&darkness, 1.0f);
    darkness = 0.0f;
    finishTween = std::make_unique<tween::TweenerParam>(3000.0f, tween::SINE, tween::EASE_OUT, 0.0f);
    finishTween->AddProperty(&darkness, 1.0f);
    tweener.AddListener(this);
    for (int32_t i = 0; i < detail::kFireworkCount; ++i)
        fireworks.push_back(new NPyroEffect());
    signals = std::make_unique<NSignalsGenerator>();
    signals->Setup("default", 0, 0);
    signals->listener = this;
    lastUpdateTick = plat::TickCount();
    lastInvalidateTick = lastUpdateTick;
}

// Clear runs first, while the fireworks, signals and overlay it touches still exist; only then are
// they destroyed.
LevelBoard::~LevelBoard()
{
    // Another board may have become the current one meanwhile, and its pointer must stay.
    if (gCurrentBoard == this) gCurrentBoard = nullptr;
    Clear();
    for (NPyroEffect* firework : fireworks)
        delete firework;
    fireworks.clear();
    signals.reset();
    pathSolver.reset();
    if (HasChild(clickWidget.get())) RemoveChild(clickWidget.get());
    clickWidget.reset();
    winEffect.reset();
    arrowSign.reset();
    attentionSign.reset();
    eveningTween.reset();
    finishTween.reset();
    water.reset();
    earthQuake.reset();
    weather.reset();
}

// Init casts the result to WeatherKind, so the numbers must match that enum. Episodes not listed
// give 0.
int32_t LevelBoard::WeatherKindByEpisode(const std::string& episodeName)
{
    if (episodeName == "EP01" || episodeName == "EP03") return 1;
    if (episodeName == "EP02") return 2;
    if (episodeName == "EP04") return 3;
    return 0;
}

std::string LevelBoard::BackgroundSoundByEpisode(const std::string& episodeName)
{
    if (episodeName == "EP02") return "SND_FON_SNOW";
    if (episodeName == "EP04") return "SND_FON_DESERT";
    if (episodeName == "EP03") return "SND_FON_MOUNTAINS";
    // "EP01" and unlisted episodes share this general sound.
    return "SND_FON";
}

// Sets the board up for one level and can be called again for the next. The order matters: old
// contents go first, then grid, pictures, ground and items, then road and managers, and last the
// accessibility pass over the finished board. The data must not be empty, as it is dereferenced at
// once.
void LevelBoard::Init(int32_t columnCount, int32_t rowCount, int32_t level, SharedPtr<LevelData> data)
{
    // Drops the last level's items and record pointer before anything new is created.
    Clear();
    if (effectsLayer) {
        // Comets in flight are dropped without arriving: no event is sent.
        effectsLayer->comets.Clear();
        effectsLayer->bursts.Clear();
    }
    ribbon.ClearImage();
    ribbon.visible = false;
    if (IGameApp* app = GetGameApp(); app && app->HasCustomCursors()) app->SetBusyCursor(false);
    LevelData& record = *data;
    episode = record.episodeSection;

    levelIndex = level;
    // Negative counts become 0, so the grid size below cannot be negative. With 44 rows and 64
    // columns it is 2816 cells.
    rows = rowCount > 0 ? rowCount : 0;
    columns = columnCount > 0 ? columnCount : 0;
    inputLocked = winPending = passResources = passAnyGround = eveningStarted = showHoveredRoadSection = false;

    tooltip.areaWidth = mWidth;
    tooltip.areaHeight = mHeight;
    tooltip.font = LookupFont("FONT_INGAME_TASK_10");
    tooltip.backgroundImage = LookupImage("IMG_II_TIPS_BG", true);
    tooltip.redBackgroundImage = LookupImage("IMG_II_TIPS_RED_BG", true);

    CreateGrid(rows * columns);
    waveChecker.Init(rows, columns, this);
    clickWidget->clickEffect.Stop();
    winEffect->Stop();
    GetEventsManager()->AddListener(this);

    // Points into the caller's record without owning it. Clear has to null it before the record
    // goes away, as Game::FinishLevel does by clearing the board first.
    levelData = &record;
    showTiles = GetSettingBool("show_tiles");
    showBounds = GetSettingBool("show_bounds");

    defaultFont = LookupFont("FONT_DEFAULT");
    selectionSmall = LookupImage("IMAGE_II_SEL_SMALL", true);
    selectionMiddle = LookupImage("IMAGE_II_SEL_MIDDLE", true);
    selectionBig = LookupImage("IMAGE_II_SEL_BIG", true);

    backgroundImage = LookupImage(record.bgImageId, true);
    backgroundAlphaImage = LookupImage(record.bgAlphaImageId, false);
    water->Init(backgroundImage, backgroundAlphaImage, false);
    water->causticsOn = false;

    weather->Init(WeatherKind(WeatherKindByEpisode(episode)), GetSettingInt("weather_latency_ms"),
                  GetSettingInt("weather_duration_ms"), GetSettingInt("weather_pause_min_ms"),
                  GetSettingInt("weather_pause_max_ms"));

    // The valley board has no animals manager, also after a level that had one.
    animalsManager = SharedPtr<AnimalsManager>();
    if (!valleyMode) {
        // Stops a shake left from the previous level, so that it neither goes on nor sends its end
        // event in this one.
        earthQuake->Reset();
        animalsManager = MakeShared<AnimalsManager>();
        animalsManager->Init(this);
        InitAnimals(record, animalsManager);
    }

    // Ground comes before items, because an item's cell kind depends on what it stands on: 3 on
    // free ground, 4 on blocked ground.
    ReadPassabilities(record);
    CreateItems(data);

    showTiles = GetSettingBool("show_tiles");
    showBounds = GetSettingBool("show_bounds");
    drawItems = true;
    showReachable = false;
    pretext = GetSettingString("pretext");

    InitRoad(record, road);
    if (!valleyMode) BuildTileView();

    // From here on each manager is a new object, so no state of the last level's managers carries
    // over. Pointers to the old ones must not be kept across Init.
    interactionManager = MakeShared<InteractionManager>();
    interactionManager->Init(this);
    bonusManager = MakeShared<BonusManager>();
    bonusManager->Init(this);
    buildingsManager = MakeShared<BuildingsManager>();
    buildingsManager->Init(this);
    unitsManager = MakeShared<UnitsManager>();
    unitsManager->Init(this);
    // Game::StartLevel writes the level's clock lengths into this new manager after Init returns.
    levelManager = MakeShared<LevelManager>();
    levelManager->Init(this);
    levelManager->SetTasks(record.tasks);
    resourcesManager = MakeShared<ResourcesManager>();
    resourcesManager->Init(this);
    helpManager = MakeShared<HelpManager>();
    helpManager->Init(this);
    helpManager->SetHelpList(record.helpTags);
    tutorialsManager = MakeShared<TutorialsManager>();
    tutorialsManager->Start(this, data);
    brokeManager = MakeShared<BrokeManager>();
    brokeManager->LoadSchedule(this, levelIndex);
    fishManager = MakeShared<FishManager>();
    fishManager->Init(this);
    birdManager = MakeShared<BirdManager>();
    birdManager->Init(this);

    pendingMs = 0;
    // Runs once items, road and managers are all in place, so it sees the complete board.
    RecomputeAccessibility();

    running = false;
    finished = false;
    // Tweens go before darkness is zeroed; one left running could darken the new level.
    tweener.RemoveAllTweens();
    darkness = 0.0f;
    // Stamped again after the loading above, so the ticks mark its end and not the start of the
    // set-up.
    lastUpdateTick = plat::TickCount();
    lastInvalidateTick = lastUpdateTick;

    // 0.1 read as a float lies just above the double 0.1 and is kept.
    workerSpeed = GetSettingFloat("worker_speed");
    // The negated test also catches a NaN, which a plain "<= 0.1" would let through. Speeds of 0
    // or 0.05 become 32, while 20 stays.
    if (!(double(workerSpeed) > 0.1)) workerSpeed = 32.0f;

    if (!valleyMode) {
        std::vector<std::string> names = {"SaluteVictoryBlue", "SaluteVictoryGreen", "SaluteVictoryRed",
                                          "SaluteVictoryVIolette", "SaluteVictoryYello"};
        detail::Shuffle(names);
        signals->Clear();
        for (int32_t i = 0; i < detail::kFireworkCount; ++i) {
            // The base points are the middles of ten strips of 102.4 pixels: 51.2 for the first,
            // 972.8 for the last. The random part can move a firework into a neighbouring strip or
            // past the edge.
            const double fx = 51.2 + 102.4 * i + RandomInt(-120, 120);
            const double fy = 350 + RandomInt(-300, 300);
            // Ten fireworks share five shuffled names, so the modulo uses each name twice.
            fireworks[size_t(i)]->Init(names[size_t(i) % names.size()], float(fx), float(fy));
            // The signal's name is the firework's index as text, and its time lies between 100 and
            // 300.
            signals->AddSignal(std::to_string(i), 200 + RandomInt(-100, 100));
        }
        // Shuffled after placing, so list order no longer runs from left to right. Only pointers
        // move; the board still owns the same ten objects.
        detail::Shuffle(fireworks);
        NPlayer* player = NPlayer::Instance();
        // Tracks go round from 1 to 4: after 4 comes 1, and a starting value of 0 also leads to 1.
        player->mTrackNumber = player->mTrackNumber >= 4 ? 1 : player->mTrackNumber + 1;
        player->mNextTrack = true;
        player->SwitchMusic(player->mTrackNumber);
        player->SetBackgroundSound(BackgroundSoundByEpisode(episode));
    }

    tileImage = LookupImage("IMG_SH_TILE16", true);
    tileRedImage = LookupImage("IMG_SH_TILE16RED", true);
}

// Empties the board but keeps the grid and the long-lived parts. Init, Game::FinishLevel and the
// destructor all call it, so it must work on a board that has had no level yet; hence the null
// checks on the level manager, which only Init creates.
void LevelBoard::Clear()
{
    for (const auto& cell : cells) {
        // Cells are kept and turned back to free ground, so none holds an item alive after the
        // lists below are emptied.
        cell->item.Reset();
        cell->kind = CellFree;
    }
    if (signals) signals->Clear();
    for (NPyroEffect* firework : fireworks)
        firework->Stop();
    itemEffects.Clear();
    if (levelManager) levelManager->tasks.clear();
    crossEffects.Stop();
    crossEffects.Clear();
    newItemQueue.clear();
    removalQueue.clear();
    remains.clear();
    fishAnimations.clear();
    items.clear();
    path.clear();
    waveChecker.Clear();
    levelData = nullptr;
    itemsContainer.Clear();
    pathTarget.Reset();
    hoveredItem.Reset();
    tooltip.ClearImage();
    if (winEffect) winEffect->Stop();
    // A level left before its start click leaves the overlay behind; the next level adds it again.
    if (clickWidget && HasChild(clickWidget.get())) RemoveChild(clickWidget.get());
    running = false;
    finished = false;
    castle.Reset();
}

// A road needs at least two points. With fewer it is built empty and no texture is looked up, so
// such a level may leave the texture names out.
void LevelBoard::InitRoad(LevelData& data, Road& levelRoad)
{
    if (data.roadPoints.size() < 2) {
        levelRoad.Build(data.roadTag, {}, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    ResourceManager& resources = *gApp->mResourceManager;
    // Only the height texture is optional and may be null; the other three are required for a real
    // road.
    Image* height = data.roadTextureHeight.empty() ? nullptr : resources.GetImageThrow(data.roadTextureHeight).GetImage();
    Image* delimiter = resources.GetImageThrow(data.roadTextureDelim).GetImage();
    Image* normal = resources.GetImageThrow(data.roadTextureNormal).GetImage();
    Image* empty = resources.GetImageThrow(data.roadTextureEmpty).GetImage();
    levelRoad.Build(data.roadTag, data.roadPoints, empty, normal, delimiter, height);
}

// An empty animal name is allowed and passed on to Setup; only a name without a template is fatal.
void LevelBoard::InitAnimals(LevelData& data, const SharedPtr<AnimalsManager>& manager)
{
    // A level that names an animal kind must have its template, or no animal could ever be made.
    if (!data.animalName.empty() && !data.templates.Contains(data.animalName))
        FatalDataError("Template '" + plat::ExcerptCp1251(data.animalName) + "' was not found");
    manager->Setup(data.animalName, data.animalTooltip, data.animalGenMinMs, data.animalGenMaxMs,
                   data.animalShotsCount, data.animalLatencyMs, data.animalCells, data.templates);
}

SharedPtr<ItemTemplate> LevelBoard::GetTemplate(const std::string& templateName) const
{
    // Reads the shared levelDataHold, not the raw levelData pointer; without it the result is an
    // empty pointer, which callers must check.
    if (!levelDataHold) return SharedPtr<ItemTemplate>();
    return TemplateMap::Get(*levelDataHold, templateName);
}

} // namespace Kit
