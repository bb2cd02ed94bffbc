// The blast game screen.
#include "dialogs/BlastDlg.h"

#include "dialogs/DialogManager.h"

namespace Kit {

BlastDlg::BlastDlg(AppBase* app, int32_t levelIndex) : NDialog(app, "BlastMenu", nullptr), mLevelIndex(levelIndex) {}

BlastDlg::~BlastDlg() = default;

void BlastDlg::Prepare() { SetupFromXml(); }

void BlastDlg::OpenGameMenu() { GetDialogManager()->ShowGameMenu(); }

} // namespace Kit
