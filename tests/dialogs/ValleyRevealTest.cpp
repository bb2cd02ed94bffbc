// The valley's sculptures and the reveal after a level: the two tables, the sculpture set-up, the
// timed signals, the ribbons and the skip.
#include "ValleyTestSupport.h"

#include "dialogs/ValleyTutorialDlg.h"
#include "game/items/buildings/Building.h"

namespace {

using valleytest::ValleyFixture;
using Signals = std::vector<std::string>;
using Delays = std::vector<int32_t>;

// Checks what the valley plays back after a level. Open compares the finished levels and expert
// results with the stored counts and queues a row of named signals, each with a delay in
// milliseconds counted from the signal before it. RunUntilFired then moves the field on to a given
// signal, and the test looks at the sculpture's frame, the worker, the ribbons and the sounds. A
// left click cuts the row short and applies what is left at once. The two tables of points, one
// for the worker and one for the statue effect, are relative to the sculpture's image.
class ValleyReveal : public ValleyFixture
{
protected:
    // Without this the first visit would open the tutorial, which stops the field and with it the
    // signals. Tests about the tutorial set the flag back to 0 before they call Open.
    ValleyReveal() { profiles->mProfile.valleyFlag = 1; }

    // Where sculpture n's image stands (its pixel position plus its image offset).
    static FPoint ImageAt(Kit::NValleyField& field, int n)
    {
        auto item = field.GetSculpture(n);
        return item ? FPoint(float(item->x + item->imageOffsetX), float(item->y + item->imageOffsetY)) : FPoint();
    }
    // Image, sequence and playing state are checked together, since the worker uses one object for
    // both roles and an animation that has stopped would still show the right image.
    static bool Building(Kit::NValleyField& field)
    {
        return field.worker->image == LookupImage("IMG_SH_PERS_WORKER_BUILD", true) && field.worker->sequence == 5 &&
               field.worker->playing;
    }
    static bool Happy(Kit::NValleyField& field)
    {
        return field.worker->image == LookupImage("IMG_SH_PERS_PORTER_HAPPY", true) && field.worker->sequence == 0 &&
               field.worker->playing;
    }
    static FPoint WorkerAt(Kit::NValleyField& field) { return FPoint(field.worker->x, field.worker->y); }
    bool NextShown() const { return screen->mNext->mVisible; }
    bool TutorialOpen() const { return app->GetDialog("ValleyTutorialMenu") != nullptr; }
};

// Both tables are indexed by sculpture, 0 to 3, and by stage frame, 1 to 9. The samples include
// the first and the last frame, so entries that have shifted by one are noticed.
TEST_F(ValleyReveal, TheTablesHoldTheStatueEffectOffsetsAndTheWorkerSpots)
{
    Kit::NValleyField& field = Open(0);
    struct Case
    {
        int sculpture, frame;
        FPoint effect, spot;
    };
    for (const Case& c : {Case{0, 1, {158, 37}, {178, 11}}, Case{0, 6, {166, 172}, {178, 142}},
                          Case{1, 9, {168, 252}, {171, 227}}, Case{2, 4, {165, 104}, {171, 99}},
                          Case{3, 9, {162, 247}, {181, 221}}}) {
        ASSERT_NE(field.effectOffsets.At(c.sculpture, c.frame), nullptr);
        EXPECT_EQ(*field.effectOffsets.At(c.sculpture, c.frame), c.effect) << c.sculpture << " " << c.frame;
        EXPECT_EQ(*field.workerSpots.At(c.sculpture, c.frame), c.spot) << c.sculpture << " " << c.frame;
    }
    // One step outside each limit: frame 0 and frame 10, sculpture -1 and sculpture 4. All of them
    // give a null pointer, which a caller has to check before it reads the point.
    for (auto [sculpture, frame] : {std::pair{0, 0}, {0, 10}, {-1, 1}, {4, 1}}) {
        EXPECT_EQ(field.effectOffsets.At(sculpture, frame), nullptr);
        EXPECT_EQ(field.workerSpots.At(sculpture, frame), nullptr);
    }
    for (size_t s = 0; s < 4; ++s)
        EXPECT_EQ(field.workerSpots.points[s].size(), 9u);
    // The constructor has already filled the tables. A second call must leave 9 points per
    // sculpture, not 18.
    field.FillStageTables();
    EXPECT_EQ(field.effectOffsets.points[0].size(), 9u) << "filled again from empty";
    // The valley has four sculptures: a point for a fifth (or before the first) is not taken, so
    // that no worker or statue effect is ever placed by it.
    for (int sculpture : {4, 5, -1}) {
        // Refused points must not end up with another sculpture either, which is why the sizes of
        // all four lists are compared again after this loop.
        field.AddWorkerSpot(sculpture, 100, 100);
        field.AddEffectOffset(sculpture, 100, 100);
        EXPECT_EQ(field.workerSpots.At(sculpture, 1), nullptr) << sculpture;
        EXPECT_EQ(field.effectOffsets.At(sculpture, 1), nullptr) << sculpture;
    }
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(field.workerSpots.points[s].size(), 9u) << s;
        EXPECT_EQ(field.effectOffsets.points[s].size(), 9u) << s;
    }
    EXPECT_EQ(Kit::ClampExpertCount(200), 9);
    EXPECT_EQ(Kit::ClampExpertCount(3), 3);
}

