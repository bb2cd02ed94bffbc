// The name popup: what it lets into the field, its initial text, what confirm and cancel do for
// each purpose, and a name that is taken.
#include "PlayerDialogsSupport.h"

#include "dialogs/EnterNameDlg.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NEdit.h"

namespace {

using playertest::PlayerDialogs;
using playertest::ResultLog;
using playertest::Type;

// Opens the name popup through the router with `log` as its receiver, then works on its edit field
// and buttons. The filter tests put a text in the field and ask AcceptChar or AcceptText directly;
// others send keys and clicks and read GetName(), the log and the router's stack. What the filter
// answers depends on the text already in the field, so that text is set before the question. In
// the last test the profile manager opens the popup itself and is its receiver.
class EnterNameDlgTest : public PlayerDialogs
{
protected:
    ResultLog log;

    // The reference cast throws when the dialog on top is of another type, so a test never goes on
    // with the wrong popup.
    Kit::EnterNameDlg& Show(const std::string& purpose, const std::wstring& name = L"")
    {
        router->ShowEnterName(&log, purpose, name);
        return dynamic_cast<Kit::EnterNameDlg&>(*Top());
    }
    static Kit::NEdit& Field(Kit::EnterNameDlg& dialog) { return Control<Kit::NEdit>(dialog, "idEdit"); }
    static void TypeAll(Kit::EnterNameDlg& dialog, const std::wstring& text)
    {
        for (wchar_t ch : text)
            Type(Field(dialog), ch);
    }
};

TEST_F(EnterNameDlgTest, TypedLettersBecomeCapitalsAndRefusedOnesStayOut)
{
    Kit::EnterNameDlg& dialog = Show("new");
    EXPECT_EQ(dialog.GetName(), L"");
    EXPECT_EQ(&Field(dialog), Tree().mFocusWidget) << "the field has the keyboard";
    // The blank is refused without stopping the letter after it: a, b and c go in as ABC.
    TypeAll(dialog, L"ab c");
    EXPECT_EQ(dialog.GetName(), L"ABC");
    // The initial text is selected: the first key replaces it.
    Kit::EnterNameDlg& named = Show("edit", L"XYZ");
    TypeAll(named, L"q");
    EXPECT_EQ(named.GetName(), L"Q");
    Click(named, "idCancelBtn");

    // Emptied first, so that the ABC typed above has no part in the answer.
    Field(dialog).SetText(L"");
    EXPECT_TRUE(dialog.AcceptChar("idEdit", L'\x0436'));
    Field(dialog).mString = L"\x0436";
    std::wstring text = Field(dialog).mString;
    // AcceptText rewrites the string it is given, so the result is read from the copy and not from
    // the field.
    EXPECT_TRUE(dialog.AcceptText("idEdit", text));
    EXPECT_EQ(text, L"\x0416"); // ж becomes Ж
}

TEST_F(EnterNameDlgTest, WideLettersLeaveLessRoom)
{
    Kit::EnterNameDlg& dialog = Show("new");
    // Five W leave room for two narrow letters: A and B are let in, then C is refused at seven
    // characters, short of the nine a narrow name may have.
    Field(dialog).SetText(L"WWWWW");
    EXPECT_TRUE(dialog.AcceptChar("idEdit", L'A'));
    Field(dialog).SetText(L"WWWWWA");
    EXPECT_TRUE(dialog.AcceptChar("idEdit", L'B'));
    Field(dialog).SetText(L"WWWWWAB");
    EXPECT_FALSE(dialog.AcceptChar("idEdit", L'C'));
    // A sixth W uses up what was left: not even one A fits behind it.
    Field(dialog).SetText(L"WWWWWW");
    EXPECT_FALSE(dialog.AcceptChar("idEdit", L'A'));
    // Wide Cyrillic letters count like W: five leave room, the sixth closes the field.
    Field(dialog).SetText(L"\x0416\x041C\x0424\x0426\x0428");
    EXPECT_TRUE(dialog.AcceptChar("idEdit", L'A'));
    Field(dialog).SetText(L"\x0416\x041C\x0424\x0426\x0428\x0429");
    EXPECT_FALSE(dialog.AcceptChar("idEdit", L'A'));
    // The field's text is made capitals before the count: lower-case w counts as W.
    Field(dialog).SetText(L"wwwwww");
    EXPECT_FALSE(dialog.AcceptChar("idEdit", L'A'));
    EXPECT_EQ(dialog.GetName(), L"WWWWWW");
}

TEST_F(EnterNameDlgTest, TheFieldHoldsNineCharactersButKeepsALongerInitialName)
{
    Kit::EnterNameDlg& dialog = Show("edit", L"ABCDEFGHIJKL");
    EXPECT_EQ(dialog.GetName(), L"ABCDEFGHIJKL");
    // The cursor goes to the end with no selection; otherwise X would replace the initial name
    // instead of being added to it.
    Field(dialog).mCursorPos = 12;
    Field(dialog).mHilitePos = -1;
    Type(Field(dialog), L'X');
    // Twelve letters and X make thirteen. The cut to nine keeps ABCDEFGHI, so X is lost with the
    // J, K and L, and the first key shortens a name that was too long.
    EXPECT_EQ(dialog.GetName(), L"ABCDEFGHI");

    Field(dialog).SetText(L"ABCDEFGHI");
    Field(dialog).mCursorPos = 9;
    Field(dialog).mHilitePos = -1;
    Type(Field(dialog), L'J');
    EXPECT_EQ(dialog.GetName(), L"ABCDEFGHI");
}

TEST_F(EnterNameDlgTest, TheRefusedCharacters)
{
    Kit::EnterNameDlg& dialog = Show("new");
    // Looping over a std::wstring leaves out the literal's closing zero, which a loop over the
    // bare array would test too. The field stays empty, so a refusal is due to the character and
    // not to the room.
    for (wchar_t ch : std::wstring(L" \"#$%&()*+,-./:;<>?@\\^`|"))
        EXPECT_FALSE(dialog.AcceptChar("idEdit", ch)) << int(ch);
    for (wchar_t ch : std::wstring(L"!'=[]{}_~A1"))
        EXPECT_TRUE(dialog.AcceptChar("idEdit", ch)) << int(ch);
    for (wchar_t ch : {L'\x00C9', L'\x4E2D', L'\x0001', L'\x007F'})
        EXPECT_FALSE(dialog.AcceptChar("idEdit", ch)) << int(ch);
}

TEST_F(EnterNameDlgTest, APastedNameLosesItsRefusedCharacters)
{
    Kit::EnterNameDlg& dialog = Show("new");
    app.CopyToClipboard("a b");
    // 22 is the character of Ctrl+V. The paste is not refused as a whole: "a b" loses its blank
    // and the rest is made capitals.
    Field(dialog).ProcessKey(0, 22);
    EXPECT_EQ(dialog.GetName(), L"AB");
}

TEST_F(EnterNameDlgTest, AFirstNameCannotBeCancelled)
{
    size_t answers = 0;
    for (const char* purpose : {"first_profile", "need_one_profile"}) {
        SCOPED_TRACE(purpose);
        Kit::EnterNameDlg& dialog = Show(purpose);
        EXPECT_EQ(dialog.GetName(), LookupString("DEFAULT_USER_NAME"));
        EXPECT_TRUE(Control<Kit::Widget>(dialog, "idCancelBtn").mDisabled);
        dialog.OnKeyDown(27);
        // Click calls the dialog's handler directly, past the button's disabled state, so the
        // dialog itself has to ignore the cancel.
        Click(dialog, "idCancelBtn");
        EXPECT_TRUE(IsOpen(&dialog));
        // Compared before the increment: no answers in the first pass, one in the second. Neither
        // Escape nor the click has told the receiver anything.
        EXPECT_EQ(log.results.size(), answers++);
        // Q1 and Q2 give each pass its own name, so the second cannot be refused as taken.
        Field(dialog).SetText(L"Q" + std::wstring(purpose[0] == 'f' ? L"1" : L"2"));
        Click(dialog, "idOkBtn");
        EXPECT_FALSE(IsOpen(&dialog));
    }
    EXPECT_EQ(log.results, (std::vector<std::string>{"first_profile ok", "need_one_profile ok"}));
    // A given name is kept.
    EXPECT_EQ(Show("first_profile", L"ANNA").GetName(), L"ANNA");
}

TEST_F(EnterNameDlgTest, CancelTellsTheReceiverAndCloses)
{
    Kit::EnterNameDlg& dialog = Show("new");
    EXPECT_FALSE(Control<Kit::Widget>(dialog, "idCancelBtn").mDisabled);
    EXPECT_EQ(dialog.GetName(), L"");
    dialog.OnKeyDown(27);
    EXPECT_FALSE(IsOpen(&dialog));
    EXPECT_EQ(log.results, std::vector<std::string>{"new cancel"});
    EXPECT_EQ(router->GetStackSize(), 1u);
}

TEST_F(EnterNameDlgTest, ATakenNameEmptiesTheFieldAndSaysSo)
{
    ASSERT_TRUE(profiles.AddUser(L"ABC"));
    Kit::EnterNameDlg& dialog = Show("new");
    TypeAll(dialog, L"abc");
    Field(dialog).ProcessKey(13, 0); // Enter in the field
    EXPECT_TRUE(IsOpen(&dialog));
    EXPECT_EQ(dialog.GetName(), L"");
    EXPECT_EQ(Top()->mName, "MessageMenu");
    EXPECT_TRUE(log.results.empty());

    // An empty name does nothing at all.
    Click(*Top(), "idOkBtn");
    const size_t depth = router->GetStackSize();
    // The refusal left the field empty, so this click confirms an empty name. The depth was read
    // after the message closed, so a new popup would show as a deeper stack.
    Click(dialog, "idOkBtn");
    EXPECT_EQ(router->GetStackSize(), depth);
    EXPECT_TRUE(IsOpen(&dialog));

    // Renaming to the same name is refused as well.
    Kit::EnterNameDlg& edit = Show("edit", L"ABC");
    Click(edit, "idOkBtn");
    EXPECT_EQ(edit.GetName(), L"");
    EXPECT_EQ(Top()->mName, "MessageMenu");
}

TEST_F(EnterNameDlgTest, TheFirstProfileComesFromTheProfileManager)
{
    // Every load with no user asks again.
    profiles.LoadProfile();
    ASSERT_EQ(Top()->mName, "EnterNameMenu");
    Kit::NDialog* first = Top();
    profiles.LoadProfile();
    ASSERT_EQ(Top()->mName, "EnterNameMenu");
    EXPECT_NE(Top(), first);
    auto& dialog = dynamic_cast<Kit::EnterNameDlg&>(*Top());
    EXPECT_EQ(dialog.GetPurpose(), "first_profile");
    EXPECT_EQ(dialog.GetResultReceiver(), &profiles);

    Field(dialog).SetText(L"ABC");
    // Confirming hands the name to the manager, which stores the user list and the "UserName"
    // setting at once but does not write a profile file yet.
    Click(dialog, "idOkBtn");
    EXPECT_EQ(profiles.GetUserName(), L"ABC");
    EXPECT_EQ(playertest::ReadBytes(folder / "users.dat"), (playertest::Bytes{3, 0, 'A', 'B', 'C'}));
    std::string stored;
    ASSERT_TRUE(app.ConfigReadString("UserName", stored));
    EXPECT_EQ(stored, "ABC");
    EXPECT_FALSE(std::filesystem::exists(folder / "profile_ABC.dat"));
    EXPECT_EQ(profiles.mProfile.fourthFlag, 1); // an empty profile
}

} // namespace
