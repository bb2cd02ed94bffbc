// The statistics popup: the count-up schedule with its explosions, the values and the time format,
// the skip by a press, the keys, the stamp of an expert result, the blast mode and where Continue
// leads.
#include "MapTestSupport.h"

#include "dialogs/ComicsDlg.h"
#include "dialogs/StatisticsDlg.h"
#include "dialogs/ValleysDlg.h"
#include "effects/NPyroEffect.h"
#include "game/LevelBoard.h"
#include "game/managers/LevelManager.h"
#include "platform/sys/Excerpt.h"

#include "tavro/NImage.h"
#include "tavro/NText.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <cwctype>
#include <fstream>
#include <iterator>

namespace {

// Drives the statistics popup by hand: the fixture stores one finished result, Open shows the
// popup through the router, and the tests call OnUpdate themselves and read the texts of the five
// value fields. The popup depends on shared state, namely the current result and records in
// profiles, the router's current screen and the global current board, so a test sets these up
// before Open. Tests that open the popup more than once close it through Continue, its button or a
// key before opening the next. What a closed popup led to is read from the router's next dialog
// and kind.
class StatisticsDlg : public maptest::MapFront
{
protected:
    StatisticsDlg()
    {
        app.mResourceManager->LoadResources("INGAME_INTERFACE");
        // Continue may lead to the comics, whose screen is made from its own pictures.
        app.mResourceManager->LoadResources("COMICS");
        // The source of the first four texts in Finals. The time is cut to whole seconds: 61999 ms
        // is 61 s, shown as 01:01.
        Kit::LevelRecord result;
        result.SetState(1);
        result.SetResources(123);
        result.SetFirstCounter(4);
        result.SetLevelTime(61999);
        result.SetScore(300);
        profiles.mCurrentResult = result;
    }
    // The board pointer is a global, so one left set here would reach into the next test.
    ~StatisticsDlg() override { gCurrentBoard = nullptr; }

    // Takes the topmost dialog of the stack; the cast gives null if that is some other dialog,
    // which is why callers assert on the result.
    Kit::StatisticsDlg* Open(int level)
    {
        router->ShowStatistics(level);
        return dynamic_cast<Kit::StatisticsDlg*>(router->GetStackDialog(router->GetStackSize() - 1));
    }
    // What the trace files hold (the router writes its stand-in requests there).
    static std::string TraceText()
    {
        std::string text;
        for (const char* name : {"trace1.txt", "trace2.txt"}) {
            std::ifstream file(name);
            text += std::string(std::istreambuf_iterator<char>(file), {});
        }
        return text;
    }
    // Index k runs from 0 to 4 in the order of Finals: resources, first counter, time, score,
    // total score. Nothing checks the range.
    static std::wstring Value(Kit::StatisticsDlg& dialog, int k) { return dialog.mValues[size_t(k)]->mText; }
    // The first four texts are fixed by the record made in the constructor, while the total is
    // asked from profiles at the moment of the call.
    std::vector<std::wstring> Finals()
    {
        return {L"123", L"4", L"01:01", L"300", std::to_wstring(profiles.GetTotalScore())};
    }
    // A board whose level has the fraction of its time left.
    struct Board
    {
        Kit::LevelBoard board;
        // The share of time left is remaining over total, so (1000, 301) stands for 0.301.
        Board(int32_t total, int32_t remaining)
        {
            board.levelManager = Kit::SharedPtr<Kit::LevelManager>(new Kit::LevelManager());
            board.levelManager->totalMs = total;
            board.levelManager->remainingMs = remaining;
            // The global points into this very object, so a Board must stay in scope and in place
            // for as long as the popup may look at it.
            gCurrentBoard = &board;
        }
        // Clears the global whatever it points to, so two Boards must not overlap: the end of the
        // first would unset the second.
        ~Board() { gCurrentBoard = nullptr; }
    };
};

// The cup in its wreath shows left of the rows.
TEST_F(StatisticsDlg, TheCupShowsLeftOfTheRows)
{
    Kit::StatisticsDlg* dialog = Open(3);
    ASSERT_NE(dialog, nullptr);
    FinishFades();
    const auto& image = Control<Kit::NImage>(*dialog, "idTrophy");
    Kit::Image* cup = LookupImage("IMAGE_STATS_TROPHY", false);
    ASSERT_NE(cup, nullptr);
    EXPECT_EQ(image.mImage, cup);
    for (const char* row : {"idResLabel", "idTotalLabel"})
        EXPECT_LE(image.mX + image.mWidth, Control<Kit::NText>(*dialog, row).mX) << row;
    // The control's position counts from the dialog's corner, so both are added to get the place
    // on the screen.
    const auto [shown, opaque] = PictureShown(DrawTree(), cup, dialog->mX + image.mX, dialog->mY + image.mY);
    // More than a quarter of the picture has to be opaque; otherwise an empty cup would pass the
    // next check as 0 equals 0.
    EXPECT_GT(opaque, cup->GetWidth() * cup->GetHeight() / 4);
    EXPECT_EQ(shown, opaque);
}

// Steps the popup one update at a time and notes the updates at which something happens. Explosion
// k is due at 2 + 25k and its value 15 updates later, at 17 + 25k, for k from 0 to 4.
TEST_F(StatisticsDlg, TheCountRunsOnItsScheduleWithAnExplosionBesideEachValue)
{
    Kit::StatisticsDlg* dialog = Open(3);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Count("SND_STATISTICS"), 1);
    EXPECT_EQ(router->GetStackKind(router->GetStackSize() - 1), Kit::DialogKind::Popup);
    EXPECT_EQ(game.Take().front(), "SetGamePaused true");
    EXPECT_EQ(dialog->GetControls().back().Get(), static_cast<Kit::NControl*>(dialog->mField));
    EXPECT_FALSE(dialog->mField->mMouseVisible);

