// The statistics popup.
#include "dialogs/StatisticsDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/ProfileManager.h"
#include "effects/NPyroEffect.h"
#include "game/IGameApp.h"
#include "game/LevelBoard.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/sound/SoundManager.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/FatalDataError.h"
#include "tavro/NText.h"
#include "tavro/effects/xml/XmlEffect.h"

namespace Kit {
namespace {

// Reveals five result values one after another and then picks the next screen. The constructor
// queues the signals of kSchedule on mCount and OnUpdate advances it; OnSignal answers each with
// an explosion on the overlay field or with the text of a value. A press ends the count and writes
// all five texts at once. The schedule pairs, kExplosions, kValueIds, mValues and the cases of
// ValueText share one order, so a change to one must be made in the others. Continue compares two
// finished-level counts to choose where to go.
ProfileManager* Profiles()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetProfileManager() : nullptr;
}

struct CountStep
{
    const char* signal;
    int32_t delayMs;
};

// Entries come in pairs: for value k, entry 2k sets off the explosion and entry 2k + 1 shows the
// text. For k = 2 these are entries 4 and 5, "time" and "time_c".
constexpr CountStep kSchedule[10] = {
    {"resources", 1}, {"resources_c", 150}, {"buildings", 100}, {"buildings_c", 150}, {"time", 100},
    {"time_c", 150},  {"score", 100},       {"score_c", 150},   {"total", 100},     {"total_c", 150},
};

// Where the explosion of each value plays (screen pixels).
constexpr float kExplosions[5][2] = {{700.0f, 228.0f}, {700.0f, 265.0f}, {690.0f, 302.0f}, {690.0f, 396.0f}, {690.0f, 434.0f}};

// Each id must name a text control of the dialog, or FindText reports a fatal data error.
const char* const kValueIds[5] = {"idResValue", "idBuildingsValue", "idTimeBonusValue", "idLevelScoreValue", "idTotalValue"};

} // namespace

// ----- the field -----

NStatisticsField::NStatisticsField(const std::string& id, StatisticsDlg* ownerDialog)
    : NControl(SharedPtr<XmlControl>(), ownerDialog), owner(ownerDialog)
{
    mName = id;
    mHasTransparentParts = true;
    mClip = false;
    mMouseVisible = false;
    SetBounds(0, 0, 1024, 768);
}

// While the dialog is hidden the field neither advances nor draws its explosions, so they stand
// still and do not run out unseen.
bool NStatisticsField::OwnerShown() const { return owner && owner->mVisible; }

void NStatisticsField::AddExplosion(float atX, float atY)
{
    auto* explosion = new NPyroEffect();
    explosion->Init("ExplosionStat", atX, atY);
    explosion->Start();
    explosions.Add(explosion);
}

void NStatisticsField::OnUpdate()
{
    if (OwnerShown())
        explosions.Update(10);
}

void NStatisticsField::OnDraw(Graphics* g)
{
    if (OwnerShown())
        explosions.Draw(g);
}

// ----- the dialog -----

StatisticsDlg::StatisticsDlg(AppBase* app, int32_t levelNumber)
    : NDialog(app, "StatisticsMenu", nullptr), mLevelNumber(levelNumber)
{
    SetupFromXml();
    NPlayer::Instance()->PlaySound("SND_STATISTICS");
    SharedPtr<DialogManager> router = GetDialogManager();
    NDialog* screen = router ? router->GetCurrentScreen() : nullptr;
    // The current screen decides whether this was a blast game, not the level number. Without a
    // router or a screen it counts as a board level.
    mBlast = screen && screen->mName == "BlastMenu";
    auto* field = new NStatisticsField("idStatField", this);
    mField = field;
    AppendControl(SharedPtr<NControl>(field), "idStatField");
    // The texts are looked up before the count starts, because OnSignal writes through these
    // pointers.
    for (size_t k = 0; k < mValues.size(); ++k)
        mValues[k] = FindText(kValueIds[k]);
    mCount.Setup("final", 0, 0);
    // Set before Start, so that the first signal already finds its receiver.
    mCount.listener = this;
    for (const CountStep& step : kSchedule)
        mCount.AddSignal(step.signal, step.delayMs);
    mCount.Start();
    if (mBlast) {
        // Only the captions of the first three values change; ValueText reads the same result
        // fields for both kinds of game.
        FindText("idResLabel")->SetText(LookupString("GEMS_COUNT"));
        FindText("idTasksLabel")->SetText(LookupString("BOMBS_COUNT"));
        FindText("idTimeBonusLabel")->SetText(LookupString("GAME_TIME"));
        FindText("idHelpText")->SetText(L"");
    } else if (gCurrentBoard && gCurrentBoard->IsExpertTime()) {
        mExpertTime = true;
        // The hint to finish faster has nothing to say under the expert stamp.
        FindText("idHelpText")->SetText(L"");
        mStamp = std::make_unique<XmlEffect>();
        mStamp->Load("stamp_effect");
        mStamp->listener = this;
        mStamp->Start();
    }
    // A result that did not reach the disk is told where the player looks at it: the file and why.
    if (ProfileManager* profiles = Profiles(); profiles && !profiles->mResultNotStored.empty())
        FindText("idHelpText")->SetText(LookupString("STAT_NOT_STORED") + L" " + profiles->mResultNotStored);
}

