/*
 * Checks how a level record is filled from a level XML file and the shared templates file, and
 * what is left in it when it is reused, cleared or fails to load. Tests either read the prepared
 * fixture content or write small files into a fresh content root. LoadLevelData also brings in the
 * tutorial steps of a level number, while Load takes a bare file name. Several tests load twice
 * into one record, because some fields are reset by a load and others outlast it. The order of
 * those loads is therefore part of what is tested.
 */
#include "game/LevelData.h"

#include "duzeze/appframework/app/AppBase.h"

#include "ContentRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using testing_content::ContentRoot;

// The task texts come from the application's string table.
struct LookupGuard
{
    // The load calls take no application argument, so this one has to be alive while a test loads
    // tasks whose texts it compares. Tests that don't look at task texts do without the guard.
    std::unique_ptr<Kit::AppBase> app = std::make_unique<Kit::AppBase>();
    LookupGuard()
    {
        app->SetString("TASK_FOOD", L"Gather food");
        app->SetString("TASK_HOME", L"Reach the castle");
    }
};

// "tree" stands outside the episodes and "stone" belongs to EP01. A level that names no episode
// must therefore find the first and miss the second.
const char* const kTemplates = R"(<root><templates><different>
    <template name="tree" type="tree"/></different></templates>
  <templates episode="EP01"><different><template name="stone" type="resource"/></different></templates></root>)";

// The "<absent>" result keeps a missing key apart from a setting whose value is empty, which would
// otherwise both print as "".
std::string SettingText(const LevelData& data, const std::string& key)
{
    auto it = data.settings.find(key);
    return it == data.settings.end() ? std::string("<absent>") : it->second->GetString();
}

TEST(LevelData, LevelSevenReadsItsFileAndItsEpisode)
{
    LookupGuard strings;
    ContentRoot root(ContentRoot::Fixture());
    LevelData data;
    ASSERT_TRUE(LoadLevelData(data, 7, "07"));

    EXPECT_EQ("LEVEL07", data.resSection);
    EXPECT_EQ("EP01", data.episodeSection);
    EXPECT_EQ("IMAGE_BG_07", data.bgImageId);
    // The alpha id is the background id with "_ALPHA" added, not a setting of its own. With an
    // empty background id the suffix stands alone, as ARootWithoutSettings shows.
    EXPECT_EQ("IMAGE_BG_07_ALPHA", data.bgAlphaImageId);
    // The count includes "my_own_key", so keys the game has no use for are stored like the known
    // ones.
    EXPECT_EQ(9u, data.settings.size());
    EXPECT_EQ("kept", SettingText(data, "my_own_key"));
    // Base 0: a leading zero reads octal ("08", which would stop at the 8, is refused at load).
    EXPECT_EQ(8, data.settings.at("food")->GetInt());
    EXPECT_EQ(15, data.settings.at("wood")->GetInt());
    EXPECT_EQ(16, data.settings.at("gold")->GetInt());
    EXPECT_FLOAT_EQ(0.09f, data.settings.at("worker_speed")->GetFloat());

    // Episode-less templates and EP01's; of two "castle" templates the first read counts.
    ASSERT_TRUE(data.templates.Find("castle"));
    EXPECT_EQ("castle", data.templates.Find("castle")->type);
    EXPECT_TRUE(data.templates.Find("stone"));
    EXPECT_TRUE(data.templates.Find("wolf"));
    EXPECT_FALSE(data.templates.Find("snowman"));

    // ASSERT rather than EXPECT, because the lines below index into the list and must not run on a
    // shorter one.
    ASSERT_EQ(2u, data.itemRecords.size());
    EXPECT_EQ("castle", data.itemRecords[0]->name);
    EXPECT_EQ("2", data.itemRecords[0]->GetAttribute("x"));
    EXPECT_EQ("tree1", data.itemRecords[1]->GetAttribute("tag"));
    EXPECT_EQ(4, data.itemRecords[1]->givesWood);

    EXPECT_EQ("road1", data.roadTag);
    EXPECT_EQ("IMAGE_ROAD_EMPTY", data.roadTextureEmpty);
    EXPECT_EQ("IMAGE_ROAD", data.roadTextureNormal);
    EXPECT_EQ("IMAGE_ROAD_DELIM", data.roadTextureDelim);
    // A road text that comes out empty is no error; the load still returned true.
    EXPECT_EQ("", data.roadTextureHeight);
    ASSERT_EQ(6u, data.roadPoints.size());
    EXPECT_FLOAT_EQ(10.5f, data.roadPoints[0].x);
    EXPECT_FLOAT_EQ(40.25f, data.roadPoints[1].y);

    ASSERT_EQ(2u, data.tasks.size());
    EXPECT_EQ(3, data.tasks[0]->requiredCount);
    EXPECT_TRUE(data.tasks[0]->resourceTask);
    EXPECT_EQ(L"Gather food", data.tasks[0]->text);
    // No "complete_count": set with 0, which requires 1.
    EXPECT_EQ(1, data.tasks[1]->requiredCount);
    // The remaining count starts at the required count, so a task without "complete_count" still
    // has one step to go.
    EXPECT_EQ(1, data.tasks[1]->remainingCount);
    EXPECT_FALSE(data.tasks[1]->resourceTask);

    EXPECT_EQ((std::vector<std::string>{"tree1", "home"}), data.helpTags);
    EXPECT_EQ("wolf", data.animalName);
    EXPECT_EQ(1000, data.animalGenMinMs);
    EXPECT_EQ(2000, data.animalGenMaxMs);
    EXPECT_EQ("TIP_WOLF", data.animalTooltip);
    EXPECT_EQ(3, data.animalShotsCount);
    EXPECT_EQ(500, data.animalLatencyMs);
    // The first number of a pair is the row and the second the column; the odd.xml test below
    // shows this with row 1, column 2.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {3, 4}}), data.animalCells);
    // Rows are kept as raw text. "1x 0" comes through with its letter and its space, so code that
    // reads the rows has to cope with other characters than 0 and 1.
    EXPECT_EQ((std::vector<std::string>{"1100", "1x 0"}), data.passabilityRows);

    ASSERT_EQ(1u, data.tutorialSteps.size());
    EXPECT_EQ("TUT_7", data.tutorialSteps[0]->text);
}