    std::vector<int> explosionsAt, valuesAt;
    std::vector<std::wstring> shown(5);
    // The last value is due at 117. Running on to 130 also covers update 127, where a sixth
    // explosion would fall if the rhythm went on.
    for (int update = 1; update <= 130; ++update) {
        const size_t before = dialog->mField->explosions.Count();
        dialog->OnUpdate();
        // An update is noted once however many explosions it adds; the check for exactly five held
        // items further down rules out doubles.
        if (dialog->mField->explosions.Count() != before)
            explosionsAt.push_back(update);
        // A row is noted whenever its text becomes a new, non-empty one. Five entries in the end
        // therefore mean that each row was filled once and not rewritten.
        for (int k = 0; k < 5; ++k)
            if (Value(*dialog, k) != shown[size_t(k)] && !Value(*dialog, k).empty()) {
                shown[size_t(k)] = Value(*dialog, k);
                valuesAt.push_back(update);
            }
    }
    EXPECT_EQ(explosionsAt, (std::vector<int>{2, 27, 52, 77, 102}));
    EXPECT_EQ(valuesAt, (std::vector<int>{17, 42, 67, 92, 117}));
    EXPECT_EQ(shown, Finals());
    const float places[5][2] = {{700, 228}, {700, 265}, {690, 302}, {690, 396}, {690, 434}};
    // Held in the order they came: placed ones first, then those waiting for the array's update.
    std::vector<Kit::IMoveItem*> held;
    // Slots of the array can be null, so only the filled ones are collected.
    for (Kit::IMoveItem* item : dialog->mField->explosions.items)
        if (item) held.push_back(item);
    held.insert(held.end(), dialog->mField->explosions.pending.begin(), dialog->mField->explosions.pending.end());
    ASSERT_EQ(held.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        auto* explosion = dynamic_cast<Kit::NPyroEffect*>(held[i]);
        ASSERT_NE(explosion, nullptr);
        EXPECT_EQ(explosion->fileName, "./res/fx/ExplosionStat.pyro");
        EXPECT_FLOAT_EQ(explosion->x, places[i][0]);
        EXPECT_FLOAT_EQ(explosion->y, places[i][1]);
        EXPECT_TRUE(explosion->loaded);
    }
}

