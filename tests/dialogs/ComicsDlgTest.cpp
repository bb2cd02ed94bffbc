// The comics screen: what preparing it builds and starts, the timing of a page, the page turn
// with its alternating texts, Next and Skip, the picture window's drawing, and what its release
// leaves (the menu song, the comics-seen flag on disk).
#include "FrontEndTestSupport.h"
#include "OpenTraceFile.h"
#include "PlayerTestSupport.h"

#include "dialogs/ComicsDlg.h"
#include "dialogs/ComicsXml.h"
#include "dialogs/MainMenuDlg.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/NText.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <string>
#include <tuple>

namespace {

using frontendtest::FrontEnd;

class ComicsDlg : public FrontEnd
{
protected:
    ComicsDlg() { app.mResourceManager->LoadResources("COMICS"); }

    // Where the trace stood when the test began.
    size_t mTraceMark = tracetest::OpenTraceText().size();

    // The comics as the router brings it: requested, faded to black, prepared and current.
    Kit::ComicsDlg* Show(const std::string& name)
    {
        router->ShowComics(name);
        FinishFades();
        return dynamic_cast<Kit::ComicsDlg*>(router->GetCurrentScreen());
    }
    // Updates as the frames do; stops early once the comics has gone from the screen.
    static void Updates(Kit::ComicsDlg* comics, int count)
    {
        for (int i = 0; i < count; ++i)
            comics->OnUpdate();
    }
    // Pages on until the fade-out of the current page has turned it.
    static void TurnPage(Kit::ComicsDlg* comics)
    {
        const Kit::ComicsXml* page = comics->mScript.Get();
        Click(*comics, "idNextBtn");
        for (int i = 0; i < 200 && comics->mScript.Get() == page; ++i)
            comics->OnUpdate();
    }
    // The map was asked for: the map screen is scheduled, or (while the map is still a stand-in of
    // the router) its request is in the trace.
    bool MapRequested() const
    {
        const std::string trace = tracetest::OpenTraceText();
        return router->mNextKind == Kit::DialogKind::Map ||
               (trace.size() > mTraceMark &&
                trace.find("DialogManager::ShowMap(false)", mTraceMark) != std::string::npos);
    }
};

TEST_F(ComicsDlg, PrepareBuildsTheFirstPageAndLoopsTheComicsSong)
{
    Kit::NPlayer* player = Kit::NPlayer::Instance();
    player->PlayMenuMusic();
    player->SetBackgroundSound("SND_FON");
    ASSERT_NE(player->mBackgroundInstance, nullptr);
    music->started.clear();

    router->ShowComics("comics_01");
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::Comics);
    auto* scheduled = dynamic_cast<Kit::ComicsDlg*>(router->mNextDialog);
    ASSERT_NE(scheduled, nullptr);
    EXPECT_EQ(scheduled->mComicsName, "comics_01");
    EXPECT_FALSE(scheduled->mScript) << "built only when the fade has gone black";
    FinishFades();

    Kit::ComicsDlg* comics = dynamic_cast<Kit::ComicsDlg*>(router->GetCurrentScreen());
    ASSERT_EQ(comics, scheduled);
    EXPECT_EQ(comics->mName, "ComicsMenu");
    ASSERT_EQ(router->GetStackSize(), 1u);
    EXPECT_EQ(router->GetStackKind(0), Kit::DialogKind::Comics);
    ASSERT_TRUE(comics->mScript);
    EXPECT_EQ(comics->mScript->mTextId, "COMICS_01_1");
    EXPECT_EQ(comics->mScript->mNext, "comics_01_2");
    EXPECT_EQ(comics->mFadeTime, 500);
    EXPECT_EQ(comics->mPageTime, 0);
    EXPECT_FALSE(comics->mPageDone || comics->mEnding || comics->mFinished);
    EXPECT_EQ(comics->mTextIndex, 0);
    EXPECT_EQ(comics->mTexts[0], &Control<Kit::NText>(*comics, "idText1"));
    EXPECT_EQ(comics->mTexts[1], &Control<Kit::NText>(*comics, "idText2"));
    EXPECT_EQ(comics->mTexts[0]->mText, LookupString("COMICS_01_1"));
    EXPECT_TRUE(comics->mTexts[1]->mText.empty());
    EXPECT_EQ(player->mBackgroundInstance, nullptr) << "the background sound stopped";
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{3});
    EXPECT_EQ(player->mCurrentSong, 3);
    EXPECT_TRUE(player->mRepeat) << "the comics song loops";
    EXPECT_FALSE(player->mMenu);
    // The page comes in from black.
    EXPECT_FLOAT_EQ(comics->mEffect->alpha, 0.0f);
    Updates(comics, 50);
    EXPECT_FLOAT_EQ(comics->mEffect->alpha, 255.0f);
    EXPECT_EQ(comics->mTexts[0]->mAlpha, 255);
}

