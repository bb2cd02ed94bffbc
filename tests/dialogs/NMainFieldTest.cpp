// The main menu's scene: the cloud offset in single precision and its wrap, the second cloud
// copy, the rabbit's and the eyes' timing, standing still while the menu is hidden, and the
// skewed drawing of the spruces and the hat.
#include "FrontEndTestSupport.h"

#include "dialogs/NMainField.h"
#include "tavro/effects/xml/XmlEffect.h"

#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using frontendtest::FrontEnd;

class MainField : public FrontEnd
{
protected:
    Kit::NDialog* owner = new Kit::NDialog(&app, "MainMenu", nullptr);
    std::unique_ptr<Kit::NMainField> scene;

    MainField()
    {
        app.mResourceManager->LoadResources("MAIN_MENU_ONLY");
        scene = std::make_unique<Kit::NMainField>(owner, "idMainField");
    }
    ~MainField() override
    {
        scene.reset();
        delete owner;
    }
};

TEST_F(MainField, CloudsMoveATenthOfAPixelPerUpdateInSinglePrecisionAndWrap)
{
    EXPECT_EQ(scene->GetBounds(), Kit::Rect(0, 0, 1024, 768));
    EXPECT_EQ(scene->mCloudWidth, float(LookupImage("IMAGE_MAIN_CLOUDS")->mWidth));
    scene->mCloudWidth = 300.0f; // as with a 300-pixel cloud picture
    float expected = 0.0f;
    for (int update = 1; update <= 3000; ++update) {
        scene->OnUpdate();
        expected = float(expected + 0.1);
        if (update == 1000) {
            EXPECT_EQ(scene->mCloudOffset, 99.9990463f);
        }
        if (update < 3000) {
            ASSERT_EQ(scene->mCloudOffset, expected) << update;
        }
    }
    EXPECT_EQ(expected, 300.009094f) << "the offset passes 300 at update 3000";
    EXPECT_EQ(scene->mCloudOffset, 300.009094f - 300.0f);
    EXPECT_EQ(scene->mCloudOffset, 0.00909423828f);
}

TEST_F(MainField, TheSecondCloudCopyClosesTheGapOnTheSideTheOffsetOpens)
{
    Kit::MemoryImage screen;
    screen.CreateBlank(1024, 768);
    Kit::Graphics g(&screen);
    const int32_t width = int32_t(scene->mCloudWidth);
    // Only the clouds and the landscape: the branches, spruces and hat become empty pictures.
    Kit::MemoryImage nothing;
    nothing.CreateBlank(1, 1);
    scene->mBranches = {&nothing, &nothing};
    scene->mSpruces = {&nothing, &nothing};
    scene->mHat = &nothing;
    for (float offset : {200.0f, -600.0f, 200.5f, 0.3f, -600.7f, -0.25f}) {
        scene->mCloudOffset = offset;
        screen.ClearRect(Kit::Rect(0, 0, 1024, 768));
        scene->OnDraw(&g);
        const uint32_t* pixels = screen.GetPixels();
        // Row 0 is sky from the clouds only (the landscape starts at 134): no gap anywhere, not
        // even where the two copies meet.
        const int32_t seam = offset >= 0 ? int32_t(std::floor(offset)) : int32_t(std::floor(offset)) + width;
        for (int x = 0; x < 1024; ++x)
            ASSERT_EQ(pixels[x] >> 24, 0xFFu) << "offset " << offset << " x " << x;
        // No dark seam: each channel at the join lies within the range of the pixels beside it.
        if (seam >= 2 && seam + 2 < 1024) {
            for (int x : {seam - 1, seam, seam + 1})
                for (int shift : {0, 8, 16}) {
                    const int c = int(pixels[x] >> shift & 0xFF);
                    const int a = int(pixels[seam - 2] >> shift & 0xFF), b = int(pixels[seam + 2] >> shift & 0xFF);
                    EXPECT_GE(c, std::min(a, b) - 6) << "offset " << offset << " x " << x;
                    EXPECT_LE(c, std::max(a, b) + 6) << "offset " << offset << " x " << x;
                }
        }
        // The copy: left of the first for a positive offset, right of it for a negative one.
        const int32_t copyX = offset >= 0 ? int32_t(offset) - width : int32_t(offset) + width;
        const uint32_t* cloud = dynamic_cast<Kit::MemoryImage*>(LookupImage("IMAGE_MAIN_CLOUDS"))->GetPixels();
        const int32_t x = offset >= 0 ? seam - 3 : seam + 3;
        // The float blit filters: the copy's pixel is its cloud pixel, or a neighbour of it, to
        // within a few steps.
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 8)
                    return false;
            return true;
        };
        const int32_t k = x - copyX;
        if (x < 0 || x >= 1024 || k < 1 || k + 1 >= width)
            continue; // the join lies outside the screen
        EXPECT_TRUE(near(pixels[x], cloud[k]) || near(pixels[x], cloud[k - 1]) || near(pixels[x], cloud[k + 1]))
            << offset;
    }
}

