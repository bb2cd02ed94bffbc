// The road: its sections cut from the spline, their kinds, the next section to build, the
// section under a point, the bridge rule, the centres and the broken roads.
#include "../BoardTestSupport.h"
#include "../DrawTestSupport.h"

#include "game/road/Road.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/FatalDataError.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using namespace drawtest;
using Kit::RoadSection;
using Kit::SharedPtr;

// Three opaque, clearly different colours, one for each road texture. The drawing tests read a
// canvas pixel and tell from its colour which texture was laid there; black means that nothing was
// drawn.
constexpr uint32_t kEmpty = 0xFF00FF00;
constexpr uint32_t kNormal = 0xFFFF0000;
constexpr uint32_t kDelimiter = 0xFF0000FF;

// Tests either go through Build, which runs the spline and the point matching, or put hand-made
// sections straight into road.sections when only the rules about sections matter. The second way
// leaves the spline unbuilt, so such sections are queried but not drawn.
class Road : public BoardFixture
{
protected:
    Kit::Road road;
    std::unique_ptr<Kit::MemoryImage> empty = Solid(32, 64, kEmpty);
    std::unique_ptr<Kit::MemoryImage> normal = Solid(32, 64, kNormal);
    std::unique_ptr<Kit::MemoryImage> delimiter = Solid(32, 64, kDelimiter);
    // The comma expression exists for its call: EnableTriangles runs while the fixture is
    // constructed, so it has run before the body of each test. The value true is only there to
    // give the member something to hold.
    const bool triangles = (EnableTriangles(), true);