TEST_F(ComicsDlg, APageEndsItsFadeTimeBeforeItsTimeAndItsLayersStepUntilThen)
{
    Kit::ComicsDlg* comics = Show("comics_01");
    ASSERT_NE(comics, nullptr);
    const Kit::SharedPtr<Kit::ComicsXml> first = comics->mScript;
    first->mPageTime = 5000;
    ASSERT_EQ(comics->mFadeTime, 500);
    ASSERT_FALSE(first->mLayers.empty());
    const Kit::ComicsLayer& layer = first->mLayers[0];
    const float zoomStep = layer.mZoomVelocity * 10.0f;
    ASSERT_GT(zoomStep, 0.0f);
    auto steps = [&] { return int(std::lround((layer.mZoom - layer.mZoomStart) / zoomStep)); };

    Updates(comics, 449);
    EXPECT_FALSE(comics->mEnding);
    EXPECT_EQ(steps(), 449);
    comics->OnUpdate();
    EXPECT_TRUE(comics->mEnding) << "the 450th update starts the page's end";
    EXPECT_FALSE(comics->mFinished) << "there is a next page";
    Updates(comics, 49);
    EXPECT_EQ(steps(), 499);
    EXPECT_FALSE(comics->mPageDone);
    comics->OnUpdate();
    EXPECT_EQ(steps(), 499) << "the layers stepped 499 times";
    EXPECT_TRUE(comics->mPageDone) << "the 500th update reached the page time";
    ASSERT_EQ(comics->mScript.Get(), first.Get());
    // The fade-out started at the 450th update ends once its 500 ms have passed.
    int more = 0;
    while (comics->mScript.Get() == first.Get() && more < 10) {
        comics->OnUpdate();
        ++more;
    }
    EXPECT_LE(more, 2);
    EXPECT_EQ(steps(), 499) << "a page that is done stands still";
    EXPECT_EQ(comics->mScript->mTextId, "COMICS_01_2");
    EXPECT_FALSE(comics->mEnding);
    EXPECT_FALSE(comics->mPageDone);
    EXPECT_EQ(comics->mPageTime, 10) << "the new page counts from 0, and this update counted";
}

TEST_F(ComicsDlg, TheTextsAlternateBetweenTheTwoLabels)
{
    Kit::ComicsDlg* comics = Show("comics_01");
    ASSERT_NE(comics, nullptr);
    Kit::NText* labels[2] = {comics->mTexts[0], comics->mTexts[1]};
    const char* texts[] = {"COMICS_01_1", "COMICS_01_2", "COMICS_01_3", "COMICS_01_4"};
    for (int page = 0; page < 4; ++page) {
        if (page > 0)
            TurnPage(comics);
        ASSERT_EQ(comics->mScript->mTextId, texts[page]);
        const int current = page % 2;
        EXPECT_EQ(comics->mTextIndex, current) << page;
        EXPECT_EQ(labels[current]->mText, LookupString(texts[page])) << page;
        EXPECT_TRUE(labels[current]->mVisible) << page;
        if (page > 0) {
            EXPECT_FALSE(labels[1 - current]->mVisible) << page;
        }
    }
    Updates(comics, 20);
    EXPECT_EQ(labels[1]->mAlpha, int32_t(comics->mEffect->alpha)) << "the current text fades with its page";
}

