/*
 * Checks how a level's tutorial steps are read from the tutorial XML into LevelData, and how
 * missing data is treated. The loading tests set up a ContentRoot first, then call
 * LoadTutorialSteps and compare the collected steps, partly through their texts alone. Steps pile
 * up in the same LevelData over several loads, so a test that reuses one relies on the earlier
 * loads having added nothing.
 */
#include "game/LevelData.h"

#include "ContentRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_content::ContentRoot;

// Reduces the steps to their texts in list order, so that one comparison covers both their number
// and their order.
std::vector<std::string> StepTexts(const LevelData& data)
{
    std::vector<std::string> texts;
    for (const auto& step : data.tutorialSteps)
        texts.push_back(step->text);
    return texts;
}

TEST(TutorialFile, StepsOfALevelByItsDecimalIndex)
{
    ContentRoot root(ContentRoot::Fixture());
    LevelData data;
    data.LoadTutorialSteps(3);
    // "03" is not level 3; both elements with index "3" count, the first one's steps first.
    ASSERT_EQ((std::vector<std::string>{"TUT_1", "TUT_2", "TUT_3"}), StepTexts(data));

    const Kit::TutorialTask& first = *data.tutorialSteps[0];
    EXPECT_EQ("IMAGE_TUT_1", first.image);
    EXPECT_EQ("road1", first.roadTag);
    EXPECT_EQ("tree1", first.arrowTag);
    EXPECT_EQ("right", first.arrowSide);
    EXPECT_EQ("home", first.arrowTag2);
    EXPECT_EQ("left", first.arrowSide2);
    EXPECT_FALSE(first.fired);
    // The count is asserted before the elements are read, as a shorter list would make the
    // indexing below undefined.
    ASSERT_EQ(2u, first.conditions.size());
    EXPECT_EQ("on_start", first.conditions[0]->type);
    EXPECT_EQ("", first.conditions[0]->tag);
    EXPECT_EQ("", first.conditions[0]->value);
    EXPECT_EQ("resource_food", first.conditions[1]->type);
    EXPECT_EQ("t", first.conditions[1]->tag);
    EXPECT_EQ("50", first.conditions[1]->value);

    // Absent attributes read as empty texts; a step without conditions has none.
    const Kit::TutorialTask& second = *data.tutorialSteps[1];
    EXPECT_EQ("", second.image);
    EXPECT_EQ("", second.roadTag);
    EXPECT_EQ("", second.arrowTag);
    EXPECT_EQ("", second.arrowSide2);
    EXPECT_TRUE(second.conditions.empty());

    // The steps are appended: loading again adds them once more.
    data.LoadTutorialSteps(3);
    EXPECT_EQ(6u, data.tutorialSteps.size());
}

TEST(TutorialFile, LevelsWithoutStepsAndMissingFiles)
{
    {
        // The block ends this root's life before the fresh one is made.
        ContentRoot root(ContentRoot::Fixture());
        LevelData data;
        data.LoadTutorialSteps(4);
        EXPECT_TRUE(data.tutorialSteps.empty());
        // A negative index matches no level and adds nothing, just like an index the file does not
        // have.
        data.LoadTutorialSteps(-3);
        EXPECT_TRUE(data.tutorialSteps.empty());
    }
    ContentRoot root(ContentRoot::Fresh());
    LevelData data;
    data.LoadTutorialSteps(3); // no file: no steps, no message
    EXPECT_TRUE(data.tutorialSteps.empty());
    // The outer element is not closed. The step before the error is complete, yet none of it is
    // taken.
    ContentRoot::Write("res/xml/tutorial.xml", "<tutorials><level index='3'><t text='x'/></level>");
    data.LoadTutorialSteps(3); // not well-formed
    EXPECT_TRUE(data.tutorialSteps.empty());
    // Foreign elements after the first entry of a list count as entries.
    ContentRoot::Write("res/xml/tutorial.xml", "<tutorials><level index='3'><t text='a'><condition type='x'/>"
                                               "<cond kind='y'/></t><step/></level></tutorials>");
    // Both children of the level become steps whatever their element name, and the one without a
    // text gets an empty one. Likewise "cond" becomes a condition, with an empty type because it
    // has only a "kind".
    data.LoadTutorialSteps(3);
    ASSERT_EQ((std::vector<std::string>{"a", ""}), StepTexts(data));
    ASSERT_EQ(2u, data.tutorialSteps[0]->conditions.size());
    EXPECT_EQ("", data.tutorialSteps[0]->conditions[1]->type);
}

TEST(TutorialFile, ReadAttributeString)
{
    // A present but empty attribute, an absent one and a null node all read as the empty string,
    // so a caller cannot tell these cases apart.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<t a='x' b=''/>"));
    EXPECT_EQ("x", ReadAttributeString(doc.first_child(), "a"));
    EXPECT_EQ("", ReadAttributeString(doc.first_child(), "b"));
    EXPECT_EQ("", ReadAttributeString(doc.first_child(), "c"));
    EXPECT_EQ("", ReadAttributeString(pugi::xml_node(), "a"));
}

} // namespace
