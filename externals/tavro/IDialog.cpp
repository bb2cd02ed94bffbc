/*
 * Passes only a name and the modality on to the framework dialog.
 */
#include "tavro/IDialog.h"

namespace Kit {

IDialog::IDialog(const std::string& name, bool modal)
    : Dialog(nullptr, nullptr, name, modal, std::wstring(), std::wstring(), std::wstring(), 0)
{
}

} // namespace Kit
