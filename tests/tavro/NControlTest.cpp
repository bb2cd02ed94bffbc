// The control factory by type name, and finding controls by id through column panels.
#include "DialogTestSupport.h"

#include "tavro/NButton.h"
#include "tavro/NCheckbox.h"
#include "tavro/NColumnPanel.h"
#include "tavro/NEdit.h"
#include "tavro/NImage.h"
#include "tavro/NList.h"
#include "tavro/NProgressBar.h"
#include "tavro/NSlider.h"
#include "tavro/NText.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

using dialogtest::Described;

// Type names must match exactly: a capital letter or a trailing space already builds nothing.
// Three names share the progress bar.
TEST(ControlFactory, EveryTypeNameBuildsItsControlAndNothingElseBuildsAnything)
{
    dialogtest::TestApp app;
    // Every description below names this font, so it is registered before the first control is
    // built.
    app.AddFont("FONT");
    dialogtest::RecordingDialog dialog;
    struct Case
    {
        const char* type;
        const std::type_info* made; // null: nothing is built
    } const cases[] = {
        {"button", &typeid(Kit::NButton)},
        {"checkbox", &typeid(Kit::NCheckbox)},
        {"slider", &typeid(Kit::NSlider)},
        {"text", &typeid(Kit::NText)},
        {"image", &typeid(Kit::NImage)},
        {"vpanel", &typeid(Kit::NColumnPanel)},
        {"edit", &typeid(Kit::NEdit)},
        {"list", &typeid(Kit::NList)},
        {"progressbar", &typeid(Kit::NProgressBar)},
        {"pbar", &typeid(Kit::NProgressBar)},
        {"progress", &typeid(Kit::NProgressBar)},
        {"Button", nullptr},
        {"button ", nullptr},
        {"panel", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        Described d(std::string("<control id=\"x\" type=\"") + c.type + "\"><font name=\"FONT\"/></control>");
        // The result is null for a type that is not known, so a caller has to test it before use.
        Kit::SharedPtr<Kit::NControl> made = Kit::NControl::CreateControl(d.control, &dialog);
        if (!c.made) {
            EXPECT_FALSE(made) << c.type;
            continue;
        }
        ASSERT_TRUE(made) << c.type;
        // Through a reference to the base, typeid gives the type of the object actually built and
        // not NControl, provided the pointer is not null, hence the assertion before it.
        const Kit::NControl& control = *made.Get();
        EXPECT_EQ(typeid(control), *c.made) << c.type;
        EXPECT_EQ(made->GetParentDialog(), &dialog);
        EXPECT_EQ(made->GetDescription().Get(), d.control.Get());
        EXPECT_NE(made->GetControlWidget(), nullptr);
    }
    // No "type" at all, and no description.
    Described untyped("<control id=\"x\"/>");
    EXPECT_FALSE(Kit::NControl::CreateControl(untyped.control, &dialog));
    // A null description is an accepted input and gives a null control, like an element without a
    // type.
    EXPECT_FALSE(Kit::NControl::CreateControl(Kit::SharedPtr<Kit::XmlControl>(), &dialog));
}

// Ids need not be unique. Children keep the order of the description, and a search returns the
// first match, so the second "same" can be reached only through the child list.
TEST(ControlFactory, TwoControlsOfOneIdAreBothBuiltAndTheFirstIsFound)
{
    dialogtest::TestApp app;
    dialogtest::RecordingDialog dialog;
    Described d("<control id=\"owner\"><controls>"
                "<control id=\"same\" type=\"image\"><rect x=\"1\"/></control>"
                "<control id=\"same\" type=\"image\"><rect x=\"2\"/></control>"
                "<control id=\"other\" type=\"nothing\"/>"
                "</controls></control>");
    Kit::NControl owner;
    owner.CreateChildren(d.control->GetChildren(), &dialog);
    // Three elements give two children: the type "nothing" builds no control and leaves no empty
    // place in the list.
    ASSERT_EQ(owner.GetChildControls().size(), 2u);
    Kit::SharedPtr<Kit::NControl> found = owner.FindControl("same");
    ASSERT_TRUE(found);
    EXPECT_EQ(found.Get(), owner.GetChildControls()[0].Get());
    // The differing x values of 1 and 2 tell the two controls of one id apart.
    EXPECT_EQ(found->GetControlWidget()->mX, 1);
    EXPECT_EQ(owner.GetChildControls()[1]->GetControlWidget()->mX, 2);
    EXPECT_FALSE(owner.FindControl("other"));
    EXPECT_FALSE(owner.FindControl("missing"));
}

// Direct children are compared before any panel is searched. The panel comes first in the
// description, so a plain walk in order would return its "deep" even when a direct child has that
// id.
TEST(ControlFactory, AControlInAColumnPanelIsFoundUnlessADirectChildHasItsId)
{
    dialogtest::TestApp app;
    dialogtest::RecordingDialog dialog;
    for (bool direct : {false, true}) {
        Described d(std::string("<control id=\"owner\"><controls>"
                                "<control id=\"panel\" type=\"vpanel\"><controls>"
                                "<control id=\"deep\" type=\"image\"><rect x=\"7\"/></control>"
                                "</controls></control>") +
                    (direct ? "<control id=\"deep\" type=\"image\"><rect x=\"9\"/></control>" : "") +
                    "</controls></control>");
        Kit::NControl owner;
        owner.CreateChildren(d.control->GetChildren(), &dialog);
        Kit::SharedPtr<Kit::NControl> found = owner.FindControl("deep");
        ASSERT_TRUE(found) << direct;
        // With the direct child present it is the owner's child 1, after the panel; without it,
        // the match is the first child of the panel, which is child 0.
        const Kit::NControl* expected =
            direct ? owner.GetChildControls()[1].Get() : owner.GetChildControls()[0]->GetChildControls()[0].Get();
        EXPECT_EQ(found.Get(), expected) << direct;
    }
}

} // namespace