TEST_F(ValleyReveal, TheFirstVisitShowsTheTutorialOnItsSecondFrameAndOnlyOnce)
{
    profiles->mProfile.valleyFlag = 0;
    Kit::NValleyField& field = Open(0);
    // The tutorial comes with the show_dlg signal. The first frame passes without it and the
    // second one opens the dialog.
    Frames(field, 1);
    EXPECT_FALSE(TutorialOpen());
    Frames(field, 1);
    ASSERT_TRUE(TutorialOpen());
    // The flag is set when the dialog opens, not when it is closed, so the visit counts as made
    // from that moment.
    EXPECT_TRUE(uint8_t(profiles->mProfile.valleyFlag));
    EXPECT_TRUE(router->mValleyTutorialOpen);
    // The field stands still under it; Continue lets it go on.
    const int updates = field.valleyUpdates;
    Frames(field, 10);
    EXPECT_EQ(field.valleyUpdates, updates);
    auto* tutorial = dynamic_cast<Kit::ValleyTutorialDlg*>(app->GetDialog("ValleyTutorialMenu"));
    tutorial->OnButtonClicked(&dynamic_cast<Kit::ButtonWidget&>(*tutorial->FindControl("idContinueBtn")));
    // Clears away the closed dialog before the next frame, which has to find the field free to
    // move again.
    app->FlushDeletedWidgets();
    Frames(field, 1);
    EXPECT_EQ(field.valleyUpdates, updates + 1);

    screen->SetShown(false);
    screen->Release();
    Kit::NValleyField& again = Open(0);
    Frames(again, 5);
    EXPECT_FALSE(TutorialOpen()) << "the flag is set";
}