TEST(LevelData, PointTypes)
{
    ContentRoot root(ContentRoot::Fixture());
    LevelData data;
    ASSERT_TRUE(data.Load("level07"));
    const int32_t expected[] = {1, 2, 3, 4, 0, 0}; // absent, empty, builded, bridge, "Builded", none
    // The sizes must agree before the loop, which uses one index for both sequences.
    ASSERT_EQ(std::size(expected), data.roadPoints.size());
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(expected[i], data.roadPoints[i].kind) << i;

    // The names are compared exactly. Another case ("Builded"), a trailing space ("bridge ") or a
    // mere prefix ("built") gives 0, the same kind as an empty text.
    struct Case
    {
        const char* text;
        int32_t kind;
    } cases[] = {{"absent", 1},  {"empty", 2}, {"builded", 3}, {"bridge", 4},
                 {"Builded", 0}, {"", 0},      {"bridge ", 0}, {"built", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, ParseRoadPointKind(c.text)) << c.text;
}

TEST(LevelData, TheValleyKeepsRoadTextsAndLosesAnimals)
{
    ContentRoot root(ContentRoot::Fixture());
    LevelData data;
    ASSERT_TRUE(data.Load("level07"));
    // The second load goes into the record that level07 has just filled, so the checks below tell
    // fields that are reset from fields that are kept.
    ASSERT_TRUE(data.Load("level_valley"));

    EXPECT_EQ("VALLEY", data.resSection);
    // The EP01 of the previous level is replaced by an empty text, which also decides the template
    // checks further down.
    EXPECT_EQ("", data.episodeSection);
    // Without a road element: no points, the texts of the last road stay.
    EXPECT_TRUE(data.roadPoints.empty());
    EXPECT_EQ("road1", data.roadTag);
    EXPECT_EQ("IMAGE_ROAD", data.roadTextureNormal);
    // Without an animals element: nothing of the previous load survives.
    EXPECT_EQ("", data.animalName);
    EXPECT_EQ("", data.animalTooltip);
    EXPECT_EQ(0, data.animalGenMinMs);
    EXPECT_EQ(0, data.animalGenMaxMs);
    EXPECT_EQ(0, data.animalShotsCount);
    EXPECT_EQ(0, data.animalLatencyMs);
    EXPECT_TRUE(data.animalCells.empty());
    EXPECT_TRUE(data.tasks.empty());
    EXPECT_TRUE(data.helpTags.empty());
    EXPECT_TRUE(data.passabilityRows.empty());
    // No episode: only the templates without one.
    EXPECT_TRUE(data.templates.Find("castle"));
    EXPECT_TRUE(data.templates.Find("tree"));
    EXPECT_FALSE(data.templates.Find("stone"));
    EXPECT_FALSE(data.templates.Find("snowman"));
    // One record and not three: the items of the new level replace the two of level07 instead of
    // being appended.
    ASSERT_EQ(1u, data.itemRecords.size());
}

TEST(LevelData, ARootWithoutSettings)
{
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    ContentRoot::Write("res/xml/levels/bare.xml", "<root><items><item name='tree'/></items></root>");
    LevelData data;
    // Old values are planted so that the empty texts below prove an overwrite. A root without a
    // settings element still resets these two fields.
    data.bgImageId = "OLD";
    data.resSection = "OLD";
    ASSERT_TRUE(data.Load("bare"));
    EXPECT_TRUE(data.settings.empty());
    EXPECT_EQ("", data.resSection);
    EXPECT_EQ("", data.episodeSection);
    EXPECT_EQ("", data.bgImageId);
    EXPECT_EQ("_ALPHA", data.bgAlphaImageId);
    EXPECT_TRUE(data.templates.Find("tree"));
    EXPECT_FALSE(data.templates.Find("stone"));
    // Keys missing from the file get no default entry. Code that reads a setting has to handle its
    // absence, since at() throws for a missing key.
    for (const char* key : {"food", "leveltime_ms", "show_tiles", "worker_speed", "pretext", "road_food"})
        EXPECT_EQ(0u, data.settings.count(key)) << key;
}

TEST(LevelData, ARepeatedSettingKeepsTheFirst)
{
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    // pugixml accepts a repeated attribute and keeps both, so the load has to choose. The size of
    // 2 counts "food" once, with 5, and "x_key", which is stored although its value is empty.
    ContentRoot::Write("res/xml/levels/twice.xml", "<root><settings food='5' food='7' x_key=''/></root>");
    LevelData data;
    ASSERT_TRUE(data.Load("twice"));
    EXPECT_EQ(2u, data.settings.size());
    EXPECT_EQ(5, data.settings.at("food")->GetInt());
    EXPECT_EQ("", data.settings.at("x_key")->GetString());
}

TEST(LevelData, ForeignElementsAfterTheFirstEntryCount)
{
    LookupGuard strings;
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    // Every list holds a foreign element behind a proper entry, and the items list also has one in
    // front.
    ContentRoot::Write("res/xml/levels/odd.xml", R"(<root>
        <items><other name="x"/><item name="tree" x="1"/><stone size="3"/></items>
        <road><point x="100" y="2" type="bridge"/><curve radius="5"/></road>
        <taskslist><task complete_count="2" text="TASK_FOOD"/><goal/></taskslist>
        <helplist><help item_tag="a"/><hint tag="b"/></helplist>
        <animals animal="wolf"><cell row="1" column="2"/><spot/></animals>
        <passabilities><row tiles="11"/><line/></passabilities>
      </root>)");
    LevelData data;
    ASSERT_TRUE(data.Load("odd"));
    // The list starts at the first element of its name; what follows counts, with no attributes.
    ASSERT_EQ(2u, data.itemRecords.size());
    // "other" comes before the first "item" and is skipped, so "tree" has index 0. "stone" follows
    // it and takes index 1 with an empty name.
    EXPECT_EQ("tree", data.itemRecords[0]->name);
    EXPECT_EQ("", data.itemRecords[1]->name);
    ASSERT_EQ(2u, data.roadPoints.size());
    EXPECT_EQ(0.0f, data.roadPoints[1].x);
    EXPECT_EQ(0, data.roadPoints[1].kind);
    ASSERT_EQ(2u, data.tasks.size());
    EXPECT_EQ(1, data.tasks[1]->requiredCount);
    EXPECT_EQ(L"", data.tasks[1]->text);
    EXPECT_EQ((std::vector<std::string>{"a", ""}), data.helpTags);
    // The "spot" element has neither row nor column, and both read as 0, which looks the same as a
    // real cell (0, 0).
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {0, 0}}), data.animalCells);
    EXPECT_EQ((std::vector<std::string>{"11", ""}), data.passabilityRows);
}

