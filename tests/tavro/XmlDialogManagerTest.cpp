// The dialog file: styles, dialog and control descriptions, what the reader keeps and drops, and
// its two fatal errors.
#include "tavro/FatalDataError.h"
#include "tavro/XmlDialogManager.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = std::string(QUORVALE_TEST_DATA) + "/dialogs/";

// Fatal errors unwind as exceptions for the test's life.
class DialogXml : public testing::Test
{
protected:
    Kit::FatalDataErrorHook previous = Kit::SetFatalDataErrorHook(Kit::ThrowFatalDataError);
    ~DialogXml() override { Kit::SetFatalDataErrorHook(previous); }

    // The message the reading of the file ends with, or "" when it loads.
    static std::string FatalMessage(const std::string& file)
    {
        try {
            Kit::XmlDialogManager manager(nullptr, file);
        } catch (const Kit::FatalDataException& e) {
            return e.what();
        }
        return std::string();
    }
    static std::vector<std::string> ChildIds(const Kit::XmlControl& control)
    {
        std::vector<std::string> ids;
        for (const auto& child : control.GetChildren())
            ids.push_back(child->GetId());
        return ids;
    }
};

TEST_F(DialogXml, AFileWithoutStylesLoadsAndANamedStyleIsThenFatal)
{
    Kit::XmlDialogManager manager(nullptr, kData + "no_styles.xml");
    EXPECT_TRUE(manager.GetStyles().empty());
    ASSERT_TRUE(manager.GetDialogData("Plain"));
    EXPECT_EQ(manager.GetDialogData("Plain")->GetType(), "dialog");
    EXPECT_TRUE(manager.GetDialogData("Plain")->GetAttributes()->GetAttributeBool("modal"));

    EXPECT_EQ(FatalMessage(kData + "unknown_style.xml"), "Control style 'S' was not found");
}

TEST_F(DialogXml, AStyleWinsOverTheOwnEntryAndTheOwnEntriesFillTheRest)
{
    Kit::XmlDialogManager manager(nullptr, kData + "styles.xml");
    // Only named "style" elements count; the first of two names is kept.
    ASSERT_EQ(manager.GetStyles().size(), 2u);
    ASSERT_TRUE(manager.HasStyle("wide"));
    Kit::SharedPtr<Kit::XmlStyle> wide = manager.GetStyle("wide");
    EXPECT_EQ(wide->GetAttributeString("textid"), "FROM_STYLE");
    // A "style" attribute on a style is an ordinary entry; "name" is not an entry.
    EXPECT_EQ(wide->GetAttributeString("style"), "other");
    EXPECT_FALSE(wide->HasAttribute("name"));
    // Only the first "images" and "rect" children count.
    EXPECT_EQ(wide->GetImage("bg"), "IMG_STYLE_BG");
    EXPECT_EQ(wide->GetRectString("w"), "200");
    EXPECT_EQ(wide->GetRectString("h"), "");

    Kit::SharedPtr<Kit::XmlDialogData> dialog = manager.GetDialogData("D");
    ASSERT_TRUE(dialog);
    Kit::SharedPtr<Kit::XmlStyle> own = dialog->GetAttributes();
    EXPECT_EQ(own->GetName(), "box");
    EXPECT_EQ(own->GetRectString("x"), "center_screen");
    EXPECT_EQ(own->GetRectString("w"), "300");
    EXPECT_TRUE(own->GetAttributeBool("movable"));
    // Only the first "controls" child counts.
    ASSERT_EQ(ChildIds(*dialog), std::vector<std::string>{"c"});

    const Kit::XmlControl& control = *dialog->GetChildren()[0];
    EXPECT_EQ(control.GetType(), "button");
    Kit::SharedPtr<Kit::XmlStyle> set = control.GetAttributes();
    EXPECT_EQ(set->GetRectString("w"), "200");
    EXPECT_EQ(set->GetRectString("h"), "50");
    EXPECT_EQ(set->GetAttributeString("textid"), "FROM_STYLE");
    EXPECT_EQ(set->GetImage("bg"), "IMG_STYLE_BG");
    EXPECT_EQ(set->GetImage("fg"), "IMG_OWN_FG");
    EXPECT_EQ(set->GetFontString("name"), "FONT_STYLE");
    for (const char* key : {"id", "type", "style"})
        EXPECT_TRUE(set->HasAttribute(key)) << key;
    EXPECT_EQ(set->GetAttributeString("id"), "c");
    // The entries of the style are the style's own objects.
    EXPECT_EQ(set->GetAttribute("textid").Get(), wide->GetAttribute("textid").Get());
}