    // Points 100 pixels apart from (40, 100) to the right, of the kinds given.
    static std::vector<RoadPoint> Across(const std::vector<int32_t>& kinds)
    {
        std::vector<RoadPoint> points;
        // Point i lies at x = 40 + 100 i, so four kinds give points at 40, 140, 240 and 340, and
        // three sections between them.
        for (size_t i = 0; i < kinds.size(); ++i)
            points.push_back(RoadPoint{40.0f + 100.0f * float(i), 100.0f, kinds[i]});
        return points;
    }
    void Build(const std::vector<RoadPoint>& points)
    {
        // Build gets raw pointers; the fixture's unique_ptr members keep the images alive for as
        // long as the road.
        road.Build("road", points, empty.get(), normal.get(), delimiter.get(), nullptr);
    }
    // A section of the kind from start to end, its work point at its start.
    static SharedPtr<RoadSection> Section(FPoint start, FPoint end, int32_t kind, bool busy = false)
    {
        // The sample indices 0 and 1 are placeholders, since no spline stands behind these
        // sections. Init takes neither kind nor busy, so both are set after it.
        auto section = Kit::MakeShared<RoadSection>();
        section->Init(0, 1, start, end, start);
        section->kind = kind;
        section->busy = busy;
        return section;
    }
    // Lays sections 16 pixels long end to end along y = 0, so section i has its centre at x = 16 i
    // + 8. Only the list is replaced; a next section chosen earlier is not reset here.
    void Sections(const std::vector<int32_t>& kinds)
    {
        road.sections.clear();
        for (size_t i = 0; i < kinds.size(); ++i)
            road.sections.push_back(Section(FPoint(16.0f * float(i), 0), FPoint(16.0f * float(i + 1), 0), kinds[i]));
    }
    // Returns the message of the fatal data error, or an empty string when the road was built. Any
    // other exception passes through and fails the test. The road keeps the state the failed build
    // left, which callers inspect afterwards.
    std::string FatalOf(const std::vector<RoadPoint>& points)
    {
        try {
            Build(points);
        } catch (const Kit::FatalDataException& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Road, SectionsRunBetweenMatchedPointsAndTakeTheKindOfTheirStart)
{
    // Four points make three sections. The kind of the last point is used by none of them, because
    // a section takes the kind of the point it starts from.
    Build(Across({RoadPointBuilded, RoadPointEmpty, RoadPointEmpty, RoadPointBuilded}));
    ASSERT_EQ(3u, road.sections.size());
    EXPECT_EQ(RoadPointBuilded, road.sections[0]->kind);
    EXPECT_EQ(RoadPointEmpty, road.sections[1]->kind);
    EXPECT_EQ(RoadPointEmpty, road.sections[2]->kind);
    const auto& indices = road.spline.pointSampleIndices;
    ASSERT_EQ(4u, indices.size());
    for (size_t i = 0; i < 3; ++i) {
        const RoadSection& s = *road.sections[i];
        EXPECT_EQ(indices[i], s.firstSample);
        EXPECT_EQ(indices[i + 1], s.lastSample);
        EXPECT_EQ(road.spline.pointSamples[i], s.start);
        EXPECT_EQ(road.spline.pointSamples[i + 1], s.end);
        EXPECT_FLOAT_EQ((s.start.x + s.end.x) * 0.5f, s.center.x);
        // The work point is halfway between the start and the sample before the end, not the end
        // itself. With samples 6 pixels apart it therefore lies about 3 pixels short of the
        // centre.
        const FPoint preEnd = road.spline.samples[size_t(s.lastSample - 1)];
        EXPECT_FLOAT_EQ((s.start.x + preEnd.x) * 0.5f, s.workPoint.x);
        // Each point is matched near itself.
        EXPECT_NEAR(40.0f + 100.0f * float(i), s.start.x, 6.0f);
    }
    // After a build the flag is already true while the section is still null, so the flag alone
    // does not prove that there is a section to use.
    EXPECT_TRUE(road.nextSectionChosen) << "until the first choice";
    EXPECT_FALSE(road.nextSection);

    // Section 0 is built, so the choice falls on section 1, the first empty one.
    road.SelectNextSection();
    EXPECT_EQ(road.sections[1], road.GetNextSection());
    EXPECT_TRUE(road.sections[1]->selected);
    EXPECT_EQ(road.sections[1]->workPoint, road.nextWorkPoint);
    EXPECT_EQ(1, road.GetFirstEmptySectionIndex());
    // A busy section is passed over: the next choice moves on to section 2 although section 1 is
    // still of the empty kind.
    road.sections[1]->busy = true;
    EXPECT_TRUE(road.HasBusySection());
    road.SelectNextSection();
    EXPECT_EQ(road.sections[2], road.GetNextSection());
    // Marking the section built changes its kind and also ends its busy state, so section 2
    // becomes the first empty one.
    road.SetSectionBuilt(1);
    EXPECT_EQ(RoadPointBuilded, road.sections[1]->kind);
    EXPECT_FALSE(road.HasBusySection()) << "a built section is no longer under construction";
    EXPECT_EQ(road.sections[2], road.GetFirstEmptySection());
}

TEST_F(Road, WithoutEmptySectionsNothingIsChosenAndAbsentRoadIsDrawnLikeBuiltRoad)
{
    // The absent section runs from about x = 40 to 140 and the built one from 140 to 240, so the
    // pixels at 90 and 190 lie near their middles.
    Build(Across({RoadPointAbsent, RoadPointBuilded, RoadPointAbsent}));
    auto canvas = Solid(300, 200, kBlack);
    Kit::Graphics g(canvas.get());
    // Right after the build a next section counts as chosen: absent road stays hidden.
    road.Draw(&g, true);
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 90, 100)));
    EXPECT_TRUE(SameColour(kNormal, Pixel(*canvas, 190, 100)));

    // With no empty section to find, the choice clears nextSectionChosen. That is what lets the
    // next Draw show the absent road with the normal texture.
    road.SelectNextSection();
    EXPECT_FALSE(road.nextSectionChosen);
    EXPECT_FALSE(road.GetNextSection());
    EXPECT_EQ(-1, road.GetFirstEmptySectionIndex());
    EXPECT_FALSE(road.GetFirstEmptySection());
    road.Draw(&g, true);
    EXPECT_TRUE(SameColour(kNormal, Pixel(*canvas, 90, 100)));
}

