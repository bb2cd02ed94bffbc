// The levels file, the kind names and the weighted pick.
#include "BlastTestSupport.h"

#include "game/Probability.h"

#include "fuzz/blast_xml.cpp"

#include <fstream>
#include <iterator>

namespace {

using blasttest::BlastFixture;
using blasttest::ContentRoot;
using Kit::BlastLevel;

// Wraps raw level records in the XML header and the levels root, so a test can pass one record,
// several, or records with child entries.
std::string File(const std::string& levels) { return "<?xml version=\"1.0\"?>\n<levels>\n" + levels + "\n</levels>\n"; }

// The bytes go in as a pointer and a length, with no file involved. The return value tells whether
// a level with the index was found, and out is the record that a failed read must leave alone.
bool Read(const std::string& text, int32_t index, BlastLevel& out)
{
    return Kit::ReadBlastLevelFromBytes(text.data(), text.size(), index, out);
}

// A record that no read may touch: every field differs from the defaults.
BlastLevel Marked()
{
    BlastLevel level;
    level.stepTime = 7;
    level.needCount = 8;
    level.startLines = 9;
    level.index = 10;
    level.collectKind = Kit::BLAST_GREEN;
    level.taskTextId = "KEEP";
    // One kind with weight 3 gives the list a size of 1, which a test can tell from both an
    // emptied list and an appended one.
    level.plainKinds.Set({Kit::BLAST_GREEN}, {3});
    return level;
}

class BlastLevels : public BlastFixture
{
};

TEST_F(BlastLevels, TheFirstLevelOfTheIndexIsTaken)
{
    BlastLevel level;
    // Both records carry index 10 and differ in count and colour, so 30 with blue proves that the
    // first one was taken whole, with nothing merged in from the second.
    ASSERT_TRUE(Read(File(R"(<level index="10" need_collect="30" collect_color="blue"/>
                            <level index="10" need_collect="40" collect_color="red"/>)"),
                     10, level));
    EXPECT_EQ(level.needCount, 30);
    EXPECT_EQ(level.collectKind, Kit::BLAST_BLUE);
}

TEST_F(BlastLevels, AnIndexMatchesOnlyAsItsPlainDecimalText)
{
    // A number parser could take each of these for ten: "+10" and the padded forms in base ten,
    // "0xA" as hexadecimal. Matching the text of the attribute against "10" refuses them all.
    for (const char* text : {"010", " 10", "10 ", "+10", "0xA"}) {
        BlastLevel level = Marked();
        EXPECT_FALSE(Read(File(std::string("<level index=\"") + text + "\" need_collect=\"3\"/>"), 10, level)) << text;
        EXPECT_EQ(level.needCount, 8) << text;
        EXPECT_EQ(level.taskTextId, "KEEP") << text;
        EXPECT_EQ(level.plainKinds.values.size(), 1u) << text;
    }
}

TEST_F(BlastLevels, AMissingLevelOrFileLeavesTheDefaultsTheScreenPrepared)
{
    // The file itself is well formed, but "010" does not match index 10, so the load fails for
    // want of a level and not because of the XML.
    ContentRoot::Write("res/xml/levels/blast.xml", File(R"(<level index="010" need_collect="3"/>)"));
    BlastLevel level;
    level.index = 10; // as the screen sets it before loading
    EXPECT_FALSE(Kit::LoadBlastLevels(10, level));
    EXPECT_EQ(level.stepTime, 250);
    EXPECT_EQ(level.needCount, 25);
    EXPECT_EQ(level.startLines, 4);
    EXPECT_EQ(level.index, 10);
    EXPECT_TRUE(level.plainKinds.values.empty());
    EXPECT_TRUE(level.bonusKinds.values.empty());
    EXPECT_EQ(level.forcedBonusKind, Kit::BLAST_KIND_NONE);

    std::filesystem::remove("res/xml/levels/blast.xml");
    // One marked record goes through both failures below, the absent file and the broken one, so a
    // write by either would show.
    BlastLevel untouched = Marked();
    EXPECT_FALSE(Kit::LoadBlastLevels(10, untouched));
    EXPECT_EQ(untouched.needCount, 8);
    // The level tag is cut off before it closes. The index is already readable there, but a
    // document that does not parse must yield no level.
    ContentRoot::Write("res/xml/levels/blast.xml", "<levels><level index=\"10\"");
    EXPECT_FALSE(Kit::LoadBlastLevels(10, untouched));
    EXPECT_EQ(untouched.stepTime, 7);
}

TEST_F(BlastLevels, NumbersAreReadAsTheCLibraryReadsThemWithBaseZero)
{
    struct Case
    {
        const char* attribute;
        const char* value;
        int32_t expected;
    };
    // line_ms is the time of a whole line and is divided by 12 in integers: 3005 / 12 gives 250,
    // 11 / 12 gives 0 and -24 / 12 gives -2. In base zero a leading 0 means octal, so "010" is 8.
    // Reading stops at the first character that does not fit: "25abc" is 25 and "abc" is 0.
    const Case cases[] = {
        {"line_ms", "3000", 250}, {"line_ms", "3005", 250}, {"line_ms", "11", 0},     {"line_ms", "-24", -2},
        {"need_collect", "010", 8}, {"need_collect", "0x20", 32}, {"need_collect", "25abc", 25},
        {"need_collect", "abc", 0}, {"need_collect", "  12", 12}, {"lines_on_start", "6", 6},
    };
    for (const Case& c : cases) {
        BlastLevel level;
        ASSERT_TRUE(Read(File(std::string("<level index=\"10\" ") + c.attribute + "=\"" + c.value + "\"/>"), 10, level));
        // Picks the field that belongs to the attribute; whatever is not line_ms or need_collect
        // is taken as lines_on_start.
        const int32_t got = std::string(c.attribute) == "line_ms"        ? level.stepTime
                            : std::string(c.attribute) == "need_collect" ? level.needCount
                                                                         : level.startLines;
        EXPECT_EQ(got, c.expected) << c.attribute << "=" << c.value;
    }
}

TEST_F(BlastLevels, AFoundLevelTakesZeroForWhatItLacks)
{
    // The record starts with the defaults 250, 25 and 4. Once the level is found, its absent
    // attributes overwrite them with zero, unlike a level that is not found, which keeps them. The
    // forced bonus kind stays at none.
    BlastLevel level;
    ASSERT_TRUE(Read(File(R"(<level index="20"/>)"), 20, level));
    EXPECT_EQ(level.startLines, 0);
    EXPECT_EQ(level.needCount, 0);
    EXPECT_EQ(level.stepTime, 0);
    EXPECT_EQ(level.index, 20);
    EXPECT_EQ(level.collectKind, 0);
    EXPECT_EQ(level.taskTextId, "");
    EXPECT_EQ(level.forcedBonusKind, Kit::BLAST_KIND_NONE);
}

TEST_F(BlastLevels, KindNamesAreExact)
{
    EXPECT_EQ(Kit::GetBlastElementKind("yellow"), 1);
    EXPECT_EQ(Kit::GetBlastElementKind("Yellow"), 0);
    EXPECT_EQ(Kit::GetBlastElementKind(""), 0);
    EXPECT_EQ(Kit::GetBlastElementKind("super_bomb"), 6);
    EXPECT_EQ(Kit::GetBlastElementKind("cross"), 13);
    EXPECT_EQ(Kit::GetBlastElementKind("unbreakable"), 14);
    BlastLevel level;
    // An unknown colour does not fail the read; the level is accepted with collect kind 0.
    ASSERT_TRUE(Read(File(R"(<level index="10" collect_color="Yellow"/>)"), 10, level));
    EXPECT_EQ(level.collectKind, 0);
}

TEST_F(BlastLevels, PlainAndBonusListsKeepTheirOwnOrderAndNegativeWeightsCountAsZero)
{
    BlastLevel level;
    // The p entries go to the plain list and the bp entries to the bonus list, however they are
    // mixed; the x entry goes to neither. Plain weights 3, -5 and 4 become 3, 0 and 4, total 7.
    // Bonus weights 2 and 0x10 add up to 18. The unknown name "Mauve" keeps its place and weight
    // as kind 0.
    ASSERT_TRUE(Read(File(R"(<level index="10">
        <p t="red" v="3"/><bp t="super_bomb" v="2"/><p t="blue" v="-5"/><x t="green" v="9"/>
        <bp t="unbreakable" v="0x10"/><p t="Mauve" v="4"/></level>)"),
                     10, level));
    EXPECT_EQ(level.plainKinds.values, (std::vector<int32_t>{Kit::BLAST_RED, Kit::BLAST_BLUE, 0}));
    EXPECT_EQ(level.plainKinds.weights, (std::vector<int32_t>{3, 0, 4}));
    EXPECT_EQ(level.plainKinds.total, 7);
    EXPECT_EQ(level.bonusKinds.values, (std::vector<int32_t>{Kit::BLAST_SUPER_BOMB, Kit::BLAST_UNBREAKABLE}));
    EXPECT_EQ(level.bonusKinds.total, 18);
}

TEST_F(BlastLevels, ImagesExistOnlyForTheKindsThatHaveThem)
{
    for (int32_t kind = 0; kind <= 16; ++kind) {
        // Kinds 1 to 4, 6 and 14 have an image. The loop also tries 0, 15 and 16, for which null
        // is the expected answer and not an error.
        const bool has = kind >= 1 && kind <= 4 ? true : kind == 6 || kind == 14;
        EXPECT_EQ(Kit::GetBlastElementImage(kind) != nullptr, has) << kind;
    }
    // A kind that should have an image but whose resource is gone throws, so null is kept for
    // kinds that have none.
    resources->images.erase("IMG_B_E_RED");
    EXPECT_THROW(Kit::GetBlastElementImage(Kit::BLAST_RED), std::runtime_error);
}

TEST_F(BlastLevels, TheFuzzTargetHoldsOnItsCorpusAndItsPrefixes)
{
    const std::filesystem::path corpus = std::filesystem::path(QUORVALE_SOURCE_DIR) / "fuzz/corpus/blast_xml";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        // Tries about forty prefixes of each file, starting with the empty one. With 400 bytes the
        // step is 11 and the last cut is 396, which is why the full length gets its own call
        // below.
        for (size_t cut = 0; cut <= bytes.size(); cut += 1 + bytes.size() / 40)
            EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), cut), 0);
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        ++files;
    }
    // Without this count an empty corpus directory would pass with nothing run.
    EXPECT_GE(files, 2);
}