StatisticsDlg::~StatisticsDlg()
{
    // The stamp and the count both report to this dialog, so they end while its members still
    // exist.
    mStamp.reset();
    mCount.Stop();
    mCount.Clear();
}

NText* StatisticsDlg::FindText(const std::string& id) const
{
    auto* text = dynamic_cast<NText*>(FindControl(id).Get());
    // The cast gives null for a missing control and for one of another type, so this one message
    // covers both.
    if (!text)
        FatalDataError("Dialog '" + mDialogName + "' has no text control '" + id + "'");
    return text;
}

std::wstring StatisticsDlg::FormatTime(uint32_t milliseconds)
{
    // Part seconds are dropped: 125999 ms gives 125 seconds, then 2 minutes and 125 - 120 = 5,
    // shown as "02:05". There is no hours field, so 3600000 ms shows "60:00".
    const uint32_t seconds = milliseconds / 1000u;
    const uint32_t minutes = seconds / 60u;
    return FormatString(L"%02u:%02u", minutes, seconds - 60u * minutes);
}

std::wstring StatisticsDlg::ValueText(int k) const
{
    ProfileManager* profiles = Profiles();
    // Without a manager a default record supplies the first four values and the total is 0. The
    // total comes from the manager, not from this record.
    const LevelRecord result = profiles ? profiles->mCurrentResult : LevelRecord();
    switch (k) {
    case 0:
        return FormatString(L"%u", result.GetResources());
    case 1:
        return FormatString(L"%u", result.GetFirstCounter());
    case 2:
        return FormatTime(result.GetLevelTime());
    case 3:
        return FormatString(L"%d", result.GetScore());
    default:
        return FormatString(L"%d", profiles ? profiles->GetTotalScore() : 0);
    }
}

void StatisticsDlg::OnSignal(std::string /*generatorName*/, std::string signalName)
{
    for (int k = 0; k < 5; ++k) {
        if (signalName == kSchedule[2 * k].signal) {
            if (mField)
                mField->AddExplosion(kExplosions[k][0], kExplosions[k][1]);
            return;
        }
        if (signalName == kSchedule[2 * k + 1].signal) {
            mValues[size_t(k)]->SetText(ValueText(k));
            return;
        }
    }
}

void StatisticsDlg::OnMouseDown(int32_t /*x*/, int32_t /*y*/, int32_t /*clickCode*/)
{
    // The count ends first so that no later signal sets off another explosion; those already
    // playing run on in the field. A further press only writes the texts again.
    mCount.Stop();
    mCount.Clear();
    for (int k = 0; k < 5; ++k)
        mValues[size_t(k)]->SetText(ValueText(k));
}

void StatisticsDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        Continue();
}

void StatisticsDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    if (button->mName == "idContinueBtn")
        Continue();
}

void StatisticsDlg::OnEffectComplete(std::string effectName, std::string /*onComplete*/, std::string /*actionId*/)
{
    // The sound belongs to the end of the stamp effect, not to its start.
    if (effectName == "stamp_effect")
        NPlayer::Instance()->PlaySound("SND_STAMP");
}

void StatisticsDlg::OnUpdate()
{
    NDialog::OnUpdate();
    if (mStamp)
        mStamp->Update(10);
    // The count, the stamp and the field's explosions all advance by the same step of 10, which
    // keeps them in time with each other.
    mCount.Update(10);
}

void StatisticsDlg::OnDraw(Graphics* g)
{
    NDialog::OnDraw(g);
    // Drawn after the base, so the stamp lies over what the dialog draws.
    if (mStamp)
        mStamp->Draw(g, 0.0f, 0.0f);
}

void StatisticsDlg::Continue()
{
    mApp->KillDialog(this);
    if (mApp->mSoundManager)
        mApp->mSoundManager->StopAllSounds();
    SharedPtr<DialogManager> router = GetDialogManager();
    ProfileManager* profiles = Profiles();
    if (!router)
        return;
    // Equal counts are read as "no newly finished level". Without a manager both are 0, which
    // leads to the map.
    const int32_t finished = profiles ? profiles->GetFinishedLevelCount() : 0;
    const int32_t stored = profiles ? int32_t(profiles->mProfile.GetFinishedCount()) : 0;
    if (mBlast) {
        // The comics number is a whole division: levels 30 and 35 both give
        // "after_episode_comics_3".
        if (finished == stored)
            router->ShowMap(true);
        else
            router->ShowComics(FormatString("after_episode_comics_%d", mLevelNumber / 10));
        return;
    }
    // The finished count serves as an index, so it is checked against the size first: with 12
    // entries, 11 is the last one accepted. An empty entry does not count as new.
    const bool isNew = finished != stored && profiles && size_t(finished) < profiles->mAchievements.size() &&
                       !profiles->mAchievements[size_t(finished)].empty();
    // Expert time alone is not enough; the manager must also report the expert result as new.
    // Blast games have already returned above.
    const bool newExpert = mExpertTime && profiles && profiles->HasNewExpertResult();
    if (newExpert || isNew)
        router->ShowValleys(1, mExpertTime);
    else
        router->ShowMap(true);
}

} // namespace Kit