TEST_F(ComicsDlg, NextDoesNothingWhileAPageFadesOutAndLeavesOnTheLastPage)
{
    Kit::ComicsDlg* comics = Show("comics_01");
    ASSERT_NE(comics, nullptr);
    Click(*comics, "idNextBtn");
    EXPECT_TRUE(comics->mEnding);
    Updates(comics, 10);
    const float alpha = comics->mEffect->alpha;
    Click(*comics, "idNextBtn");
    Updates(comics, 1);
    EXPECT_LT(comics->mEffect->alpha, alpha) << "the same fade-out runs on";
    EXPECT_EQ(comics->mScript->mTextId, "COMICS_01_1");
    Updates(comics, 45);
    EXPECT_EQ(comics->mScript->mTextId, "COMICS_01_2") << "one page turned";

    TurnPage(comics);
    TurnPage(comics);
    ASSERT_TRUE(comics->mScript->mNext.empty());
    EXPECT_FALSE(MapRequested());
    Click(*comics, "idNextBtn");
    EXPECT_TRUE(comics->mFinished);
    EXPECT_TRUE(MapRequested());
    EXPECT_TRUE(music->playing.count(3)) << "the map keeps the music";
    EXPECT_NE(router->mNextKind, Kit::DialogKind::MainMenu);
}

TEST_F(ComicsDlg, TheLastPageLeavesByItselfAtItsFadeTime)
{
    Kit::ComicsDlg* comics = Show("comics_01");
    ASSERT_NE(comics, nullptr);
    TurnPage(comics);
    TurnPage(comics);
    TurnPage(comics);
    const int32_t time = comics->mScript->mPageTime;
    ASSERT_GT(time, 500);
    ASSERT_EQ(comics->mPageTime % 10, 0);
    Updates(comics, (time - 500 - comics->mPageTime) / 10 - 1);
    EXPECT_FALSE(comics->mFinished);
    EXPECT_FALSE(MapRequested());
    comics->OnUpdate();
    EXPECT_TRUE(comics->mFinished);
    EXPECT_TRUE(MapRequested());
}

TEST_F(ComicsDlg, SkipLeavesAtOnceForTheMapOrAfterTheLastComicsForTheHighScores)
{
    Kit::ComicsDlg* comics = Show("after_episode_comics_1");
    ASSERT_NE(comics, nullptr);
    Click(*comics, "idSkipBtn");
    EXPECT_TRUE(comics->mFinished);
    EXPECT_FALSE(comics->mEffect->mRunning);
    EXPECT_TRUE(MapRequested());
    EXPECT_TRUE(music->playing.count(3)) << "the music is not stopped";

    comics = Show("after_episode_comics_4");
    ASSERT_NE(comics, nullptr);
    Click(*comics, "idSkipBtn");
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::MainMenu);
    FinishFades();
    auto* menu = dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen());
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->mShowHighscores);
    int updates = 0;
    while (router->GetStackSize() < 2 && updates < 50) {
        menu->OnUpdate();
        ++updates;
    }
    ASSERT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(router->GetStackDialog(1)->mName, "HighscoresMenu");
    EXPECT_EQ(updates * 10, 110) << "110 ms after the menu starts updating";
}

TEST_F(ComicsDlg, EscapeAndEnterDoNothing)
{
    Kit::ComicsDlg* comics = Show("comics_01");
    ASSERT_NE(comics, nullptr);
    comics->OnKeyDown(27);
    comics->OnKeyDown(13);
    EXPECT_EQ(router->GetStackSize(), 1u);
    EXPECT_FALSE(comics->mEnding || comics->mFinished);
    EXPECT_EQ(router->mNextDialog, nullptr);
}