class BlastPick : public testing::Test
{
};

TEST_F(BlastPick, TheFirstEntryAlsoWinsZeroEvenWithWeightZero)
{
    Kit::Probability<int32_t> list;
    list.Set({Kit::BLAST_RED, Kit::BLAST_BLUE}, {0, 10});
    EXPECT_EQ(list.total, 10);
    int32_t r = 0;
    auto fixed = [&r](int32_t low, int32_t high) {
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 10);
        return r;
    };
    // Eleven draws are possible for a total of 10. Zero lands on the first entry although its
    // weight is 0, and 1 to 10 land on blue.
    for (r = 0; r <= 10; ++r)
        EXPECT_EQ(list.PickWith(fixed), r == 0 ? Kit::BLAST_RED : Kit::BLAST_BLUE) << r;
}

TEST_F(BlastPick, AllWeightsZeroGiveTheFirstAndAnEmptyListZero)
{
    Kit::Probability<int32_t> zeros;
    zeros.Set({Kit::BLAST_GREEN, Kit::BLAST_RED}, {0, 0});
    EXPECT_EQ(zeros.PickWith([](int32_t, int32_t) { return 0; }), Kit::BLAST_GREEN);
    Kit::Probability<int32_t> empty;
    // With no entries the pick gives a zero value instead of reading the list, both with a given
    // source and with the default one.
    empty.Set({}, {});
    EXPECT_EQ(empty.PickWith([](int32_t, int32_t) { return 0; }), 0);
    EXPECT_EQ(empty.Pick(), 0);
}

TEST_F(BlastPick, WeightsFollowTheRunningSum)
{
    Kit::Probability<int32_t> list;
    list.Set({1, 2, 3}, {2, 3, 5});
    // The running sums are 2, 5 and 10, and an entry wins while r is not above its sum: 0 to 2
    // give 1, 3 to 5 give 2, 6 to 10 give 3. The extra zero makes the first entry win three draws
    // for a weight of 2.
    const int expected[11] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
    for (int32_t r = 0; r <= 10; ++r)
        EXPECT_EQ(list.PickWith([r](int32_t, int32_t) { return r; }), expected[r]) << r;
}

} // namespace