TEST_F(DialogXml, ElementsOfTheWrongNameOrWithoutIdAreDroppedAndTheRestKeepDocumentOrder)
{
    Kit::XmlDialogManager manager(nullptr, kData + "order.xml");
    EXPECT_EQ(manager.GetDialogs().size(), 2u);
    Kit::SharedPtr<Kit::XmlDialogData> menu = manager.GetDialogData("MainMenu");
    ASSERT_TRUE(menu);
    // Of two dialogs of one id, the first is kept.
    EXPECT_EQ(menu->GetAttributes()->GetAttributeString("first"), "1");
    EXPECT_EQ(ChildIds(*menu), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ChildIds(*menu->GetChildren()[2]), std::vector<std::string>{"inner"});
    EXPECT_TRUE(manager.GetDialogData("Other"));
    EXPECT_FALSE(manager.GetDialogData("NotADialog"));
}

TEST_F(DialogXml, LookupsOfUnknownNamesAreEmptyAndAddNothing)
{
    Kit::XmlDialogManager manager(nullptr, kData + "styles.xml");
    EXPECT_FALSE(manager.GetDialogData("Missing"));
    EXPECT_FALSE(manager.GetStyle("missing"));
    EXPECT_FALSE(manager.HasStyle("Missing"));
    EXPECT_EQ(manager.GetDialogs().size(), 1u);
    EXPECT_EQ(manager.GetStyles().size(), 2u);
    EXPECT_TRUE(manager.GetDialogData("D"));
    EXPECT_TRUE(manager.HasStyle("box"));
}

TEST_F(DialogXml, AMissingOrBrokenFileEndsWithTheParserDescription)
{
    pugi::xml_parse_result missing;
    missing.status = pugi::status_file_not_found;
    EXPECT_EQ(FatalMessage(kData + "no_such_file.xml"),
              std::string("dialogs.xml parse error: '") + missing.description() + "'");

    std::ifstream in(kData + "broken.xml", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pugi::xml_document document;
    const pugi::xml_parse_result broken = document.load_string(bytes.str().c_str());
    ASSERT_FALSE(broken);
    EXPECT_EQ(FatalMessage(kData + "broken.xml"),
              std::string("dialogs.xml parse error: '") + broken.description() + "'");
}

TEST_F(DialogXml, TheInstanceIsTheLastManagerUntilItGoes)
{
    EXPECT_EQ(Kit::XmlDialogManager::Instance(), nullptr);
    {
        Kit::XmlDialogManager manager(nullptr, kData + "no_styles.xml");
        EXPECT_EQ(Kit::XmlDialogManager::Instance(), &manager);
    }
    EXPECT_EQ(Kit::XmlDialogManager::Instance(), nullptr);
    // A manager whose file is fatal leaves no instance behind when the error unwinds.
    EXPECT_FALSE(FatalMessage(kData + "broken.xml").empty());
    EXPECT_EQ(Kit::XmlDialogManager::Instance(), nullptr);
}

TEST_F(DialogXml, ControlsNestedBeyondTheLimitAreDropped)
{
    // Every level is a column panel holding the next one.
    const int levels = Kit::XmlControl::kMaxDepth + 10;
    std::string xml = "<root><dialogs><dialog id=\"Deep\">";
    for (int i = 0; i < levels; ++i)
        xml += "<controls><control id=\"c" + std::to_string(i) + "\" type=\"vpanel\">";
    for (int i = 0; i < levels; ++i)
        xml += "</control></controls>";
    xml += "</dialog></dialogs></root>";
    const std::string file = std::string(QUORVALE_BINARY_DIR) + "/deep_dialogs.xml";
    std::ofstream(file) << xml;

    Kit::XmlDialogManager manager(nullptr, file);
    int depth = 0;
    const Kit::XmlControl* at = manager.GetDialogData("Deep").Get();
    while (!at->GetChildren().empty()) {
        at = at->GetChildren()[0].Get();
        ++depth;
    }
    EXPECT_EQ(depth, Kit::XmlControl::kMaxDepth);
}

} // namespace
