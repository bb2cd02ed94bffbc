// The valley's hover tooltips, the placeholder texts of the level file's items and the legate's
// score.
#include "ValleyTestSupport.h"

#include "game/items/buildings/Building.h"

namespace {

using Kit::SharedPtr;
using valleytest::ValleyFixture;

// Calls the field's mouse handler directly, without the widget tree, and reads the text the
// tooltip was last given. That text stays when a tooltip fades out, so tests that must see a
// hidden tooltip look at tooltipItem and tooltipText instead.
class ValleyTooltip : public ValleyFixture
{
protected:
    ValleyTooltip() { profiles->mProfile.valleyFlag = 1; }

    // Moves the mouse onto the item's click-box centre (field coordinates).
    static void Hover(Kit::NValleyField& field, const SharedPtr<Kit::LevelItem>& item)
    {
        // A failed assertion leaves only this helper, not the test that called it. It keeps a null
        // item from being dereferenced on the next line.
        ASSERT_TRUE(item);
        field.OnMouseMove(item->centerX, item->centerY);
    }
    static void HoverNothing(Kit::NValleyField& field) { field.OnMouseMove(1000, 700); }
    static std::wstring Shown(Kit::NValleyField& field) { return field.valleyTooltip.text; }
};

TEST_F(ValleyTooltip, TheLevelFilesItemsSayWhatTheyAreAndReplacementsKeepTheirTexts)
{
    // Finishing level 1 swaps house_a for house_a_new. The other items come straight from the
    // level file.
    Unlock(1, "house_a", "house_a_new");
    Finish(1);
    Kit::NValleyField& field = Open(0);
    auto house = field.FindItemByName("house_b");
    // None of the level file's items may carry the text of a blocked road, whatever its kind.
    for (const char* kept : {"house_b", "bridge_a", "relic_a", "sculpture_1", "legate", "tree"})
        EXPECT_NE(field.FindItemByName(kept)->GetAttribute("text"), "GAME_ROAD_BLOCKED") << kept;
    Hover(field, house);
    EXPECT_EQ(Shown(field), L"^157800^Ruined house") << "a ruin is no road section";
    EXPECT_EQ(field.valleyTooltip.kind, 0);
    EXPECT_EQ(field.tooltipItem, house);
    // The field keeps the plain text; the colour mark is added only to what the tooltip draws.
    EXPECT_EQ(field.tooltipText, L"Ruined house");
    Hover(field, field.FindItemByName("house_a_new"));
    EXPECT_EQ(Shown(field), L"^157800^Mill");
}

TEST_F(ValleyTooltip, SitesAndBrokenBridgesShowRedOnTheRedBackground)
{
    // The replacement is a building site this time, and its tooltip is red with background kind 1,
    // where a finished house has green and kind 0.
    Unlock(1, "house_c", "house_c_site");
    Finish(1);
    Kit::NValleyField& field = Open(0);
    Hover(field, field.FindItemByName("house_c_site"));
    EXPECT_EQ(Shown(field), L"^ff0000^Site");
    EXPECT_EQ(field.valleyTooltip.kind, 1);
    Hover(field, field.FindItemByName("bridge_a"));
    // Two lines: the bridge's own name, then the text of VALLEY_BRIDGE_BROKEN.
    EXPECT_EQ(Shown(field), L"^ff0000^Old bridge\nBroken") << "a bridge not yet mended says what it is, and so";
    EXPECT_EQ(field.valleyTooltip.kind, 1);
    // The mouse has to leave first. Hovering the same item again shows nothing new, so the changed
    // state would not be seen.
    HoverNothing(field);
    field.FindItemByName("bridge_a")->actionDone = true;
    Hover(field, field.FindItemByName("bridge_a"));
    EXPECT_EQ(Shown(field), L"^157800^Old bridge");
    EXPECT_EQ(field.valleyTooltip.kind, 0);
}

TEST_F(ValleyTooltip, ASculptureTellsItsStage)
{
    Kit::NValleyField& field = Open(0);
    auto sculpture = field.FindItemByName("sculpture_1");
    struct Case
    {
        int frame;
        const wchar_t* shown; // null: no tooltip
    };
    // Frame 0 has no tooltip, frame 4 adds the progress text to the name, frame 10 shows the name
    // alone.
    for (const Case& c : {Case{0, nullptr}, Case{4, L"^157800^Statue one in progress"}, Case{10, L"^157800^Statue one"}}) {
        HoverNothing(field);
        // Leaving the item does not empty the drawn text, so it is cleared by hand; otherwise the
        // last round's text could pass for this one's.
        field.valleyTooltip.text.clear();
        sculpture->frame = c.frame;
        Hover(field, sculpture);
        if (c.shown) {
            EXPECT_EQ(Shown(field), c.shown) << c.frame;
            EXPECT_EQ(field.tooltipItem, sculpture);
        } else {
            EXPECT_TRUE(Shown(field).empty());
            EXPECT_FALSE(field.tooltipItem);
        }
    }
}

TEST_F(ValleyTooltip, TheLegateShowsTheScoreOnceThereIsOne)
{
    {
        Kit::NValleyField& field = Open(0);
        EXPECT_FALSE(field.FindItemByName("legate")->fixedTooltip) << "no score yet: the generated tooltip";
        Hover(field, field.FindItemByName("legate"));
        EXPECT_EQ(Shown(field), L"^157800^Legate");
        // The first screen is hidden and released before Open puts a new one into the same
        // pointer.
        screen->SetShown(false);
        screen->Release();
    }
    // Five levels of 250 points each give the 1250 expected below.
    Finish(5, {}, 250);
    Kit::NValleyField& field = Open(0);
    auto legate = field.FindItemByName("legate");
    EXPECT_TRUE(legate->fixedTooltip);
    EXPECT_EQ(legate->fixedTooltipText, L"^ffff00^Legate\n^00ff00^Score: 1250");
}

TEST_F(ValleyTooltip, OnlyTheItemsThatMatterChangeTheTooltip)
{
    Kit::NValleyField& field = Open(0);
    auto house = field.FindItemByName("house_b");
    auto tree = field.FindItemByName("tree");
    // From a tree onto nothing: hidden.
    Hover(field, tree);
    // A tree has a text of its own but is not an item the tooltip follows.
    EXPECT_FALSE(field.tooltipItem);
    HoverNothing(field);
    EXPECT_TRUE(field.tooltipText.empty());
    EXPECT_NE(field.valleyTooltip.state, Kit::TooltipFadingIn);
    // From a building onto a tree: the building's stays.
    Hover(field, house);
    ASSERT_EQ(field.tooltipItem, house);
    Hover(field, tree);
    EXPECT_EQ(field.tooltipItem, house);
    EXPECT_EQ(Shown(field), L"^157800^Ruined house");
    // The same item again shows nothing new.
    field.valleyTooltip.text = L"marker";
    Hover(field, house);
    EXPECT_EQ(Shown(field), L"marker");
    // Off every item: hidden, and the item forgotten.
    HoverNothing(field);
    EXPECT_FALSE(field.tooltipItem);
    EXPECT_TRUE(field.tooltipText.empty());
}

TEST_F(ValleyTooltip, ADisabledArtefaktIsNeverHovered)
{
    Kit::NValleyField& field = Open(0);
    auto relic = field.FindItemByName("relic_a");
    auto tree = field.FindItemByName("tree");
    ASSERT_FALSE(relic->enabled);
    // The lookup passes over an item that is not enabled, even at its exact centre.
    EXPECT_FALSE(field.GetItemAtPoint(relic->centerX, relic->centerY));
    // The item under it is found instead.
    tree->SetCell(relic->cellColumn, relic->cellRow);
    field.SortItemsByDrawRow();
    EXPECT_EQ(field.GetItemAtPoint(relic->centerX, relic->centerY), tree);
    // Moved away again, so that the relic is found next because it is enabled and not because of
    // its place in the order.
    tree->SetCell(14, 14);
    field.SortItemsByDrawRow();
    relic->SetEnabled(true);
    EXPECT_EQ(field.GetItemAtPoint(relic->centerX, relic->centerY), relic);
    Hover(field, relic);
    EXPECT_EQ(Shown(field), L"^157800^Relic");
}

} // namespace
