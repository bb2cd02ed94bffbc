// The content check of the dialog file: "res/xml/dialogs.xml" is read as the program reads it and
// every dialog is built with the dialog viewer's host; the dialogs and controls the game finds by
// id are there with their types; every image, font, string and style it names exists; lists have
// fonts; colours carry "0x" and no number is zero-padded.
#include "tools/dialog_viewer/ViewerDialog.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/files/PropertiesParser.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/NButton.h"
#include "tavro/NCheckbox.h"
#include "tavro/NColumnPanel.h"
#include "tavro/NEdit.h"
#include "tavro/NImage.h"
#include "tavro/NList.h"
#include "tavro/NProgressBar.h"
#include "tavro/NSlider.h"
#include "tavro/NText.h"
#include "tavro/XmlDialogManager.h"

#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeindex>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path is relative to the source folder, which the fixture makes the current directory before
// any test body runs.
const char* const kDialogFile = "res/xml/dialogs.xml";

// The dialogs the game builds and the controls it finds in them by id, with their types.
using ControlTable = std::vector<std::pair<std::string, std::type_index>>;

// Pairs each id with the same type, so a table row needs to name the type once per group of
// controls.
std::vector<std::pair<std::string, std::type_index>> Ids(const std::vector<std::string>& ids, std::type_index type)
{
    std::vector<std::pair<std::string, std::type_index>> out;
    for (const std::string& id : ids)
        out.emplace_back(id, type);
    return out;
}