// Follows one new expert result through the whole row of signals. The sculpture starts at frame 1,
// for a stored count of 0 plus 1, and the sculpture signal takes it to frame 2. The worker's spot
// goes with the frame: (178, 11) for frame 1 and (178, 51) for frame 2, both measured from the
// image.
TEST_F(ValleyReveal, AFirstExpertResultAddsAStageWithTheStatueEffectTheRibbonAndTheHappyWorker)
{
    Finish(1, {1});
    Stored(0);
    Kit::NValleyField& field = Open(1, true);
    // Taken before the stage changes, so that both worker positions and the effect are measured
    // from the same point.
    const FPoint image = ImageAt(field, 0);
    EXPECT_EQ(field.currentSculpture, 0);
    EXPECT_EQ(field.GetSculpture(0)->frame, 1);
    EXPECT_EQ(field.builtFrames, (std::array<int32_t, 4>{1, 0, 0, 0}));
    EXPECT_TRUE(Building(field));
    EXPECT_EQ(field.worker->soundName, "SND_VALLEY_HACK_STONES");
    EXPECT_EQ(field.worker->soundFrame1, 4);
    EXPECT_EQ(field.worker->soundFrame2, -1);
    EXPECT_EQ(WorkerAt(field), image + FPoint(178, 11));
    EXPECT_EQ(field.signals->signalNames,
              (Signals{"hide_btn", "show_dlg", "pre_sculpture", "sculpture", "complete", "back_to_work"}));
    // Each entry belongs to the name at the same index above. The effect and the ribbon thus come
    // 1500 ms after show_dlg, the new stage 200 ms later and the Next button 100 ms after that.
    EXPECT_EQ(field.signals->signalDelays, (Delays{1, 1, 1500, 200, 100, 3000}));
    ASSERT_NE(field.statueEffect, nullptr);

    RunUntilFired(field, "pre_sculpture");
    // The effect stands at the offset of frame 1, the stage that is still shown, because it starts
    // 200 ms before the sculpture changes.
    EXPECT_EQ(FPoint(field.statueEffect->x, field.statueEffect->y), image + FPoint(158, 37));
    ASSERT_EQ(Ribbons(field), std::vector<std::wstring>{L"Expert!"});
    EXPECT_EQ(field.GetSculpture(0)->frame, 1);

    RunUntilFired(field, "sculpture");
    EXPECT_EQ(field.GetSculpture(0)->frame, 2);
    EXPECT_EQ(Played("SND_VALLEY_S_PART"), 1);
    EXPECT_EQ(Played("SND_HAPPY"), 1);
    EXPECT_TRUE(Happy(field));
    EXPECT_EQ(WorkerAt(field), image + FPoint(178, 51));

    RunUntilFired(field, "complete");
    EXPECT_TRUE(NextShown());
    // 290 frames are 2900 ms, just short of the 3000 ms that separate complete from back_to_work.
    Frames(field, 290);
    EXPECT_TRUE(Happy(field)) << "3000 ms after complete, not before";
    RunUntilFired(field, "back_to_work");
    EXPECT_TRUE(Building(field));
    // Going back to work changes only the animation. The worker stays at the spot of frame 2,
    // which it took when the stage was added.
    EXPECT_EQ(WorkerAt(field), image + FPoint(178, 51));
    EXPECT_FALSE(field.signals->IsRunning() && field.signals->HasQueuedSignals());

    // A ribbon shown at either edge of the field (a sculpture near the side of the screen) keeps
    // off the screen's frame there.
    field.ShowRibbon(0, 200, L"Expert result at the left edge");
    field.ShowRibbon(field.mWidth, 200, L"Expert result at the right edge");
    int edges = 0;
    // A ribbon that was just added can still be in the pending list, so both lists are searched.
    // The count after the loop makes sure that the checks have really run for both ribbons.
    for (auto* list : {&field.movingItems.items, &field.movingItems.pending})
        for (Kit::IMoveItem* item : *list)
            if (auto* ribbon = dynamic_cast<Kit::RibbonTip*>(item); ribbon && ribbon->text.find(L"edge") != std::wstring::npos) {
                ++edges;
                EXPECT_GE(ribbon->positionX - ribbon->boxWidth / 2.0f, 13.0f) << ribbon->text.size();
                EXPECT_LE(ribbon->positionX + ribbon->boxWidth / 2.0f, float(field.mWidth - 13)) << ribbon->text.size();
            }
    EXPECT_EQ(edges, 2);
}

// The last stage goes from frame 9, for eight stored results plus one, to frame 10. It adds the
// sculpture_final signal, and the house unlocked by the same level has to wait for 2500 ms after
// it. A finished sculpture needs no worker, so back_to_work must not bring the worker back.
TEST_F(ValleyReveal, TheNinthExpertResultFinishesTheSculpture)
{
    std::set<int> all;
    for (int n = 1; n <= 9; ++n)
        all.insert(n);
    Finish(9, all);
    Stored(8, {8, 0, 0, 0});
    Unlock(9, "house_a", "house_a_new");
    Kit::NValleyField& field = Open(1, true);
    EXPECT_EQ(field.GetSculpture(0)->frame, 9);
    EXPECT_EQ(field.signals->signalNames, (Signals{"hide_btn", "show_dlg", "pre_sculpture", "sculpture",
                                                   "sculpture_final", "new", "complete", "back_to_work"}));
    EXPECT_EQ(field.signals->signalDelays, (Delays{1, 1, 1500, 200, 100, 2500, 100, 3000}));
    RunUntilFired(field, "sculpture");
    EXPECT_EQ(field.GetSculpture(0)->frame, 10);
    EXPECT_EQ(field.worker->image, nullptr) << "the worker leaves the finished sculpture";
    RunUntilFired(field, "sculpture_final");
    EXPECT_EQ(Played("SND_VALLEY_S_FINAL"), 1);
    RunUntilFired(field, "back_to_work");
    EXPECT_EQ(field.worker->image, nullptr);
    EXPECT_EQ(field.GetSculpture(0)->frame, 10);
}

