// Every popup the game shows is as tall as what it holds: built from the shipped dialog file with
// each text and picture the game gives it (the tutorial pages of every level, the valley's page, the
// messages and questions, the time-outs, the cave finds, the mini-game's introduction and the menus'
// popups), in both string tables, none has a band across it that nothing reaches into taller than a
// quarter of its height, and no text runs out of its box.
#include "MapTestSupport.h"
#include "PopupBands.h"

#include "dialogs/BlastDlg.h"
#include "dialogs/ExitDlg.h"
#include "dialogs/EnterNameDlg.h"
#include "dialogs/GameMenuDlg.h"
#include "dialogs/HighscoresDlg.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/ProfilesDlg.h"
#include "dialogs/ItemInfoDlg.h"
#include "dialogs/MsgDlg.h"
#include "dialogs/TimeOutDlg.h"
#include "dialogs/TimeOutMiniDlg.h"
#include "dialogs/TutorialDlg.h"
#include "dialogs/ValleyTutorialDlg.h"
#include "dialogs/YesNoDlg.h"

#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// A popup as the game opens it: what it is called here and how it is built.
struct PopupCase
{
    std::string label;
    std::function<std::unique_ptr<Kit::NDialog>(Kit::AppBase*)> make;
};

// The tutorial pages of every level that has them (picture and text), in the file's order.
std::vector<std::pair<std::string, std::string>> TutorialPages()
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_file("res/xml/tutorial.xml"));
    std::vector<std::pair<std::string, std::string>> pages;
    for (pugi::xml_node level : document.child("tutorials").children("level"))
        for (pugi::xml_node page : level.children("t"))
            pages.emplace_back(page.attribute("image").value(), page.attribute("text").value());
    return pages;
}

// The cave finds (picture and text): the template's and those the levels give their caves (with the
// template's picture where a level names none).
std::vector<std::pair<std::string, std::string>> CaveFinds()
{
    pugi::xml_document templates;
    EXPECT_TRUE(templates.load_file("res/xml/levels/templates.xml"));
    const pugi::xml_node shared = templates.select_node("//gamevalues[@dialog_text]").node();
    EXPECT_TRUE(shared);
    std::vector<std::pair<std::string, std::string>> finds = {
        {shared.attribute("dialog_image").value(), shared.attribute("dialog_text").value()}};
    for (const auto& entry : std::filesystem::directory_iterator("res/xml/levels")) {
        pugi::xml_document level;
        if (entry.path().filename().string().rfind("level", 0) != 0 || !level.load_file(entry.path().c_str()))
            continue;
        for (pugi::xpath_node found : level.select_nodes("//item[@dialog_text]")) {
            const pugi::xml_node item = found.node();
            finds.emplace_back(item.attribute("dialog_image").as_string(finds[0].first.c_str()),
                               item.attribute("dialog_text").value());
        }
    }
    EXPECT_GT(finds.size(), 1u);
    return finds;
}

std::vector<PopupCase> Popups()
{
    using Made = std::unique_ptr<Kit::NDialog>;
    std::vector<PopupCase> cases;
    for (const auto& page : TutorialPages())
        cases.push_back({"tutorial " + page.second, [page](Kit::AppBase* app) -> Made {
                             return std::make_unique<Kit::TutorialDlg>(app, nullptr, page.first, page.second);
                         }});
    cases.push_back({"valley tutorial", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::ValleyTutorialDlg>(app); }});
    for (const char* text : {"ENTER_ANOTHER_NAME", "PLAYER_NOT_STORED"})
        cases.push_back({std::string("message ") + text,
                         [text](Kit::AppBase* app) -> Made { return std::make_unique<Kit::MsgDlg>(app, text); }});
    // The file in the way of a rename, with the longest names the name popup lets through.
    for (const wchar_t* file : {L"profile_WWWWQQQQQ.dat", L"profile_\x0416\x0416\x0416\x0416\x0414\x0414\x0414\x0414\x0414.dat"})
        cases.push_back({"message PROFILE_IN_THE_WAY", [file](Kit::AppBase* app) -> Made {
                             return std::make_unique<Kit::MsgDlg>(app, "PROFILE_IN_THE_WAY", file);
                         }});
    cases.push_back({"question PROFILES_SURE_DELETE", [](Kit::AppBase* app) -> Made {
                         return std::make_unique<Kit::YesNoDlg>(app, nullptr, "remove_profile", "PROFILES_SURE_DELETE");
                     }});
    cases.push_back({"exit question", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::ExitDlg>(app); }});
    cases.push_back({"time-out", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::TimeOutDlg>(app); }});
    cases.push_back({"mini-game time-out",
                     [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::TimeOutMiniDlg>(app, nullptr); }});
    for (const auto& find : CaveFinds())
        cases.push_back({"cave find " + find.second, [find](Kit::AppBase* app) -> Made {
                             return std::make_unique<Kit::ItemInfoDlg>(app, LookupImage(find.first, true), 0,
                                                                       LookupString(find.second));
                         }});
    cases.push_back({"mini-game introduction", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::BlastBeforeDlg>(app); }});
    cases.push_back({"pause menu", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::GameMenuDlg>(app); }});
    cases.push_back({"options", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::OptionsDlg>(app); }});
    cases.push_back({"name", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::EnterNameDlg>(app, nullptr, "new", L"ABC"); }});
    cases.push_back({"players", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::ProfilesDlg>(app); }});
    cases.push_back({"high scores", [](Kit::AppBase* app) -> Made { return std::make_unique<Kit::HighscoresDlg>(app); }});
    return cases;
}

class PopupBands : public maptest::MapFront
{
protected:
    PopupBands()
    {
        for (const char* group : {"TUTORIAL", "EP01"})
            EXPECT_TRUE(app.mResourceManager->LoadResources(group)) << group;
    }
};

TEST_F(PopupBands, NoPopupHasAnEmptyBandOverAQuarterOfItsHeight)
{
    const std::vector<PopupCase> cases = Popups();
    ASSERT_GT(cases.size(), 40u);
    for (const char* strings : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"}) {
        app.mStringProperties.clear();
        app.mStringsFile = strings;
        ASSERT_TRUE(app.LoadStringTable()) << strings;
        for (const PopupCase& c : cases) {
            SCOPED_TRACE(std::string(strings) + ": " + c.label);
            std::unique_ptr<Kit::NDialog> popup = c.make(&app);
            const popuptest::Band band = popuptest::TallestEmptyBand(*popup);
            EXPECT_LE(band.height, popup->mHeight / 4)
                << "an empty band from y " << band.top << " for " << band.height << " of " << popup->mHeight;
        }
    }
}

} // namespace