TEST_F(Road, EmptySectionsEndInTheDelimiterAndBridgesAreNotDrawn)
{
    Build(Across({RoadPointEmpty, RoadPointBridge, RoadPointBuilded, RoadPointBuilded}));
    road.SelectNextSection();
    auto canvas = Solid(400, 200, kBlack);
    Kit::Graphics g(canvas.get());
    road.Draw(&g, true);
    const RoadSection& first = *road.sections[0];
    EXPECT_TRUE(SameColour(kEmpty, Pixel(*canvas, int(first.center.x), 100)));
    // The last quad of the planned section lies just before its end sample.
    const auto& samples = road.spline.samples;
    // The middle of the last step, between the last two samples of the section, falls well inside
    // the one quad that carries the delimiter.
    const float lastStep = (samples[size_t(first.lastSample - 1)].x + samples[size_t(first.lastSample)].x) * 0.5f;
    EXPECT_TRUE(SameColour(kDelimiter, Pixel(*canvas, int(lastStep), 100)));
    // The canvas keeps its black here: the bridge section leaves a gap in the road, and drawing
    // resumes with the built section after it.
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, int(road.sections[1]->center.x), 100)));
    EXPECT_TRUE(SameColour(kNormal, Pixel(*canvas, int(road.sections[2]->center.x), 100)));
}

TEST_F(Road, APointAsFarFromTheCentreAsTheEndIsOnTheSection)
{
    road.sections = {Section(FPoint(0, 0), FPoint(20, 0), RoadPointBuilded),
                     Section(FPoint(20, 0), FPoint(40, 0), RoadPointEmpty),
                     Section(FPoint(40, 0), FPoint(60, 0), RoadPointEmpty)};
    // Centre (30, 0), end (40, 0): radius 10.
    EXPECT_EQ(1, road.FindEmptySectionAt(30, 10));
    EXPECT_EQ(1, road.FindEmptySectionAt(36, 8)) << "6, 8, 10 exactly on the circle";
    // One pixel beyond the radius of 10 is already off the section.
    EXPECT_EQ(-1, road.FindEmptySectionAt(30, 11));
    EXPECT_EQ(2, road.FindEmptySectionAt(55, 0));
    // The point is the very centre of the built section, which is not considered. The nearest
    // empty centre is (30, 0), 20 pixels away against a radius of 10.
    EXPECT_EQ(-1, road.FindEmptySectionAt(10, 0)) << "near built road only";
    EXPECT_EQ(-1, road.FindEmptySectionAt(-100, 0));
}

TEST_F(Road, TheBridgeBeforeTheNextSection)
{
    struct Case
    {
        std::vector<int32_t> kinds;
        int busy; // index of a busy section, -1 none
        int bridge; // expected index, -1 empty
    };
    // A bridge is returned only when it lies directly before the next section and has a finished
    // stretch before it. In the second case section 0 is still busy, so the bridge at 1 is
    // withheld; in the third the bridge is section 0 itself, with nothing before it; in the fifth
    // section 0 is the next section.
    const Case cases[] = {
        {{RoadPointBuilded, RoadPointBridge, RoadPointEmpty}, -1, 1},
        {{RoadPointEmpty, RoadPointBridge, RoadPointEmpty}, 0, -1},
        {{RoadPointBridge, RoadPointEmpty}, -1, -1},
        {{RoadPointBuilded, RoadPointBuilded}, -1, -1},
        {{RoadPointEmpty, RoadPointBridge, RoadPointEmpty}, -1, -1},
        {{RoadPointAbsent, RoadPointBridge, RoadPointEmpty, RoadPointEmpty}, -1, 1},
    };
    for (const Case& c : cases) {
        // Fresh sections for each case keep a busy flag from leaking into the next one.
        Sections(c.kinds);
        if (c.busy >= 0) road.sections[size_t(c.busy)]->busy = true;
        SharedPtr<RoadSection> bridge = road.GetBridgeBeforeNextSection();
        if (c.bridge < 0)
            EXPECT_FALSE(bridge) << c.kinds.size();
        else
            EXPECT_EQ(road.sections[size_t(c.bridge)], bridge) << c.kinds.size();
    }
}