TEST(LevelData, TasksText)
{
    LookupGuard strings;
    ContentRoot root(ContentRoot::Fixture());
    LevelData data;
    EXPECT_EQ(L"", data.GetTasksText());
    ASSERT_TRUE(data.Load("level07"));
    // A task gives the star image tag, two spaces and its text. The newline stands between tasks,
    // with none after the last.
    EXPECT_EQ(L"|IMAGE_II_STAR|  Gather food\n|IMAGE_II_STAR|  Reach the castle", data.GetTasksText());
    ASSERT_TRUE(data.Load("level_valley"));
    EXPECT_EQ(L"", data.GetTasksText());
}

TEST(LevelData, FailedLoadsLeaveTheClearedRecord)
{
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    ContentRoot::Write(
        "res/xml/levels/good.xml",
        "<root><settings res_section='R' food='3'/><animals animal='wolf'><cell row='1' column='1'/>"
        "</animals><road tag='r'><point x='1' y='1'/></road></root>");
    LevelData data;
    ASSERT_TRUE(data.Load("good"));
    ASSERT_FALSE(data.settings.empty());

    // A missing level file.
    EXPECT_FALSE(data.Load("missing"));
    EXPECT_TRUE(data.settings.empty());
    EXPECT_TRUE(data.templates.Empty());
    EXPECT_TRUE(data.roadPoints.empty());
    // The failed load has emptied the lists and settings but not touched the texts and animals, so
    // these still describe "good". The return value has to be checked before the record is used.
    EXPECT_EQ("R", data.resSection);
    EXPECT_EQ("wolf", data.animalName);
    EXPECT_EQ(1u, data.animalCells.size());
    EXPECT_EQ("r", data.roadTag);
    // A non-null document is no sign of a loaded level: it is also set after this failure.
    EXPECT_TRUE(data.levelDocument);

    // A level that parses with a broken templates file.
    ASSERT_TRUE(data.Load("good"));
    // The closing tag doesn't match, so the templates fail to parse while good.xml itself is still
    // readable. The settings must end up empty all the same, not half loaded.
    ContentRoot::Write("res/xml/levels/templates.xml", "<root><templates></root>");
    EXPECT_FALSE(data.Load("good"));
    EXPECT_TRUE(data.settings.empty());
    EXPECT_TRUE(data.templates.Empty());

    // No tutorial steps after a failed load.
    ContentRoot::Write("res/xml/tutorial.xml",
                       "<tutorials><level index='9'><t text='T'/></level></tutorials>");
    // tutorial.xml does have a step for level 9, so the empty list comes from the failed load and
    // not from missing data.
    EXPECT_FALSE(LoadLevelData(data, 9, "9"));
    EXPECT_TRUE(data.tutorialSteps.empty());
}

