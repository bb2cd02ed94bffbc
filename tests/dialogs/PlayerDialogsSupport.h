// The surroundings of the player-dialog tests: a fresh per-user data folder (made before the
// profile manager of the front-end surroundings), the test dialogs file,
// and a screen below the popups.
#pragma once

#include "FrontEndTestSupport.h"
#include "PlayerTestSupport.h"

#include "dialogs/IDialogResult.h"

#include "duzeze/appframework/widgets/EditWidget.h"

#include <string>
#include <vector>

namespace playertest {

// Holds the data folder; a base class so that it exists before the front end's profile manager.
struct DataFolderFirst
{
    DataFolder folder;
};

class PlayerDialogs : public DataFolderFirst, public frontendtest::FrontEnd
{
protected:
    // A blast screen below every popup.
    PlayerDialogs()
    {
        router->ShowBlast(1);
        FinishFades();
        game.Take();
    }

    Kit::NDialog* Top() { return router->GetStackDialog(router->GetStackSize() - 1); }
    // Whether the application still holds the dialog.
    bool IsOpen(Kit::NDialog* dialog) { return app.GetDialog(dialog->mName) == dialog; }
    std::vector<std::string> TopNames()
    {
        std::vector<std::string> names;
        for (size_t i = 0; i < router->GetStackSize(); ++i)
            names.push_back(router->GetStackDialog(i) ? router->GetStackDialog(i)->mName : "-");
        return names;
    }
};

// Writes down the results, with the name the sender held when it told.
struct ResultLog : Kit::IDialogResult
{
    std::vector<std::string> results;
    void OnDialogResult(Kit::NDialog* sender, std::string purpose, std::string result) override
    {
        results.push_back(purpose + " " + result + (sender ? "" : " (no sender)"));
    }
};

// Types a character into an edit field as the keyboard does (the key, then the character).
inline void Type(Kit::EditWidget& edit, wchar_t ch) { edit.ProcessKey(0, ch); }

} // namespace playertest
