// The level briefing.
#include "dialogs/LoadLevelDlg.h"

#include "dialogs/DialogManager.h"
#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"
#include "game/LevelData.h"
#include "game/blast/BlastLevel.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/sys/Excerpt.h"
#include "tavro/FatalDataError.h"
#include "tavro/NImage.h"
#include "tavro/NProgressBar.h"
#include "tavro/NText.h"
#include "tavro/XmlAttribute.h"

namespace Kit {
namespace {
// Briefings that loaded "LEVEL_LOAD_MENU" and still exist: one replaced during a fade must not
// take the pictures from under the one on the screen.
int gBriefingsHoldingGroup = 0;

ProfileManager* Profiles()
{
    IGameApp* game = GetGameApp();
    return game ? game->GetProfileManager() : nullptr;
}

// The pages' picture of the stones to collect in the colour the level asks for: the yellow coin
// (also for a level without a colour), the red diamond, the blue square or the green cross.
int32_t CollectCel(int32_t kind)
{
    switch (kind) {
    case BLAST_RED: return 5;
    case BLAST_BLUE: return 6;
    case BLAST_GREEN: return 7;
    default: return 2;
    }
}
} // namespace

LoadLevelDlg::LoadLevelDlg(AppBase* app, int32_t levelNumber)
    : NDialog(app, "LoadLevelMenu", nullptr), mLevelNumber(levelNumber)
{
    mMouseVisible = true;
    mMinigame = levelNumber != 0 && levelNumber % 10 == 0;
    if (mMinigame && levelNumber == 10) {
        ProfileManager* profiles = Profiles();
        if (profiles && profiles->mProfile.miniGameTutorialShown == 0) {
            mSignals.AddSignal("minigame", 50);
            mSignals.Start();
        }
    }
    mTimer.listener = this;
    mTimer.Setup(0, 0, kPeriodMs, kPeriodMs);
    mTimer.Start();
}

LoadLevelDlg::~LoadLevelDlg()
{
    if (mHoldsGroup && --gBriefingsHoldingGroup == 0 && mApp && mApp->mResourceManager)
        mApp->mResourceManager->UnloadGroup("LEVEL_LOAD_MENU");
}

template <class T>
T* LoadLevelDlg::FindTyped(const std::string& id) const
{
    auto* control = dynamic_cast<T*>(FindControl(id).Get());
    if (!control)
        FatalDataError("Dialog '" + mDialogName + "' has no suitable control '" + id + "'");
    return control;
}

void LoadLevelDlg::Prepare()
{
    mApp->mResourceManager->LoadResources("LEVEL_LOAD_MENU");
    if (!mHoldsGroup) {
        mHoldsGroup = true;
        ++gBriefingsHoldingGroup;
    }
    SetupFromXml();
    mMouseVisible = true;
    if (ProfileManager* profiles = Profiles())
        profiles->LoadProfile();
    mLevelText = FindTyped<NText>("idLevel");
    mPretext = FindTyped<NText>("idPretext");
    mTasks = FindTyped<NText>("idTasks");
    mProgressBar = FindTyped<NProgressBar>("idProgressBar");
    if (mMinigame) {
        ShowMinigamePages();
        return;
    }
    IGameApp* game = GetGameApp();
    SharedPtr<LevelData> data = game ? game->GetLevelData() : SharedPtr<LevelData>();
    std::string fault;
    if (!data) {
        fault = "no level data";
    } else if (!LoadLevelData(*data, mLevelNumber, FormatString("%02d", mLevelNumber))) {
        fault = data->error.empty() ? "level " + std::to_string(mLevelNumber) + " did not load" : data->error;
    } else {
        // A file that parses but holds no level is named here, before its board is laid.
        fault = data->MissingForBoard("level" + FormatString("%02d", mLevelNumber));
        for (const std::string* group : {&data->resSection, &data->episodeSection})
            if (fault.empty() && !mApp->mResourceManager->LoadResources(*group)) {
                fault = mApp->mResourceManager->GetErrorText();
                if (fault.empty())
                    fault = "resource group '" + plat::ExcerptCp1251(*group) + "' did not load";
            }
        if (fault.empty())
            fault = data->MissingPictures(
                "level" + FormatString("%02d", mLevelNumber),
                [](const std::string& id) { return LookupImage(id, false) != nullptr; });
    }
    // A level of the campaign is needed content: its file or a picture of its groups that does
    // not load ends the program with the file named. Only a number past the campaign has no level.
    if (!fault.empty() && data && mLevelNumber >= 1 && mLevelNumber <= ProfileManager::kLevelCount)
        FatalDataError(fault);
    mLevelText->SetText(FormatString(L"%s %d", LookupString("LOADING_LEVEL_NUMBER").c_str(), mLevelNumber));
    if (!fault.empty()) {
        mNotAvailable = true;
        TraceToFile("level briefing " + std::to_string(mLevelNumber) + ": " + fault + "; the level is not available");
        mPretext->SetText(LookupString("LEVEL_NOT_AVAILABLE"));
        mTasks->SetText(L"");
        return;
    }
    const std::string pretext = GetPretext();
    if (!pretext.empty())
        mPretext->SetText(LookupString(pretext));
    mTasks->SetText(data->GetTasksText());
    // The map of the level's land: the episode's own picture where it has one, else the meadows'.
    if (Image* land = LookupImage("IMAGE_LLOAD_MAP_" + data->episodeSection, false))
        FindTyped<NImage>("idBoardImage")->mImage = land;
}

std::string LoadLevelDlg::GetPretext() const
{
    IGameApp* game = GetGameApp();
    SharedPtr<LevelData> data = game ? game->GetLevelData() : SharedPtr<LevelData>();
    if (!data)
        return std::string();
    const auto found = data->settings.find("pretext");
    return found == data->settings.end() || !found->second ? std::string() : found->second->GetString();
}

void LoadLevelDlg::ShowMinigamePages()
{
    Image* picture = LookupImage("IMAGE_LLOAD_MINIGAME_TUTORIAL", true);
    for (size_t i = 0; i < 3; ++i) {
        mMinigameImages[i] = FindTyped<NImage>("idMinigameImage" + std::to_string(i + 1));
        mMinigameTexts[i] = FindTyped<NText>("idMinigameText" + std::to_string(i + 1));
    }
    mLevelText->SetText(LookupString("LOADING_MINIGAME"));
    mPretext->SetText(L"");
    mTasks->SetText(L"");
    FindTyped<NText>("idTask")->SetText(L"");
    // The board level's picture would cover the pages' pictures.
    FindTyped<NImage>("idBoardImage")->mImage = nullptr;
    struct Page
    {
        int32_t cels[3];
        const char* texts[3];
    };
    // The third picture of each page is the colour to collect, which the level's entry names.
    static constexpr Page kPages[] = {
        {{0, 1, -1}, {"BLAST_LOAD_1", "BLAST_LOAD_2", "BLAST_LOAD_3"}},
        {{3, 1, -1}, {"BLAST_LOAD_4", "BLAST_LOAD_2", "BLAST_LOAD_3"}},
        {{4, 3, -1}, {"BLAST_LOAD_5", "BLAST_LOAD_4", "BLAST_LOAD_3"}},
        {{4, 3, -1}, {"BLAST_LOAD_5", "BLAST_LOAD_4", "BLAST_LOAD_3"}},
    };
    for (NImage* image : mMinigameImages)
        image->mImage = picture;
    const int32_t page = mLevelNumber / 10;
    if (page < 1 || page > 4)
        return;
    BlastLevel level;
    LoadBlastLevels(mLevelNumber, level);
    for (size_t i = 0; i < 3; ++i) {
        const int32_t cel = kPages[page - 1].cels[i];
        mMinigameImages[i]->mCel = cel < 0 ? CollectCel(level.collectKind) : cel;
        mMinigameTexts[i]->SetText(LookupString(kPages[page - 1].texts[i]));
    }
}

void LoadLevelDlg::OnUpdate()
{
    if (!mVisible)
        return;
    NDialog::OnUpdate();
    SharedPtr<DialogManager> router = GetDialogManager();
    if (router && router->mIntroductionOpen)
        return;
    mTimer.Update(10);
    if (mTimer.IsRunning() && mProgressBar)
        mProgressBar->SetProgress(float(mTimer.elapsed) / float(mTimer.period));
}

void LoadLevelDlg::OnGenerate()
{
    mReady = true;
    if (mProgressBar)
        mProgressBar->GetCaption().SetText(LookupString("CLICK_TO_CONTINUE_2"));
}

void LoadLevelDlg::OnMouseDown(int32_t /*x*/, int32_t /*y*/, int32_t /*clickCode*/) { Continue(); }

void LoadLevelDlg::OnControlSignal(NControl* /*sender*/, const std::string& signal, const std::string& value)
{
    if (signal == "keycode" && (value == "escape" || value == "enter"))
        Continue();
}

void LoadLevelDlg::Continue()
{
    if (!mReady)
        return;
    SharedPtr<DialogManager> router = GetDialogManager();
    if (!router)
        return;
    if (mNotAvailable)
        router->ShowMap(false);
    else if (mMinigame)
        router->ShowBlast(mLevelNumber);
    else
        router->StartLevel(mLevelNumber);
}

void LoadLevelDlg::OnSignal(std::string /*generatorName*/, std::string signalName)
{
    if (signalName != "minigame")
        return;
    if (ProfileManager* profiles = Profiles()) {
        profiles->mProfile.miniGameTutorialShown = 1;
        profiles->SaveProfile();
    }
    if (SharedPtr<DialogManager> router = GetDialogManager())
        router->ShowBlastBefore();
}

} // namespace Kit