TEST_F(ValleyReveal, TheDelayOfTheRevealsFollowsWhatWentBefore)
{
    // No stage: "new" after 300, "update" 500 after "new".
    Unlock(1, "house_b", "house_b_new");
    // House_b was already replaced by list 1, so its second mention is an update, while house_a is
    // named for the first time and counts as new. One list thus gives both signals.
    Unlock(2, "house_b", "house_b_new");
    Unlock(2, "house_a", "house_a_new");
    Finish(2);
    Stored(1);
    Kit::NValleyField& field = Open(1, false);
    EXPECT_EQ(field.signals->signalNames, (Signals{"hide_btn", "show_dlg", "new", "update", "complete", "back_to_work"}));
    EXPECT_EQ(field.signals->signalDelays, (Delays{1, 1, 300, 500, 100, 3000}));
    screen->SetShown(false);
    screen->Release();
    // A stage and only an update: "update" 500 after "sculpture".
    profiles->mAchievements.assign(41, {});
    // House_b is in both lists again, but house_a is gone. Without a new item in between, the
    // update follows the sculpture signal directly.
    Unlock(1, "house_b", "house_b_new");
    Unlock(2, "house_b", "house_b_new");
    Finish(2, {2});
    Stored(1);
    Kit::NValleyField& staged = Open(1, true);
    EXPECT_EQ(staged.signals->signalNames,
              (Signals{"hide_btn", "show_dlg", "pre_sculpture", "sculpture", "update", "complete", "back_to_work"}));
    EXPECT_EQ(staged.signals->signalDelays, (Delays{1, 1, 1500, 200, 500, 100, 3000}));
}

// One new signal covers all the items at once: a single reveal sound, but one ribbon per item. The
// two houses are exchanged, while the relic is enabled and the bridge completed in place. The old
// houses and the bridge leave the board on the next frame, which is why those checks come after
// one more frame.
TEST_F(ValleyReveal, OneNewSignalRevealsEveryItemOfTheLevelWithItsRibbon)
{
    Unlock(1, "house_a", "house_a_new");
    Unlock(1, "house_b", "house_b_new");
    Unlock(1, "relic_a", "relic_a_new");
    Unlock(1, "bridge_a", "bridge_a_new");
    Finish(1);
    Stored(0);
    Kit::NValleyField& field = Open(1);
    // Fetched before the signal, so that the relic and the bridge can be checked afterwards as the
    // same objects that stood there before.
    auto oldHouse = field.FindItemByName("house_a");
    auto relic = field.FindItemByName("relic_a");
    auto bridge = field.FindItemByName("bridge_a");
    ASSERT_TRUE(oldHouse && relic && bridge);
    EXPECT_FALSE(relic->enabled);
    EXPECT_EQ(field.newItems.size(), 4u);
    RunUntilFired(field, "new");
    EXPECT_EQ(Played("SND_VALLEY_ITEM_NEW"), 1);
    EXPECT_EQ(Played("SND_UPGRADE_COMPLETE"), 2) << "each house plays its upgrade effect";
    EXPECT_TRUE(field.newItems.empty());
    EXPECT_TRUE(field.replacedByNew.empty());
    EXPECT_TRUE(field.newUnlocks.empty());
    EXPECT_TRUE(relic->enabled);
    EXPECT_TRUE(bridge->actionDone);
    EXPECT_EQ(bridge->frame, 3) << "its frame plus 1";
    std::vector<std::wstring> texts = Ribbons(field);
    // Sorted because the order in which the ribbons are listed is not part of what is checked
    // here.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"New: Bakery", L"New: Mill", L"New: Old bridge", L"New: Relic"}));
    for (Kit::IMoveItem* item : field.movingItems.items) {
        auto* ribbon = dynamic_cast<Kit::RibbonTip*>(item);
        if (!ribbon)
            continue;
        EXPECT_EQ(ribbon->font, resources->GetFontThrow("FONT_MENU_BROWN_14"));
        EXPECT_EQ(ribbon->topLimit, -34.0f);
        EXPECT_EQ(ribbon->mode, 1);
        if (ribbon->text == L"New: Mill") {
            // The house's point (160, 160) and its effect offset (24, 20), 30 pixels higher.
            EXPECT_NEAR(ribbon->positionX, 184.0f, 1.0f);
            EXPECT_NEAR(ribbon->positionY, 150.0f, 1.0f);
        }
        if (ribbon->text == L"New: Relic") {
            EXPECT_NEAR(ribbon->positionX, float(relic->x), 1.0f) << "no image: the point itself";
            EXPECT_NEAR(ribbon->positionY, float(relic->y - 30), 1.0f);
        }
    }
    Frames(field, 1);
    EXPECT_FALSE(field.FindItemByName("house_a"));
    EXPECT_FALSE(field.FindItemByName("house_b"));
    EXPECT_FALSE(field.itemsContainer.Contains(bridge.Get())) << "the completed bridge left the board";
    ASSERT_TRUE(field.FindItemByName("house_a_new"));
    EXPECT_EQ(field.FindItemByName("house_a_new")->cellColumn, 10);
    auto* mill = dynamic_cast<Kit::Building*>(field.FindItemByName("house_a_new").Get());
    // The replacement takes over the old house's countdown of 4000 ms. The signals up to new take
    // about 300 ms, so a little of it may have run off, but the result must stay far above the
    // template's own 100.
    EXPECT_LE(mill->startLatencyMs, 4000);
    EXPECT_GT(mill->startLatencyMs, 3000) << "the old house's countdown, run down a little";
}