// Shows that the values are not copied when the popup opens, by changing the result between two
// signals.
TEST_F(StatisticsDlg, EachValueIsReadWhenItsSignalFires)
{
    Kit::StatisticsDlg* dialog = Open(3);
    // Twenty updates pass the first value's signal at 17 but not the second's at 42, so the
    // counter changed below is still unread.
    for (int update = 0; update < 20; ++update)
        dialog->OnUpdate();
    EXPECT_EQ(Value(*dialog, 0), L"123");
    Kit::LevelRecord changed = profiles.mCurrentResult;
    changed.SetFirstCounter(9);
    profiles.mCurrentResult = changed;
    // This brings the total to 50 updates, past the second signal at 42.
    for (int update = 0; update < 30; ++update)
        dialog->OnUpdate();
    EXPECT_EQ(Value(*dialog, 1), L"9");
}

TEST_F(StatisticsDlg, TheLevelTimeInMinutesAndSeconds)
{
    // Part seconds are dropped, and minutes neither roll over into hours nor stop at two digits.
    // The last case is the largest 32-bit value: 4294967 whole seconds are 71582 minutes and 47
    // seconds, which a signed type of that width could not hold.
    const std::pair<uint32_t, const wchar_t*> cases[] = {
        {0, L"00:00"}, {999, L"00:00"}, {61999, L"01:01"}, {6000000, L"100:00"}, {4294967295u, L"71582:47"}};
    for (const auto& [ms, text] : cases)
        EXPECT_EQ(Kit::StatisticsDlg::FormatTime(ms), text) << ms;
}

// The press comes before any update, so all five values must appear from the press alone.
TEST_F(StatisticsDlg, APressSkipsTheCountWithoutExplosions)
{
    Kit::StatisticsDlg* dialog = Open(3);
    EXPECT_TRUE(dialog->mMouseVisible) << "\"movable\" in the shipped description";
    dialog->OnMouseDown(500, 300, 1);
    std::vector<std::wstring> shown;
    for (int k = 0; k < 5; ++k)
        shown.push_back(Value(*dialog, k));
    EXPECT_EQ(shown, Finals());
    // 150 updates go beyond the whole schedule, whose last step is at 117, so an explosion still
    // waiting would have shown up.
    for (int update = 0; update < 150; ++update)
        dialog->OnUpdate();
    EXPECT_TRUE(dialog->mField->explosions.items.empty());
    dialog->OnMouseDown(500, 300, 1);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Value(*dialog, k), shown[size_t(k)]) << "a press after the count changes nothing";
    // Neither press counts as Continue: no next screen has been asked for.
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::None);
}

TEST_F(StatisticsDlg, EnterOrEscapeContinuesAtOnce)
{
    for (const char* key : {"enter", "escape"}) {
        Kit::StatisticsDlg* dialog = Open(3);
        // Reset in each round, or the second key would pass on the Map left by the first.
        router->mNextKind = Kit::DialogKind::None;
        // After a single update the count is still running, so the key has to leave without
        // waiting for it.
        dialog->OnUpdate();
        dialog->OnControlSignal(nullptr, "keycode", key);
        EXPECT_EQ(router->mNextKind, Kit::DialogKind::Map) << key;
        EXPECT_EQ(app.GetDialog("StatisticsMenu"), nullptr) << "closed";
        app.FlushDeletedWidgets();
    }
}

