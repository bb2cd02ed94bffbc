// The screen and popup router: one screen at a time behind a fade to black, popups stacked over
// it, a running level or blast game paused while popups cover it, and the menu music.
#pragma once

#include "dialogs/DialogKind.h"

#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class AppBase;
class IDialogResult;
class Image;
class NDialog;

class DialogManager : public tween::TweenerListener
{
public:
    explicit DialogManager(AppBase* app);
    // Deletes a scheduled screen that was never shown; deletes no other dialog.
    ~DialogManager() override;
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // The one router, or null.
    static DialogManager* Instance();
    // A dialog is being deleted: its stack entries keep their places and kinds without a dialog,
    // and the fields that named it forget it.
    static void OnDialogDestroyed(NDialog* dialog);

    // ----- screens (behind a fade) -----
    void ShowMainMenu(bool showHighscores);
    void ShowMap(bool stopMusic);
    void ShowValleys(int32_t valleyMode, bool expert);
    void ShowLoadLevel(int32_t levelIndex);
    void ShowBlast(int32_t levelIndex);
    void ShowComics(const std::string& comicsName);
    void StartLevel(int32_t levelIndex);
    // The same level (or blast level) again.
    void ReplayLevel();

    // ----- popups (at once) -----
    void ShowGameMenu();
    void ShowOptions();
    void ShowExit();
    void ShowValleyTutorial();
    void ShowBlastBefore();
    void ShowTutorial(const std::string& imageId, const std::string& textId);
    void ShowYesNo(IDialogResult* result, const std::string& purpose, const std::string& textId);
    void ShowTimeOut();
    void ShowTimeOutMini(IDialogResult* result);
    void ShowStatistics(int32_t levelNumber);
    void ShowHighscores();
    void ShowProfiles();
    void ShowItemInfo(Image* image, int32_t cel, const std::wstring& text);
    void ShowEnterName(IDialogResult* result, const std::string& purpose, const std::wstring& name);
    // The message of the text id; `insert` (when given) takes the place of the text's "%s".
    void ShowMessage(const std::string& textId, const std::wstring& insert = std::wstring());

    // Pops the top entry (the popup has removed itself) and returns to the entry below; with
    // fewer than two entries it writes a trace line and does nothing.
    void Back();
    // Records a dialog with its kind; a screen kind empties the stack first.
    void Push(DialogKind kind, NDialog* dialog);
    // The tween library's completion: the fade to black or back has ended.
    void OnFadeFinished(const tween::TweenerParam& param);
    void OnTweenComplete(const tween::TweenerParam& param) override { OnFadeFinished(param); }

    NDialog* GetCurrentScreen() const { return mCurrentScreen; }
    size_t GetStackSize() const { return mDialogs.size(); }
    NDialog* GetStackDialog(size_t index) const { return mDialogs[index]; }
    DialogKind GetStackKind(size_t index) const { return mKinds[index]; }
    const tween::TweenerParam& GetFadeIn() const { return mFadeIn; }
    const tween::TweenerParam& GetFadeOut() const { return mFadeOut; }

    AppBase* mApp = nullptr;
    DialogKind mPendingChange = DialogKind::None;
    int32_t mReplayMarker = 0;
    NDialog* mLastPushed = nullptr;
    DialogKind mLastPushedKind = DialogKind::None;
    int32_t mLevelIndex = 0;
    int32_t mValleyMode = 0;
    bool mExpertFlag = false;
    bool mValleyTutorialOpen = false;
    bool mIntroductionOpen = false;
    std::wstring mEditedName;
    // A message (its text id) to show once the popup on top has closed: set while that popup
    // reports its result, shown by its closing.
    std::string mMessageAfterPopup;
    // What takes the place of that message's "%s" (a file's name, say).
    std::wstring mMessageInsertAfterPopup;
    DialogKind mNextKind = DialogKind::None;
    NDialog* mNextDialog = nullptr;
    NDialog* mCurrentScreen = nullptr;

private:
    using Entry = std::pair<DialogKind, NDialog*>;

    void RequestScreen(DialogKind kind, NDialog* dialog);
    void StartFade();
    void OnDarkened();
    void ShowNextDialog();
    void PushEntry(DialogKind kind, NDialog* dialog, bool withSound);
    void Clear();
    void ShowPopup(DialogKind kind, NDialog* popup);
    // The popups of the stack that are still in the application, bottom first.
    std::vector<Entry> OpenPopups() const;
    // Pushes them again above the new screen, raised over it, the topmost with the focus.
    void ReopenPopups(const std::vector<Entry>& popups);

    std::vector<NDialog*> mDialogs;
    std::vector<DialogKind> mKinds;
    tween::TweenerParam mFadeIn;
    tween::TweenerParam mFadeOut;
};

// The game application's router (empty before it exists).
SharedPtr<DialogManager> GetDialogManager();

} // namespace Kit