// A house upgraded a second time shows its text alone and replaces the first upgrade, whether the
// sequence's "update" signal or a skip click reveals it (the click without the reveal's sound).
TEST_F(ValleyReveal, AnUpdatedHouseShowsItsTextAlone)
{
    Unlock(1, "house_a", "house_a_new");
    Unlock(2, "house_a", "house_a_newer");
    Finish(2);
    Stored(1);
    for (const bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "skipped" : "signalled");
        // The second round needs a new field with the same unlocks, so the screen of the first
        // round is closed here. In the first round there is no screen yet.
        if (screen) {
            screen->SetShown(false);
            screen->Release();
        }
        Kit::NValleyField& field = Open(1);
        // The number of sounds played adds up over both rounds, so the skipped round compares with
        // the count from before the click instead of with 0.
        const int sounded = Played("SND_VALLEY_ITEM_NEW");
        if (skipped) {
            // Two frames let hide_btn fire, so that the button seen after the click was really
            // brought back by the click.
            Frames(field, 2);
            ASSERT_TRUE(field.FindItemByName("house_a_new"));
            field.OnMouseDown(200, 200, 0, 1);
            EXPECT_TRUE(NextShown());
            EXPECT_EQ(Played("SND_VALLEY_ITEM_NEW"), sounded);
        } else {
            RunUntilFired(field, "update");
        }
        EXPECT_EQ(Ribbons(field), std::vector<std::wstring>{L"Great mill"});
        Frames(field, 1);
        EXPECT_FALSE(field.FindItemByName("house_a_new"));
        EXPECT_TRUE(field.FindItemByName("house_a_newer"));
        EXPECT_TRUE(field.updateUnlocks.empty());
    }
}

// The flag is set to 0 on purpose: the tutorial would open if show_dlg still fired after the skip.
// The click drops the waiting signals and applies the collected unlock at once, with its ribbon
// but without the sound.
TEST_F(ValleyReveal, AClickSkipsTheRestAndShowsNext)
{
    profiles->mProfile.valleyFlag = 0;
    Unlock(1, "house_a", "house_a_new");
    Finish(1);
    Stored(0);
    Kit::NValleyField& field = Open(1);
    Frames(field, 2);
    EXPECT_FALSE(NextShown()) << "hidden by hide_btn";
    // The last two arguments are the button and the number of clicks. A click with button 1 and a
    // double click with button 0 must both leave the sequence running.
    field.OnMouseDown(200, 200, 1, 1);
    field.OnMouseDown(200, 200, 0, 2);
    EXPECT_FALSE(NextShown()) << "only a single left click skips";
    field.OnMouseDown(200, 200, 0, 1);
    EXPECT_TRUE(NextShown());
    EXPECT_TRUE(field.signals->signalNames.empty());
    EXPECT_EQ(Played("SND_VALLEY_ITEM_NEW"), 0);
    EXPECT_EQ(Ribbons(field), std::vector<std::wstring>{L"New: Mill"});
    // 400 frames are 4000 ms, more than the whole row would have taken: 1 + 1 + 300 + 100 + 3000
    // ms. Any signal left over would have fired by then.
    Frames(field, 400);
    EXPECT_FALSE(TutorialOpen()) << "the popup's signal was dropped";
    EXPECT_TRUE(field.FindItemByName("house_a_new"));
    // Later clicks show Next again.
    screen->mNext->SetShown(false);
    field.OnMouseDown(10, 10, 0, 1);
    EXPECT_TRUE(NextShown());
}