TEST_F(StatisticsDlg, TheStampNeedsMoreThanThreeTenthsOfTheTimeLeft)
{
    {
        // 300 of 1000 is exactly the limit, which is not enough; the 301 below is. The inner scope
        // ends this board before the next one is made, since its destructor clears the global.
        Board board(1000, 300);
        Kit::StatisticsDlg* dialog = Open(3);
        EXPECT_EQ(dialog->mStamp, nullptr) << "exactly 0.3";
        dialog->Continue();
    }
    Board board(1000, 301);
    Kit::StatisticsDlg* dialog = Open(3);
    ASSERT_NE(dialog->mStamp, nullptr);
    EXPECT_TRUE(dialog->mStamp->mRunning);
    int stamps = 0;
    // Stops at the first stamp sound and allows it up to 100 updates; the exact update is left
    // open.
    for (int update = 0; update < 100 && stamps == 0; ++update) {
        dialog->OnUpdate();
        stamps = Count("SND_STAMP");
    }
    EXPECT_EQ(stamps, 1);
    // The sound follows the name of the finished effect: this call adds a second one, the call
    // with another name adds none, so the count ends at 2 and not 3.
    dialog->OnEffectComplete("stamp_effect", "", "");
    dialog->OnEffectComplete("other", "", "");
    EXPECT_EQ(Count("SND_STAMP"), 2);
}

// The labels say what their values are: the time row shows the time played, which is no bonus;
// the hint to finish faster shows only where no expert stamp has been earned.
TEST_F(StatisticsDlg, TheTimeRowAndTheHintReadTrue)
{
    for (const bool expert : {false, true}) {
        SCOPED_TRACE(expert ? "expert" : "plain");
        // 900 of 1000 left is above the stamp's limit of 0.3, 100 of 1000 is below it.
        Board board(1000, expert ? 900 : 100);
        Kit::StatisticsDlg* dialog = Open(3);
        ASSERT_EQ(dialog->mStamp != nullptr, expert);
        // The label is put in lower case first, so that a capitalised "Bonus" is found too.
        std::wstring label = Control<Kit::NText>(*dialog, "idTimeBonusLabel").mText;
        for (wchar_t& c : label)
            c = wchar_t(std::towlower(wint_t(c)));
        // A missing label would also contain no "bonus", so it must first be shown to have text.
        EXPECT_FALSE(label.empty());
        EXPECT_EQ(label.find(L"bonus"), std::wstring::npos) << ToNarrow(label);
        const std::wstring hint = Control<Kit::NText>(*dialog, "idHelpText").mText;
        if (expert)
            EXPECT_EQ(hint, L"");
        else
            EXPECT_EQ(hint, LookupString("STAT_HELP"));
        EXPECT_EQ(hint.find(L"bonus"), std::wstring::npos) << ToNarrow(hint);
        dialog->Continue();
        app.FlushDeletedWidgets();
    }
}

TEST_F(StatisticsDlg, ABlastGameRelabelsTheRowsAndGetsNoStamp)
{
    struct BlastScreen : Kit::NDialog
    {
        explicit BlastScreen(Kit::AppBase* a) : NDialog(a, "BlastMenu", nullptr) { mName = "BlastMenu"; }
    } blast(&app);
    // Blast mode comes from the screen that is current while the popup opens, so this has to be
    // set before Open.
    router->mCurrentScreen = &blast;
    // With 0.9 of the time left a board level would earn the stamp, so its absence below is due to
    // the blast mode.
    Board board(1000, 900);
    Kit::StatisticsDlg* dialog = Open(10);
    // The screen is a local object, so the router must let go of it before the test ends.
    router->mCurrentScreen = nullptr;
    EXPECT_TRUE(dialog->mBlast);
    EXPECT_EQ(dialog->mStamp, nullptr);
    EXPECT_EQ(Control<Kit::NText>(*dialog, "idResLabel").mText, LookupString("GEMS_COUNT"));
    EXPECT_EQ(Control<Kit::NText>(*dialog, "idTasksLabel").mText, LookupString("BOMBS_COUNT"));
    EXPECT_EQ(Control<Kit::NText>(*dialog, "idTimeBonusLabel").mText, LookupString("GAME_TIME"));
    EXPECT_EQ(Control<Kit::NText>(*dialog, "idHelpText").mText, L"");
}

