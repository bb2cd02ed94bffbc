// The high-score popup: the seven best rows of the table.
#pragma once

#include "dialogs/NDialog.h"

namespace Kit {

class HighscoresDlg : public NDialog
{
public:
    static constexpr int kRows = 7;

    // Built from "HighscoresMenu"; "idN1".."idN7" get the names and "idV1".."idV7" the scores.
    explicit HighscoresDlg(AppBase* app);
    ~HighscoresDlg() override;

    // Escape and Enter close.
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    // "idOkBtn" closes.
    void OnButtonClicked(ButtonWidget* button) override;
};

} // namespace Kit