TEST_F(Road, CentresOutsideTheRoadAndWithoutBuiltRoad)
{
    // The centres are at x = 8, 24, 40 and 56; the last built section is number 2, hence 40.
    Sections({RoadPointEmpty, RoadPointBuilded, RoadPointBuilded, RoadPointEmpty});
    EXPECT_EQ(FPoint(-500.0f, -500.0f), road.GetSectionCenter(-1));
    EXPECT_EQ(FPoint(-500.0f, -500.0f), road.GetSectionCenter(4));
    EXPECT_EQ(FPoint(24.0f, 0.0f), road.GetSectionCenter(1));
    EXPECT_EQ(FPoint(40.0f, 0.0f), road.GetLastBuiltSectionCenter());
    EXPECT_FALSE(road.GetSection(-1));
    EXPECT_FALSE(road.GetSection(4));
    Sections({RoadPointEmpty, RoadPointAbsent});
    // Absent road does not count as built. The answer for no built road is (-1, -1), which differs
    // from the (-500, -500) given for an index outside the road.
    EXPECT_EQ(FPoint(-1.0f, -1.0f), road.GetLastBuiltSectionCenter());
}

TEST_F(Road, TheCentresCellTruncatesTowardZero)
{
    struct Case
    {
        FPoint start, end;
        int row, column;
    };
    // The expected cells fit a size of 16 pixels: 31.9 / 16 = 1.99 gives 1 and 40 / 16 = 2.5 gives
    // 2. Below zero, -5 / 16 gives 0 and -20 / 16 = -1.25 gives -1, where rounding down would give
    // -1 and -2.
    const Case cases[] = {
        {FPoint(31.8f, 16.0f), FPoint(32.0f, 16.0f), 1, 1},   // centre (31.9, 16.0)
        {FPoint(-10.0f, 40.0f), FPoint(0.0f, 40.0f), 2, 0},   // centre x -5 gives column 0
        {FPoint(0.0f, 0.0f), FPoint(-40.0f, -40.0f), -1, -1}, // centre (-20, -20)
        {FPoint(15.9f, 15.9f), FPoint(16.0f, 16.0f), 0, 0},
    };
    for (const Case& c : cases) {
        RoadSection section;
        section.Init(3, 9, c.start, c.end, c.start);
        EXPECT_EQ(c.row, section.row) << c.end.x;
        EXPECT_EQ(c.column, section.column) << c.end.x;
        EXPECT_EQ(0, section.kind);
        EXPECT_FALSE(section.selected);
    }
}

TEST_F(Road, PointsWithoutTheirOwnSampleBreakTheLevel)
{
    // Ten pixels of road give three samples: too few for a curve.
    EXPECT_EQ("Road:  (count != points.size())", FatalOf({{0, 0, RoadPointEmpty}, {10, 0, RoadPointEmpty}}));
    // The failed build leaves neither samples nor quads, so nothing of the refused curve can be
    // drawn.
    EXPECT_TRUE(road.spline.samples.empty());
    EXPECT_TRUE(road.spline.quads.empty());
}

// The curve holds at most 450 samples, one every 6 pixels: a road of 2600 pixels is laid whole; of
// one of 3000 pixels the first points get no sample, which breaks the level.
TEST_F(Road, ARoadOfMoreThan450SamplesBreaksTheLevel)
{
    // 27 points have 26 gaps of 100 pixels, about 433 steps of 6 pixels, which fits. 31 points
    // have 30 gaps, about 500 steps, which does not.
    EXPECT_EQ("", FatalOf(Across(std::vector<int32_t>(27, RoadPointEmpty))));
    EXPECT_EQ(27u, road.spline.pointSamples.size());
    EXPECT_EQ("Road:  (count != points.size())", FatalOf(Across(std::vector<int32_t>(31, RoadPointEmpty))));
}

