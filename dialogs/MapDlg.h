// The world map screen: the map field, the start button (briefing of the selected point), the
// valleys button and the way back to the main menu; one of the places where the typed code turns
// the developer mode on.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class NButton;
class NMapField;

class MapDlg : public NDialog
{
public:
    explicit MapDlg(AppBase* app);
    ~MapDlg() override = default;

    // The controls, the map field below them, the progress summary stored, the background loop
    // and (when no music was started) the menu song.
    void Prepare() override;
    // The valleys button only with an expert result on a board level.
    void OnBecameCurrent() override;
    void OnButtonClicked(ButtonWidget* button) override;
    // "dot_doubleclick" opens the briefing of the point; everything else does nothing.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    // The briefing of level number + 1 (a negative number counts as 0).
    void OpenLevelBriefing(int32_t number);
    void OnChar(wchar_t ch) override;
    // The base's keys, then the typed code.
    void OnKeyDown(int32_t key) override;

    NMapField* mMapField = nullptr;
    NButton* mValleysButton = nullptr;
};

} // namespace Kit