// A won result whose save fails is told on the statistics screen, in place of the hint: the
// profile file and the system's reason (a board level, expert or not, and a blast game). A result
// stored afterwards shows the screen as ever.
TEST_F(StatisticsDlg, AResultThatCouldNotBeStoredIsToldWithTheFileAndTheReason)
{
    struct BlastScreen : Kit::NDialog
    {
        explicit BlastScreen(Kit::AppBase* a) : NDialog(a, "BlastMenu", nullptr) { mName = "BlastMenu"; }
    } blast(&app);
    // Kept so that the real folder can be put back after each failed store.
    const std::string data = GetAppDataFolder();
    const std::string profileFile = data + "profile_MAPTEST.dat";
    const struct
    {
        const char* what;
        int level;
        bool expert;
        bool blastGame;
        std::wstring hint; // when stored
    } cases[] = {
        {"a board level", 3, false, false, LookupString("STAT_HELP")},
        {"a board level in expert time", 3, true, false, L""},
        {"a blast game", 10, false, true, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board board(1000, c.expert ? 900 : 100);
        router->mCurrentScreen = c.blastGame ? &blast : nullptr;
        // StoreLevelResult takes no arguments; the level is handed to it through this field.
        profiles.mResultLevel = c.level;
        // A file where the data folder should be: the profile cannot be written (for root as well).
        SetAppDataFolder(profileFile + "/");
        profiles.StoreLevelResult();
        SetAppDataFolder(data);
        const std::wstring notStored = profiles.mResultNotStored;
        // The message has to begin with the path. The folder is named as
        // ".../profile_MAPTEST.dat/", so the file looked for is
        // ".../profile_MAPTEST.dat/profile_MAPTEST.dat", and the system refuses it because its
        // parent is no directory.
        EXPECT_EQ(notStored.find(ToWide(plat::ExcerptPathCp1251(profileFile + "/profile_MAPTEST.dat"))), 0u)
            << ToNarrow(notStored);
        EXPECT_TRUE(notStored.ends_with(L"/profile_MAPTEST.dat: Not a directory")) << ToNarrow(notStored);
        Kit::StatisticsDlg* dialog = Open(c.level);
        ASSERT_NE(dialog, nullptr);
        // The failure text appears in all three cases, also in the two whose hint is otherwise
        // empty.
        EXPECT_EQ(Control<Kit::NText>(*dialog, "idHelpText").mText, LookupString("STAT_NOT_STORED") + L" " + notStored);
        dialog->Continue();
        app.FlushDeletedWidgets();

        // The folder is valid again, so this store succeeds and must also wipe the earlier failure
        // text.
        profiles.StoreLevelResult();
        EXPECT_EQ(profiles.mResultNotStored, L"");
        dialog = Open(c.level);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(Control<Kit::NText>(*dialog, "idHelpText").mText, c.hint);
        dialog->Continue();
        app.FlushDeletedWidgets();
        router->mCurrentScreen = nullptr;
    }
}

// Each case sets how far the stored summary lags behind the level records, then presses Continue
// and checks the destination. A blast game with 10 finished but 9 stored leads to the comics, with
// 10 and 10 to the map. A replayed level 2 in expert state leads to the valleys if 0 experts were
// stored, and to the map if 1 was.
TEST_F(StatisticsDlg, ContinueLeadsToTheMapTheValleysOrTheComics)
{
    struct Case
    {
        const char* what;
        bool blast;
        int level;
        int finished;      // levels 1.. finished now
        int stored;        // the progress summary's count
        int expertLevel;   // a level with state 2 (0: none)
        int storedExperts; // expert count stored for episode 1
        bool expertTime;
        Kit::DialogKind kind;
        std::string comics;
        // -1 means that the valleys were not asked for, as the router's field is set to -1 before
        // the click.
        int valleyMode;
    };
    const Case cases[] = {
        {"blast, count changed", true, 10, 10, 9, 0, 0, false, Kit::DialogKind::Comics, "after_episode_comics_1", -1},
        {"blast 25, count changed", true, 25, 10, 9, 0, 0, false, Kit::DialogKind::Comics, "after_episode_comics_2", -1},
        {"blast replayed", true, 10, 10, 10, 0, 0, false, Kit::DialogKind::Map, "", -1},
        {"new level with achievements", false, 1, 1, 0, 0, 0, false, Kit::DialogKind::Valleys, "", 1},
        {"replayed, expert but not new", false, 2, 3, 3, 2, 1, true, Kit::DialogKind::Map, "", -1},
        {"replayed, newly expert", false, 2, 3, 3, 2, 0, true, Kit::DialogKind::Valleys, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreFinished(c.finished);
        if (c.expertLevel)
            SetRecord(c.expertLevel, 2, 0, 0);
        // Set after the level records, so that the summary can differ from them; that difference
        // is what Continue acts on.
        profiles.mProfile.SetFinishedCount(uint32_t(c.stored));
        profiles.mProfile.SetExpertCount(0, uint32_t(c.storedExperts));
        // Emptied and refilled in each round: indexes 0 to 40 exist and only index 1 holds an
        // achievement.
        profiles.mAchievements.assign(41, {});
        profiles.mAchievements[1].push_back(Kit::AchievementPair{});
        struct BlastScreen : Kit::NDialog
        {
            explicit BlastScreen(Kit::AppBase* a) : NDialog(a, "BlastMenu", nullptr) { mName = "BlastMenu"; }
        } blast(&app);
        if (c.blast)
            router->mCurrentScreen = &blast;
        // Stays null unless the case needs expert time. When set, it lives to the end of the
        // round, so the board is still there when Continue is clicked.
        std::unique_ptr<Board> board;
        if (c.expertTime)
            board = std::make_unique<Board>(1000, 900);
        Kit::StatisticsDlg* dialog = Open(c.level);
        // Cleared before the click, yet the blast cases still reach the comics: the popup keeps
        // the mode it found on opening.
        router->mCurrentScreen = nullptr;
        router->mNextKind = Kit::DialogKind::None;
        router->mValleyMode = -1;
        // The log grows over the rounds, so only entries made after this point may prove that the
        // sounds were stopped.
        const size_t logBefore = soundManager->log.size();
        // Any value but -1 would do; it makes the stop visible, and the check below wants it for
        // the map and for no other destination.
        Kit::NPlayer::Instance()->mCurrentSong = 0;
        Click(*dialog, "idContinueBtn");
        EXPECT_EQ(router->mNextKind, c.kind);
        EXPECT_EQ(Kit::NPlayer::Instance()->mCurrentSong == -1, c.kind == Kit::DialogKind::Map)
            << "the map stops the music at once";
        if (!c.comics.empty()) {
            auto* comics = dynamic_cast<Kit::ComicsDlg*>(router->mNextDialog);
            ASSERT_NE(comics, nullptr) << "asked for the comics";
            EXPECT_EQ(comics->mComicsName, c.comics);
        }
        EXPECT_EQ(router->mValleyMode, c.valleyMode);
        if (c.kind == Kit::DialogKind::Valleys) {
            auto* valleys = dynamic_cast<Kit::ValleysDlg*>(router->mNextDialog);
            ASSERT_NE(valleys, nullptr);
            EXPECT_EQ(valleys->mMode, 1);
            EXPECT_EQ(valleys->mExpert, c.expertTime);
            // The valleys screen's own tests bring it in, on their tiny valley.
            CancelNextScreen();
        }
        EXPECT_EQ(app.GetDialog("StatisticsMenu"), nullptr);
        EXPECT_NE(std::find(soundManager->log.begin() + long(logBefore), soundManager->log.end(), "StopAllSounds"),
                  soundManager->log.end());
        app.FlushDeletedWidgets();
        FinishFades();
    }
}

} // namespace