// Parts are appended in order without looking for duplicates, so an id listed twice would be
// checked twice.
ControlTable Join(std::initializer_list<ControlTable> parts)
{
    ControlTable all;
    for (const ControlTable& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The comparison by type_index is exact: a control of a class derived from one of these does not
// match.
const std::type_index kButton = typeid(Kit::NButton), kText = typeid(Kit::NText), kImage = typeid(Kit::NImage);

// Only the controls listed here are required. A dialog may hold further ones, and the file may
// hold further dialogs, without failing the test.
const std::map<std::string, ControlTable>& GameDialogs()
{
    // The table is built on the first call, which happens inside a test, when the type constants
    // above have been initialised.
    static const std::map<std::string, ControlTable> table = {
        {"MainMenu", Join({Ids({"idHelloText"}, kText), Ids({"idRibbon"}, kImage),
                           Ids({"idStartGame", "idChangePlayer", "idOptions", "idHighscores", "idExit"}, kButton)})},
        {"MapMenu", Ids({"idStartGame", "idValleys", "idBack"}, kButton)},
        {"ValleysMenu", Ids({"idBack", "idNext"}, kButton)},
        {"LoadLevelMenu", Join({Ids({"idLevel", "idPretext", "idTasks", "idTask"}, kText),
                                Ids({"idProgressBar"}, typeid(Kit::NProgressBar)),
                                Ids({"idMinigameImage1", "idMinigameImage2", "idMinigameImage3"}, kImage),
                                Ids({"idMinigameText1", "idMinigameText2", "idMinigameText3"}, kText)})},
        {"ComicsMenu", Join({Ids({"idText1", "idText2"}, kText), Ids({"idNextBtn", "idSkipBtn"}, kButton)})},
        {"StatisticsMenu", Join({Ids({"idResValue", "idBuildingsValue", "idTimeBonusValue", "idLevelScoreValue",
                                      "idTotalValue", "idResLabel", "idTasksLabel", "idTimeBonusLabel", "idHelpText"},
                                     kText),
                                 Ids({"idContinueBtn"}, kButton)})},
        {"GameMenu", Ids({"idContinueBtn", "idReplayBtn", "idSettingsBtn", "idBackToMapBtn", "idExitBtn"}, kButton)},
        {"OptionsDlg", Join({Ids({"idSound", "idMusic"}, typeid(Kit::NSlider)),
                             Ids({"idFullscreenBox", "idMuteSoundBox", "idCursorBox"}, typeid(Kit::NCheckbox)),
                             Ids({"idOk", "idCancel"}, kButton)})},
        {"ExitMenu", Ids({"idYesBtn", "idNoBtn"}, kButton)},
        {"YesNoMenu", Join({Ids({"idHeaderText"}, kText), Ids({"idYesBtn", "idNoBtn"}, kButton)})},
        {"MessageMenu", Join({Ids({"idHeaderText"}, kText), Ids({"idOkBtn"}, kButton)})},
        {"ItemInfoMenu", Join({Ids({"idTask"}, kText), Ids({"idImage"}, kImage), Ids({"idContinueBtn"}, kButton)})},
        {"TutorialMenu",
         Join({Ids({"idTutorialImage"}, kImage), Ids({"idTutorialText"}, kText), Ids({"idContinueBtn"}, kButton)})},
        {"ValleyTutorialMenu", Ids({"idContinueBtn"}, kButton)},
        {"TimeOutMenu", Ids({"idReplayBtn", "idExitBtn"}, kButton)},
        {"TimeOutMiniMenu", Ids({"idReplayBtn", "idSkipBtn", "idExitBtn"}, kButton)},
        {"EnterNameMenu", Join({Ids({"idEdit"}, typeid(Kit::NEdit)), Ids({"idOkBtn", "idCancelBtn"}, kButton)})},
        {"ProfilesMenu", Join({Ids({"idList"}, typeid(Kit::NList)),
                               Ids({"idNewBtn", "idEditBtn", "idRemoveBtn", "idOkBtn"}, kButton)})},
        {"HighscoresMenu", Join({Ids({"idN1", "idN2", "idN3", "idN4", "idN5", "idN6", "idN7", "idV1", "idV2", "idV3",
                                      "idV4", "idV5", "idV6", "idV7"},
                                     kText),
                                 Ids({"idOkBtn"}, kButton)})},
        {"BlastBeforeMenu", Ids({"idContinueBtn"}, kButton)},
        {"BlastMenu", Join({Ids({"idTaskText"}, kText), Ids({"idMenu"}, kButton)})},
    };
    return table;
}

// Fields the game makes itself; the file must not describe controls of these ids.
const std::set<std::string> kMadeByCode = {"idMainField", "idMapField", "idTipsField", "idValleyField",
                                           "idStatField"};

// Each test gets a fresh object of this class, and so its own application. The directory, the
// error hook and the message box handler are shared by the whole process, so the destructor puts
// them back for the tests that follow.
class DialogContent : public testing::Test
{
protected:
    // Members are initialised before the constructor body runs, so this still holds the directory
    // from before the change.
    fs::path previous = fs::current_path();
    Kit::AppBase app;
    // Setting the hook returns the one in force before, which is kept for the destructor. With the
    // throwing hook, faulty data arrives as an exception that a test can catch and report.
    Kit::FatalDataErrorHook hook = Kit::SetFatalDataErrorHook(Kit::ThrowFatalDataError);

    DialogContent()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        // The handler answers every message box with OK at once, so a run does not wait for
        // somebody to click.
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        // The screen test below compares dialog bounds with this same size, so the numbers there
        // must change along with these.
        app.mWidth = 1024;
        app.mHeight = 768;
    }
    ~DialogContent() override
    {
        // This body runs before the members are destroyed, so the application goes away with the
        // earlier hook and directory already back in place.
        Kit::SetFatalDataErrorHook(hook);
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }

    // The ids of a string table; with `load` its texts go into the application's table.
    std::set<std::string> Strings(const std::string& file, bool load)
    {
        std::set<std::string> ids;
        Kit::PropertyTables tables;
        // The parser hands over each string entry through this callback, so the ids are collected
        // while the file is being parsed, whether or not the texts are kept.
        tables.setString = [&](const std::string& id, const std::wstring& text) {
            ids.insert(id);
            if (load) app.SetString(id, text);
        };
        // Entries of the other kinds are accepted and dropped, since only the string ids matter
        // here.
        tables.addStringArray = [](const std::string&, const std::vector<std::string>&) {};
        tables.setBoolean = [](const std::string&, bool) {};
        tables.setInteger = [](const std::string&, int32_t) {};
        tables.setDouble = [](const std::string&, double) {};
        Kit::Buffer buffer;
        // As the function returns a set, it cannot use ASSERT; after a failed read it goes on and
        // returns whatever ids it got.
        EXPECT_TRUE(app.ReadBufferFromFile(file, &buffer)) << file;
        Kit::PropertiesParser parser(tables);
        EXPECT_TRUE(parser.ParseBuffer(buffer)) << file;
        return ids;
    }
    void LoadResources()
    {
        Kit::ResourceManager& rm = *app.mResourceManager;
        // The manifest has to be parsed first, because it defines the groups that the loop below
        // loads.
        ASSERT_TRUE(rm.ParseManifestFile("res\\xml\\resources.xml")) << rm.GetErrorText();
        // Sounds need a sound device; their own content check loads them.
        for (const auto& [group, records] : rm.GetGroups())
            if (group != "SOUNDS") {
                // Dialogs take their images and fonts from these groups, so each group must load
                // before a dialog is built.
                ASSERT_TRUE(rm.LoadResources(group)) << group << ": " << rm.GetErrorText();
            }
    }
};

// Every description below a control, depth first.
void Walk(const Kit::XmlControl& control, const std::function<void(const Kit::XmlControl&)>& visit)
{
    // The control passed in is visited too, before its children. Starting from a dialog therefore
    // also covers the dialog's own attributes.
    visit(control);
    for (const auto& child : control.GetChildren())
        Walk(*child, visit);
}

TEST_F(DialogContent, EveryDialogBuildsWithTheControlsTheGameFinds)
{
    // Resources and strings come before the manager and the dialogs, which refer to them by name.
    LoadResources();
    Strings("res\\xml\\string.xml", true);
    std::unique_ptr<Kit::XmlDialogManager> manager;
    try {
        // Faulty data in the file surfaces here as an exception, and FAIL ends the test because
        // nothing below can run without a manager. The pointer is declared outside the try block
        // so that it outlives it.
        manager = std::make_unique<Kit::XmlDialogManager>(&app, kDialogFile);
    } catch (const Kit::FatalDataException& e) {
        FAIL() << e.what();
    }
    // The file may describe more dialogs than the game's table lists; the loop over the table
    // further down names any that are absent.
    EXPECT_GE(manager->GetDialogs().size(), GameDialogs().size());
    for (const auto& [id, data] : manager->GetDialogs()) {
        std::unique_ptr<dialogviewer::ViewerDialog> dialog;
        try {
            // The callback does nothing, as no button is pressed here. A dialog whose resources
            // are missing is reported by its id, and the loop goes on to the next one.
            dialog = std::make_unique<dialogviewer::ViewerDialog>(data, [](const std::string&) {});
        } catch (const Kit::ResourceManagerException& e) {
            ADD_FAILURE() << id << ": " << e.mText;
            continue;
        }
        EXPECT_NE(dialog->mBackground, nullptr) << id << " has no \"bg\"";
        // The flag is read from the description, while the size and position compared with it come
        // from the built dialog.
        const bool modal = data->GetAttributes()->GetAttributeBool("modal");
        // Screens cover the window and are not modal; popups are modal boxes on the screen,
        // centred unless their dialog places them.
        if (dialog->GetBounds() == Kit::Rect(0, 0, 1024, 768)) {
            EXPECT_FALSE(modal) << id;
        } else {
            EXPECT_TRUE(modal) << id;
            // The whole box has to lie inside the window; touching the edge is allowed, so a box
            // at x 524 with width 500 just fits.
            EXPECT_TRUE(dialog->mX >= 0 && dialog->mY >= 0 && dialog->mX + dialog->mWidth <= 1024 &&
                        dialog->mY + dialog->mHeight <= 768)
                << id;
            // Only dialogs whose attribute set has this name have to be centred; other boxes
            // merely have to stay inside the window.
            if (data->GetAttributes()->GetName() == "popup") {
                // Integer division rounds down: a width of 501 leaves 523 and gives x 261.
                EXPECT_EQ(dialog->mX, (1024 - dialog->mWidth) / 2) << id;
                EXPECT_EQ(dialog->mY, (768 - dialog->mHeight) / 2) << id;
            }
        }
    }
    for (const auto& [dialogId, controls] : GameDialogs()) {
        // This second pass goes from the table to the file, so it catches a dialog that the first
        // loop could not notice because it is not there.
        Kit::SharedPtr<Kit::XmlDialogData> data = manager->GetDialogData(dialogId);
        if (!data) {
            ADD_FAILURE() << "no dialog " << dialogId;
            continue;
        }
        dialogviewer::ViewerDialog dialog(data, [](const std::string&) {});
        for (const auto& [controlId, type] : controls) {
            Kit::SharedPtr<Kit::NControl> control = dialog.FindControl(controlId);
            if (!control) {
                ADD_FAILURE() << dialogId << ": no control " << controlId;
                continue;
            }
            // For a reference to a polymorphic object, typeid gives the class the control was
            // really made as, not the declared NControl.
            const auto& made = *control.Get();
            EXPECT_EQ(std::type_index(typeid(made)), type) << dialogId << ": " << controlId;
        }
    }
    // Every control type appears in the game's dialogs.
    std::set<std::string> types;
    // The types are read from the descriptions of all dialogs, including those the game's table
    // does not list.
    for (const auto& [id, data] : manager->GetDialogs())
        Walk(*data, [&](const Kit::XmlControl& c) { types.insert(c.GetType()); });
    for (const char* type : {"button", "checkbox", "slider", "text", "image", "vpanel", "edit", "list", "progressbar"})
        EXPECT_TRUE(types.count(type)) << "no control of type " << type;
}

TEST_F(DialogContent, EverythingTheFileNamesExists)
{
    LoadResources();
    // Only the ids are needed for the comparison, so the texts are not put into the application's
    // table.
    const std::set<std::string> english = Strings("res\\xml\\string.xml", false);
    const std::set<std::string> russian = Strings("res\\xml\\string_rus.xml", false);
    Kit::XmlDialogManager manager(&app, kDialogFile);
    const Kit::ResourceManager& rm = *app.mResourceManager;

    // One check serves styles and controls alike, because a control's attributes are a style set
    // too; the first argument only tells the reader of a failure where to look.
    auto check = [&](const std::string& where, const Kit::XmlStyle& set) {
        for (const auto& [role, image] : set.GetImages())
            EXPECT_TRUE(rm.GetImageMap().count(image)) << where << ": image " << role << " " << image;
        // No font name means nothing to look up, which is fine for most controls; lists are held
        // to a stricter rule further down.
        const std::string font = set.GetFontString("name");
        if (!font.empty()) {
            EXPECT_TRUE(rm.GetFontMap().count(font)) << where << ": font " << font;
        }
        const std::string text = set.GetAttributeString("textid");
        if (!text.empty()) {
            // Each id must be in both tables, so a string added for one language alone fails here.
            EXPECT_TRUE(english.count(text)) << where << ": string " << text;
            EXPECT_TRUE(russian.count(text)) << where << ": Russian string " << text;
        }
    };
    // Styles are checked on their own as well, so a wrong name in a style that no control uses is
    // still found.
    for (const auto& [name, style] : manager.GetStyles())
        check("style " + name, *style);
    for (const auto& entry : manager.GetDialogs()) {
        // The id gets a plain reference because the lambda below captures it, and C++17 does not
        // allow capturing a structured binding.
        const std::string& id = entry.first;
        Walk(*entry.second, [&](const Kit::XmlControl& c) {
            // A failure is placed by dialog and control, for example "MainMenu/idExit".
            const std::string where = id + "/" + c.GetId();
            check(where, *c.GetAttributes());
            EXPECT_FALSE(kMadeByCode.count(c.GetId())) << where << " is made by the game";
            if (c.GetType() == "list") {
                EXPECT_FALSE(c.GetAttributes()->GetFontString("name").empty()) << where << ": a list needs a font";
            }
        });
    }
}

TEST_F(DialogContent, ColoursCarryTheirPrefixAndNoNumberIsZeroPadded)
{
    // The file is read as raw XML here, because the rules concern how values are written, which is
    // lost once they have been turned into numbers.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(kDialogFile));
    int attributes = 0;
    // The lambda calls itself for the children, so it needs a std::function with a name that it
    // can capture by reference.
    std::function<void(pugi::xml_node)> visit = [&](pugi::xml_node node) {
        for (pugi::xml_attribute a : node.attributes()) {
            ++attributes;
            const std::string name = a.name(), value = a.value();
            const std::string where = std::string(node.name()) + " " + name + "=\"" + value + "\"";
            if (name.find("color") != std::string::npos) {
                // Any attribute with "color" in its name is held to this, and the prefix must be
                // in lower case: "0xFFFFFF" passes, while "FFFFFF" and "0XFFFFFF" do not.
                EXPECT_EQ(value.rfind("0x", 0), 0u) << where;
            }
            // A sign is skipped first. "-05" gives digits 1, then '0' followed by '5', and counts
            // as padded. "0" is too short, and in "0.5" and "0xFF" the second character is no
            // digit, so these pass. The length test comes before the indexing and also settles
            // empty values.
            size_t digits = value[0] == '-' || value[0] == '+' ? 1 : 0;
            const bool zeroPadded = value.size() > digits + 1 && value[digits] == '0' &&
                                    value[digits + 1] >= '0' && value[digits + 1] <= '9';
            EXPECT_FALSE(zeroPadded) << where;
        }
        for (pugi::xml_node child : node.children())
            visit(child);
    };
    // The walk starts at the document node, which has no attributes of its own, and reaches every
    // element through its children.
    visit(document);
    // Without this, a document with no attributes would pass, as none of the checks above would
    // have run.
    EXPECT_GT(attributes, 0);
}

} // namespace