TEST_F(ComicsDlg, ThePictureWindowIsBlackWithTheLayersAboutItsCentreUnderTheFade)
{
    Kit::ComicsDlg* comics = Show("comics_01");
    ASSERT_NE(comics, nullptr);
    // One white layer of 20 x 10 about the origin, and the fade stopped where the test puts it.
    Kit::MemoryImage white;
    std::vector<uint32_t> pixels(200, 0xFFFFFFFFu);
    white.SetPixels(pixels.data(), 20, 10, true);
    auto page = Kit::SharedPtr<Kit::ComicsXml>(new Kit::ComicsXml());
    Kit::ComicsLayer layer;
    layer.mImage = &white;
    page->mLayers.push_back(layer);
    page->mPageTime = 5000;
    comics->mScript = page;
    comics->mEffect->Stop();
    // A frame that is clear all over, drawn over the picture as the game's frame is.
    Kit::MemoryImage frame;
    frame.CreateBlank(1024, 768);
    comics->mComponentImage = &frame;

    Kit::MemoryImage canvas;
    canvas.CreateBlank(1024, 768);
    auto draw = [&](float alpha) {
        uint32_t* bits = canvas.GetPixels();
        std::fill(bits, bits + 1024 * 768, 0xFF3060A0u);
        canvas.MarkPixelsChanged();
        comics->mEffect->alpha = alpha;
        Kit::Graphics g(&canvas);
        comics->OnDraw(&g);
    };
    auto at = [&](int x, int y) { return canvas.GetPixels()[y * 1024 + x] & 0xFFFFFFu; };

    // White within the linear blending's rounding.
    auto lit = [&](int x, int y) { return (at(x, y) & 0xF0F0F0u) == 0xF0F0F0u; };

    draw(255.0f);
    EXPECT_TRUE(lit(512, 302)) << "the layer about (512, 302)";
    EXPECT_TRUE(lit(512 - 9, 302 - 4));
    EXPECT_EQ(at(512 + 12, 302), 0u) << "the window is black";
    for (const auto& [x, y] : {std::pair{90, 93}, std::pair{933, 93}, std::pair{90, 510}, std::pair{933, 510}})
        EXPECT_EQ(at(x, y), 0u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{89, 93}, std::pair{934, 300}, std::pair{500, 92}, std::pair{500, 511}})
        EXPECT_EQ(at(x, y), 0x3060A0u) << "outside the window " << x << "," << y;

    draw(0.0f);
    EXPECT_EQ(at(512, 302), 0u) << "all black at alpha 0";
    draw(127.9f);
    const uint32_t grey = at(512, 302) & 0xFF;
    EXPECT_NEAR(int(grey), 127, 2) << "black at 255 - 127 over white";

    comics->SetShown(false);
    draw(255.0f);
    EXPECT_EQ(at(512, 302), 0x3060A0u) << "nothing while hidden";
    comics->mComponentImage = nullptr;
}