TEST(LevelData, ClearKeepsTextsAnimalsAndDocuments)
{
    ContentRoot root(ContentRoot::Fixture());
    LevelData data;
    ASSERT_TRUE(LoadLevelData(data, 7, "07"));
    data.Clear();
    EXPECT_TRUE(data.settings.empty());
    EXPECT_TRUE(data.templates.Empty());
    EXPECT_TRUE(data.itemRecords.empty());
    EXPECT_TRUE(data.roadPoints.empty());
    EXPECT_TRUE(data.passabilityRows.empty());
    EXPECT_TRUE(data.tasks.empty());
    EXPECT_TRUE(data.helpTags.empty());
    EXPECT_TRUE(data.tutorialSteps.empty());
    // Clear leaves the section and road texts alone; a later successful load replaces what its
    // file provides.
    EXPECT_EQ("LEVEL07", data.resSection);
    EXPECT_EQ("road1", data.roadTag);
    EXPECT_EQ("wolf", data.animalName);
    EXPECT_EQ(2u, data.animalCells.size());
    EXPECT_TRUE(data.levelDocument);
    EXPECT_TRUE(data.templateDocument);
}

TEST(LevelData, SettingsOutliveTheRecordWithItsDocument)
{
    ContentRoot root(ContentRoot::Fixture());
    Kit::SharedPtr<Kit::XmlAttribute> food;
    Kit::SharedPtr<pugi::xml_document> document;
    {
        LevelData data;
        ASSERT_TRUE(data.Load("level07"));
        food = data.settings.at("food");
        // The copied pointer keeps the parsed document alive after the record is gone, and the
        // attribute is read from it below.
        document = data.levelDocument;
    }
    // GetString gives the text as written. The same "010" is what GetInt reads as octal 8 in the
    // first test.
    EXPECT_EQ("010", food->GetString());
}

} // namespace