// The check a level's load makes before any board is laid finds exactly the roads Build would
// refuse, and says why: too many points (a point takes two samples of at most 451, the last one
// but one), or points the curve never meets.
TEST_F(Road, PointsFaultFindsTheRoadsBuildRefuses)
{
    std::vector<RoadPoint> equalEnd = Across({RoadPointBuilded, RoadPointEmpty, RoadPointEmpty});
    equalEnd[2].x = equalEnd[1].x;
    // Points 12 pixels apart along a line: two samples each, the most a road can take.
    const auto dense = [](size_t n) {
        // Rows of 80 points, each row 12 pixels below the last. At two samples a point, 226 points
        // need 2 x 225 + 1 = 451 samples, exactly the limit; 227 would need 453.
        std::vector<RoadPoint> points;
        for (size_t i = 0; i < n; ++i)
            points.push_back(
                RoadPoint{10.0f + 12.0f * float(i % 80), 40.0f + 12.0f * float(i / 80), RoadPointEmpty});
        return points;
    };
    const struct
    {
        const char* what;
        std::vector<RoadPoint> points;
        std::string fault; // its start; empty: the road is laid
    } cases[] = {
        {"no point", {}, ""},
        {"one point", {{5, 5, RoadPointEmpty}}, ""},
        {"27 points over 2600 pixels", Across(std::vector<int32_t>(27, RoadPointEmpty)), ""},
        {"31 points over 3000 pixels", Across(std::vector<int32_t>(31, RoadPointEmpty)),
         "the road's curve (a sample every 6 pixels, 451 at most) meets only "},
        {"two points 10 pixels apart",
         {{0, 0, RoadPointEmpty}, {10, 0, RoadPointEmpty}},
         "the road's curve (a sample every 6 pixels, 451 at most) meets only 0 of its 2 points"},
        {"two equal points at the end", equalEnd,
         "the road's curve (a sample every 6 pixels, 451 at most) meets only "},
        {"227 points", dense(227), "the road has 227 points, more than a road can have (at most 226)"},
        {"10003 points", dense(10003), "the road has 10003 points, more than a road can have (at most 226)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string fault = Kit::Road::PointsFault(c.points);
        // Only the start is compared, so a case can leave out how many points were met. An empty
        // expectation matches any text here, which is why the next check compares emptiness as
        // well.
        EXPECT_EQ(fault.substr(0, c.fault.size()), c.fault);
        EXPECT_EQ(fault.empty(), c.fault.empty());
        // Roads over the limit are checked through PointsFault alone and are not handed to Build.
        // For the others the two must agree on whether the road is refused, not on the wording.
        if (c.points.size() <= size_t(Kit::Road::kMostPoints)) {
            EXPECT_EQ(FatalOf(c.points).empty(), fault.empty());
        }
    }
}

TEST_F(Road, ANewRoadEndingInTwoEqualPointsNeverShowsTheOldCurve)
{
    Build(Across({RoadPointBuilded, RoadPointEmpty, RoadPointEmpty}));
    // The first road must really have quads, or finding none after the broken build would prove
    // nothing.
    ASSERT_FALSE(road.spline.quads.empty());
    std::vector<RoadPoint> broken = Across({RoadPointBuilded, RoadPointEmpty, RoadPointEmpty});
    broken[2].x = broken[1].x;
    EXPECT_EQ("Road:  (count != points.size())", FatalOf(broken));
    EXPECT_TRUE(road.spline.samples.empty());
    EXPECT_TRUE(road.spline.quads.empty());
    auto canvas = Solid(300, 200, kBlack);
    Kit::Graphics g(canvas.get());
    road.Draw(&g, true);
    // The scan follows y = 100, the line on which the first road ran, so any quad left from it
    // would show up as a coloured pixel.
    for (int x = 0; x < 300; x += 5)
        ASSERT_EQ(kBlack, Pixel(*canvas, x, 100)) << x;
}

TEST_F(Road, ARoadOfOnePointOrNoneHasNoSectionsAndDrawsNothing)
{
    // A road with a section comes first, so that the empty lists below show that Build discards
    // the old road.
    Build(Across({RoadPointBuilded, RoadPointEmpty}));
    for (const auto& points : {std::vector<RoadPoint>{{50, 50, RoadPointEmpty}}, std::vector<RoadPoint>{}}) {
        Build(points);
        EXPECT_TRUE(road.sections.empty());
        // Unlike a build that yields sections, this one leaves the flag false.
        EXPECT_FALSE(road.nextSectionChosen);
        EXPECT_FALSE(road.GetNextSection());
        EXPECT_EQ(-1, road.GetFirstEmptySectionIndex());
        EXPECT_EQ(-1, road.FindEmptySectionAt(50, 50));
        auto canvas = Solid(100, 100, kBlack);
        Kit::Graphics g(canvas.get());
        road.Draw(&g, true);
        EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 50, 50)));
    }
}

} // namespace