// The frame is left out where it is clear over the picture window, with the same screen as when it
// is drawn whole over the page: a frame with see-through pixels (clear and partly clear) outside
// the window shows the zoomed page there, and one with a tinted pixel in the window tints it.
TEST_F(ComicsDlg, TheFrameOverThePageLeavesTheScreenOfTheWholeFrame)
{
    Kit::ComicsDlg* comics = Show("comics_01");
    ASSERT_NE(comics, nullptr);
    // One layer of 800 x 460 zoomed to 120 %, over the picture window's edges on every side.
    Kit::MemoryImage picture;
    std::vector<uint32_t> pixels(800 * 460);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    picture.SetPixels(pixels.data(), 800, 460, true);
    auto page = Kit::SharedPtr<Kit::ComicsXml>(new Kit::ComicsXml());
    Kit::ComicsLayer layer;
    layer.mImage = &picture;
    layer.mZoom = 120.0f;
    page->mLayers.push_back(layer);
    page->mPageTime = 5000;
    comics->mScript = page;
    comics->mEffect->Stop();
    comics->mEffect->alpha = 255.0f;

    // Every canvas is opaque, as the screen is (the blits' routes follow it).
    const std::vector<uint32_t> background(1024 * 768, 0xFF3060A0u);
    auto draw = [&](Kit::MemoryImage& frame, Kit::MemoryImage& canvas) {
        canvas.SetPixels(background.data(), 1024, 768, true);
        comics->mComponentImage = &frame;
        Kit::Graphics g(&canvas);
        comics->OnDraw(&g);
        comics->mComponentImage = nullptr;
    };
    // The page everywhere: under a frame that is clear all over.
    Kit::MemoryImage clear, whole;
    clear.CreateBlank(1024, 768);
    draw(clear, whole);

    // An opaque frame but for the window, a clear pixel above-left of it, a partly clear one
    // below-right of it and a clear one below it; then the same with a tinted pixel in the window
    // (the frame is then drawn there too); then with rounded corners in the window instead, partly
    // clear, over its first and last three rows, as the game's frame has them.
    std::vector<uint32_t> framePixels(1024 * 768, 0xFF804020u);
    for (int y = Kit::ComicsDlg::kWindowY; y < Kit::ComicsDlg::kWindowY + Kit::ComicsDlg::kWindowHeight; ++y)
        for (int x = Kit::ComicsDlg::kWindowX; x < Kit::ComicsDlg::kWindowX + Kit::ComicsDlg::kWindowWidth; ++x)
            framePixels[size_t(y) * 1024 + size_t(x)] = 0;
    framePixels[40 * 1024 + 40] = 0x00804020u;
    framePixels[560 * 1024 + 990] = 0x64804020u;
    framePixels[570 * 1024 + 500] = 0x00804020u;
    const int32_t left = Kit::ComicsDlg::kWindowX, top = Kit::ComicsDlg::kWindowY;
    const int32_t right = left + Kit::ComicsDlg::kWindowWidth - 1, bottom = top + Kit::ComicsDlg::kWindowHeight - 1;
    for (const char* variant : {"plain", "tinted", "rounded corners"}) {
        const bool tinted = variant == std::string("tinted");
        if (tinted)
            framePixels[300 * 1024 + 700] = 0x40FFFFFFu;
        if (variant == std::string("rounded corners")) {
            framePixels[300 * 1024 + 700] = 0;
            for (const auto& [x, y, a] : {std::tuple{0, 0, 0xFDu}, std::tuple{1, 0, 0xBBu}, std::tuple{0, 1, 0xBBu},
                                           std::tuple{2, 0, 4u}, std::tuple{0, 2, 4u}, std::tuple{1, 1, 0x0Fu}})
                for (const auto& [cx, cy] : {std::pair{left + x, top + y}, std::pair{right - x, top + y},
                                             std::pair{left + x, bottom - y}, std::pair{right - x, bottom - y}})
                    framePixels[size_t(cy) * 1024 + size_t(cx)] = (a << 24) | 0x804020u;
        }
        Kit::MemoryImage holed, screen, expectedScreen;
        holed.SetPixels(framePixels.data(), 1024, 768, true);
        draw(holed, screen);
        // The whole page with the frame drawn over it whole.
        expectedScreen.SetPixels(whole.GetPixels(), 1024, 768, true);
        {
            Kit::Graphics g(&expectedScreen);
            g.DrawImageBox(Kit::Rect(0, 0, 1024, 768), &holed);
        }
        const uint32_t* got = screen.GetPixels();
        const uint32_t* expected = expectedScreen.GetPixels();
        for (int y = 0; y < 768; ++y)
            for (int x = 0; x < 1024; ++x)
                ASSERT_EQ(got[y * 1024 + x], expected[y * 1024 + x]) << x << "," << y << ", " << variant;
        for (const auto& [x, y] : {std::pair{40, 40}, std::pair{990, 560}, std::pair{500, 570}})
            EXPECT_NE(got[y * 1024 + x] & 0xFFFFFFu, 0x804020u) << "the page shows at " << x << "," << y;
        EXPECT_EQ(got[41 * 1024 + 41] & 0xFFFFFFu, 0x804020u) << "the frame";
        if (tinted) {
            EXPECT_NE(got[300 * 1024 + 700], whole.GetPixels()[300 * 1024 + 700]) << "the tint in the window";
        }
    }
}

TEST_F(ComicsDlg, ReleaseBringsBackTheMenuSongAndStoresThatTheComicsWasSeen)
{
    playertest::DataFolder folder;
    profiles.mUserName = L"READER";
    ASSERT_EQ(profiles.mProfile.comicsSeen, 0);
    Kit::ComicsDlg* comics = Show("after_episode_comics_4");
    ASSERT_NE(comics, nullptr);
    music->started.clear();
    Click(*comics, "idSkipBtn");
    FinishFadeIn();
    EXPECT_EQ(router->GetCurrentScreen()->mName, "MainMenu");
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{0}) << "the menu song after the comics song";
    EXPECT_TRUE(Kit::NPlayer::Instance()->mMenu);
    EXPECT_FALSE(Kit::NPlayer::Instance()->mRepeat);
    EXPECT_EQ(profiles.mProfile.comicsSeen, 1);
    const playertest::Bytes saved = playertest::ReadBytes(folder / "profile_READER.dat");
    ASSERT_GT(saved.size(), 1173u);
    EXPECT_EQ(saved[1173], 1) << "the comics-seen flag on disk";
}

} // namespace