// The front's opaque rows hide the clouds under them, so the clouds stop above those rows: the
// screen shows the same pixels as when they are drawn in full, at whole and fractional offsets.
TEST_F(MainField, CloudsStopAboveTheFrontsOpaqueRowsWithoutChangingAPixel)
{
    const int32_t opaqueFrom = scene->mFrontOpaqueFrom;
    ASSERT_GT(opaqueFrom, 0) << "the landscape's lower part is opaque";
    ASSERT_LT(Kit::NMainField::kFrontTop + opaqueFrom, 420) << "and lies over the clouds";
    const uint32_t* front = dynamic_cast<Kit::MemoryImage*>(scene->mFront)->GetPixels();
    const int32_t frontWidth = scene->mFront->mWidth;
    EXPECT_NE(front[size_t(opaqueFrom - 1) * size_t(frontWidth)] >> 24, 0xFFu)
        << "the row above is not opaque at its left edge";
    for (float offset : {200.0f, 0.3f, -600.7f}) {
        std::vector<uint32_t> shown[2];
        for (int32_t from : {opaqueFrom, -1}) {
            Kit::MemoryImage screen;
            screen.CreateBlank(1024, 768);
            std::vector<uint32_t> pattern(1024 * 768);
            for (size_t i = 0; i < pattern.size(); ++i)
                pattern[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
            screen.SetPixels(pattern.data(), 1024, 768, true);
            Kit::Graphics g(&screen);
            scene->mCloudOffset = offset;
            scene->mFrontOpaqueFrom = from;
            scene->OnDraw(&g);
            const uint32_t* pixels = screen.GetPixels();
            shown[from < 0 ? 1 : 0].assign(pixels, pixels + 1024 * 768);
        }
        for (size_t i = 0; i < shown[0].size(); ++i)
            ASSERT_EQ(shown[1][i], shown[0][i]) << "offset " << offset << " at " << i % 1024 << "," << i / 1024;
    }
}

TEST_F(MainField, TheRabbitAndTheEyesKeepTheirTimes)
{
    for (uint32_t seed : {5u, 99u, 2024u}) {
        SeedRandom(seed);
        Kit::NMainField field(owner, "idMainField");
        Kit::MultiAnimObject& rabbit = field.mRabbit;
        EXPECT_EQ(rabbit.GetFrame(), 0);
        const int32_t sitting = rabbit.startDelay;
        EXPECT_GE(sitting, 4000);
        EXPECT_LE(sitting, 6000);
        std::array<int32_t, 3> looks{};
        for (size_t i = 0; i < 3; ++i) {
            looks[i] = field.mEyes[i].startDelay;
            EXPECT_GE(looks[i], 4000);
            EXPECT_LE(looks[i], 8000);
            EXPECT_NE(field.mEyes[i].current.image, nullptr);
            EXPECT_GE(field.mEyes[i].GetFrame(), 0);
            EXPECT_LT(field.mEyes[i].GetFrame(), 4);
        }
        // A still part ends at the first update that finds its time counted.
        int updates = 0;
        while (rabbit.partIndex == 0 && updates < 10000) {
            field.OnUpdate();
            ++updates;
        }
        EXPECT_EQ(updates, (sitting + 9) / 10 + 1) << seed;
        EXPECT_EQ(rabbit.GetFrame(), 1);
        EXPECT_GE(rabbit.startDelay, 1000);
        EXPECT_LE(rabbit.startDelay, 1700);
        for (updates = 0; field.mEyes[0].partIndex == 0 && updates < 10000; ++updates)
            field.OnUpdate();
        ASSERT_LT(updates, 10000) << "the eyes never blink";
        EXPECT_EQ(field.mEyes[0].current.image, nullptr) << "the blink shows nothing";
        EXPECT_GE(field.mEyes[0].startDelay, 100);
        EXPECT_LE(field.mEyes[0].startDelay, 150);
    }
}

TEST_F(MainField, WhileTheMenuIsHiddenNothingMovesAndAPressDoesNothing)
{
    scene->OnUpdate();
    const float offset = scene->mCloudOffset;
    const int32_t rabbit = scene->mRabbit.startDelayElapsed;
    const float branch = scene->mBranchEffects[0]->angle;
    owner->SetShown(false);
    for (int i = 0; i < 300; ++i)
        scene->OnUpdate();
    EXPECT_EQ(scene->mCloudOffset, offset);
    EXPECT_EQ(scene->mRabbit.startDelayElapsed, rabbit);
    EXPECT_EQ(scene->mBranchEffects[0]->angle, branch);
    owner->SetShown(true);
    scene->OnUpdate();
    EXPECT_EQ(scene->mCloudOffset, float(offset + 0.1));
    EXPECT_EQ(scene->mRabbit.startDelayElapsed, rabbit + 10);

    scene->OnMouseDown(500, 500, 1);
    scene->OnMouseDown(500, 500, 0, 1);
    EXPECT_EQ(scene->mCloudOffset, float(offset + 0.1));
}

TEST_F(MainField, ASkewWithTheImagesOwnHeightKeepsTheBottomAndShiftsTheTop)
{
    Kit::MemoryImage picture;
    picture.CreateBlank(20, 20);
    picture.FillRect(Kit::Rect(0, 0, 20, 20), Kit::Color(255, 0, 0, 255), Kit::DrawMode(0));
    Kit::MemoryImage screen;
    screen.CreateBlank(200, 200);
    Kit::Graphics g(&screen);
    g.DrawImageSkewed(&picture, 100.0f, 100.0f, 8.0f, 20.0f);
    const uint32_t* pixels = screen.GetPixels();
    auto red = [&](int x, int y) { return (pixels[y * 200 + x] & 0x00FFFFFFu) == 0x00FF0000u; };
    // The top row runs from 108 to 127, the bottom row from 100 to 119.
    EXPECT_TRUE(red(110, 100));
    EXPECT_TRUE(red(126, 100));
    EXPECT_FALSE(red(104, 100));
    EXPECT_TRUE(red(101, 119));
    EXPECT_TRUE(red(118, 119));
    EXPECT_FALSE(red(123, 119));
}

TEST_F(MainField, TheFrontTheRabbitAndTheEyesLandAtTheirPlaces)
{
    // Each picture becomes a solid block of its own colour; the rest of the scene draws nothing.
    // The rabbit and the eyes are centred on their positions, the front's corner is at (0, 134).
    struct Part
    {
        const char* what;
        int width, height;
        uint32_t colour;
        Kit::Rect expected;
    };
    const Part parts[] = {
        {"front", 6, 4, 0xFF20C040u, Kit::Rect(0, 134, 6, 4)},
        {"rabbit", 9, 9, 0xFFC02040u, Kit::Rect(754, 541, 9, 9)},      // centred on (758, 545)
        {"left eyes", 9, 9, 0xFF2040C0u, Kit::Rect(259, 294, 9, 9)},   // (263, 298)
        {"middle eyes", 9, 9, 0xFFC0C020u, Kit::Rect(400, 265, 9, 9)}, // (404, 269)
        {"right eyes", 10, 10, 0xFF20C0C0u, Kit::Rect(549, 294, 10, 10)}, // (553.5, 298.5)
    };
    std::vector<std::unique_ptr<Kit::MemoryImage>> blocks;
    for (const Part& part : parts) {
        auto block = std::make_unique<Kit::MemoryImage>();
        std::vector<uint32_t> pixels(size_t(part.width * part.height), part.colour);
        block->SetPixels(pixels.data(), part.width, part.height, true);
        blocks.push_back(std::move(block));
    }
    Kit::MemoryImage nothing;
    nothing.CreateBlank(1, 1);
    scene->mClouds = &nothing;
    scene->mCloudWidth = 1.0f;
    scene->mBranches = {&nothing, &nothing};
    scene->mSpruces = {&nothing, &nothing};
    scene->mHat = &nothing;
    scene->mFront = blocks[0].get();
    scene->mRabbitImage = blocks[1].get();
    for (size_t i = 0; i < 3; ++i)
        scene->mEyeImages[i] = blocks[i + 2].get();
    scene->InitRabbit();
    scene->InitEyes();

    Kit::MemoryImage screen;
    std::vector<uint32_t> black(size_t(1024) * 768, 0xFF000000u);
    screen.SetPixels(black.data(), 1024, 768, true);
    Kit::Graphics g(&screen);
    scene->OnDraw(&g);
    const uint32_t* pixels = screen.GetPixels();
    // The rabbit and the eyes go through the filtering float blit: their pixels may differ from
    // the block's colour by a few steps and their edges may fade, so each is found by its colour
    // and its centre compared (a move of one pixel shows).
    const auto near = [](uint32_t p, uint32_t c) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(p >> shift & 0xFF) - int(c >> shift & 0xFF)) > 8) return false;
        return true;
    };
    for (const Part& part : parts) {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                if (near(pixels[y * 1024 + x], part.colour)) {
                    left = std::min(left, x), top = std::min(top, y);
                    right = std::max(right, x), bottom = std::max(bottom, y);
                    ++count;
                }
        ASSERT_GT(count, part.width * part.height / 2) << part.what;
        const float centreX = float(left + right) / 2.0f, centreY = float(top + bottom) / 2.0f;
        const float expectedX = float(part.expected.mX) + float(part.expected.mWidth - 1) / 2.0f;
        const float expectedY = float(part.expected.mY) + float(part.expected.mHeight - 1) / 2.0f;
        EXPECT_NEAR(centreX, expectedX, 0.5f) << part.what;
        EXPECT_NEAR(centreY, expectedY, 0.5f) << part.what;
        EXPECT_LE(right - left + 1, part.width + 1) << part.what;
        EXPECT_LE(bottom - top + 1, part.height + 1) << part.what;
    }
}

} // namespace