// Level 13 belongs to the second sculpture, index 1. Its two stored results put it at frame 2 + 1
// = 3, and the worker stands at the spot of that frame. With no new expert result the stage
// signals are missing from the row, the frame stays at 3 and the statue effect is not started.
TEST_F(ValleyReveal, ALevelOfAnEpisodeWithoutANewExpertResultPutsTheWorkerToItsSculpture)
{
    Finish(13, {11, 12});
    Stored(12, {0, 2, 0, 0});
    Kit::NValleyField& field = Open(1, false);
    EXPECT_EQ(field.currentSculpture, 1);
    EXPECT_EQ(field.GetSculpture(1)->frame, 3);
    EXPECT_TRUE(Building(field));
    EXPECT_EQ(WorkerAt(field), ImageAt(field, 1) + FPoint(171, 79));
    EXPECT_EQ(field.signals->signalNames, (Signals{"hide_btn", "show_dlg", "complete", "back_to_work"}));
    RunUntilFired(field, "back_to_work");
    EXPECT_EQ(field.GetSculpture(1)->frame, 3);
    EXPECT_FALSE(field.statueEffect->active);
}

// After level 1 without an expert result the first sculpture is the one of the episode, but
// nothing of it is built yet: no worker stands there, before or after the sequence.
TEST_F(ValleyReveal, NoWorkerStandsAtAnUntouchedSculpture)
{
    Finish(1);
    Stored(0);
    Kit::NValleyField& field = Open(1);
    EXPECT_EQ(field.currentSculpture, 0);
    EXPECT_EQ(field.GetSculpture(0)->frame, 0);
    EXPECT_EQ(field.worker->image, nullptr);
    EXPECT_FALSE(field.worker->playing);
    // 600 frames are 6000 ms, well past back_to_work, the signal that would otherwise set the
    // worker to building.
    Frames(field, 600);
    EXPECT_EQ(field.worker->image, nullptr);
    EXPECT_EQ(field.GetSculpture(0)->frame, 0);
}

// After level 20 there is no current sculpture, shown by -1, and so no place for the worker. The
// stored count equals the finished count, so nothing waits for a reveal either and show_dlg is the
// only signal left.
TEST_F(ValleyReveal, AtTheEndOfAnEpisodeNoSculptureIsWorkedOn)
{
    Finish(20);
    Stored(20);
    Kit::NValleyField& field = Open(1);
    EXPECT_EQ(field.currentSculpture, -1);
    EXPECT_EQ(field.worker->image, nullptr);
    EXPECT_EQ(field.signals->signalNames, Signals{"show_dlg"});
    EXPECT_EQ(field.builtSculpture, -1);
}

// A count in the player's file beyond the nine levels of an episode is a finished sculpture.
TEST_F(ValleyReveal, AStoredCountBeyondNineIsTakenAsNine)
{
    Finish(2, {1});
    // The 200 is taken as 9, which gives frame 10 from the start. Open still announces a new
    // expert result, but there is no stage left to add, so neither the stage sound nor a ribbon
    // follows.
    Stored(1, {200, 0, 0, 0});
    Kit::NValleyField& field = Open(1, true);
    EXPECT_EQ(field.GetSculpture(0)->frame, 10);
    EXPECT_EQ(field.currentSculpture, 0);
    EXPECT_TRUE(Building(field));
    // Compared again after the whole sequence, to show that the worker is not moved to the spot of
    // a stage that does not exist.
    const FPoint before = WorkerAt(field);
    RunUntilFired(field, "back_to_work");
    EXPECT_EQ(field.GetSculpture(0)->frame, 10);
    EXPECT_EQ(Played("SND_VALLEY_S_PART"), 0);
    EXPECT_TRUE(Ribbons(field).empty()) << "no stage, no ribbon";
    EXPECT_EQ(WorkerAt(field), before);
}

} // namespace
