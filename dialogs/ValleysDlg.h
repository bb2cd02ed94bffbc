// The valleys screen: the valley field with Next and Back, both leading to the world map. Opened
// from the world map to browse the valley, or after a level to reveal what it unlocked.
#pragma once

#include "dialogs/NDialog.h"

#include <cstdint>

namespace Kit {

class NButton;
class NValleyField;

// 0 browsing from the world map, 1 after a level.
enum ValleyScreenMode : int32_t
{
    ValleyBrowsing = 0,
    ValleyAfterLevel = 1
};

class ValleysDlg : public NDialog
{
public:
    // Built from "ValleysMenu" at once; a description without "idBack" or "idNext" throws
    // yasper::NullPointerException.
    ValleysDlg(AppBase* app, int32_t mode, bool expert);
    ~ValleysDlg() override;

    // The dialog, its backdrop and its controls, except Next and Back, which keep what the mode
    // and the reveal gave them.
    void SetShown(bool shown) override;
    // Escape and Enter do nothing here.
    void OnKeyDown(int32_t /*key*/) override {}
    // The field (below the buttons), the background loop and, when no music was started, the menu song.
    void Prepare() override;
    // Browsing shows only Back, after a level only Next.
    void OnBecameCurrent() override;
    // The board is emptied and every control goes, the field with them.
    void Release() override;
    void OnButtonClicked(ButtonWidget* button) override;

    NValleyField* mField = nullptr;
    int32_t mMode = ValleyBrowsing;
    bool mExpert = false;
    NButton* mBack = nullptr;
    NButton* mNext = nullptr;
};

} // namespace Kit
