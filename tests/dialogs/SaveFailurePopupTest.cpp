// A new player that cannot be stored: the players popup's name popup closes and a message says
// so; the list on disk stays as it was.
#include "dialogs/EnterNameDlg.h"
#include "dialogs/MsgDlg.h"
#include "dialogs/ProfilesDlg.h"

#include "PlayerDialogsSupport.h"

#include "duzeze/appframework/core/Common.h"
#include "tavro/NButton.h"
#include "tavro/NEdit.h"
#include "tavro/NText.h"

#include <filesystem>
#include <string>

namespace {

using playertest::Bytes;
using playertest::PlayerDialogs;
using playertest::ReadBytes;
using playertest::WriteBytes;

class SaveFailurePopup : public PlayerDialogs
{
};

TEST_F(SaveFailurePopup, ANewPlayerThatCannotBeStoredIsToldAndTheListStays)
{
    WriteBytes(folder / "users.dat", {3, 0, 'A', 'B', 'C'});
    router->ShowProfiles();
    auto& players = dynamic_cast<Kit::ProfilesDlg&>(*Top());
    Click(players, "idNewBtn");
    auto& popup = dynamic_cast<Kit::EnterNameDlg&>(*Top());
    Control<Kit::NEdit>(popup, "idEdit").SetText(L"XYZ");
    // From here on the list cannot be written: the data folder named is a file.
    const std::filesystem::path data = folder.Data();
    SetAppDataFolder((data / "users.dat").string() + "/");
    Click(popup, "idOkBtn");
    SetAppDataFolder(data.string() + "/");
    FinishFades();
    ASSERT_EQ(Top()->mName, "MessageMenu") << ::testing::PrintToString(TopNames());
    auto& message = dynamic_cast<Kit::MsgDlg&>(*Top());
    ASSERT_NE(message.mHeaderText, nullptr);
    EXPECT_EQ(message.mHeaderText->mText, LookupString("PLAYER_NOT_STORED"));
    EXPECT_EQ(ReadBytes(folder / "users.dat"), (Bytes{3, 0, 'A', 'B', 'C'}));
    EXPECT_EQ(profiles.GetUserName(), L"");
}

} // namespace
