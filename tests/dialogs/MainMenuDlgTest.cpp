// The main menu: what preparing it builds and starts, the greeting and its ribbon, its keys and
// buttons, and what releasing it drops.
#include "FrontEndTestSupport.h"
#include "appframework/DisplayTestSupport.h"

#include "dialogs/ComicsDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/NMainField.h"
#include "game/BlackWidget.h"

#include "duzeze/appframework/display/FrameRecord.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "platform/sys/Clock.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

#include <random>

namespace {

using frontendtest::FrontEnd;

// A font whose every character is 10 pixels wide.
class TenPixelFont : public Kit::Font
{
public:
    int32_t MeasureString(const std::wstring& text) override { return int32_t(text.size()) * 10; }
    int32_t MeasureWidestLine(const std::wstring& text) override { return MeasureString(text); }
    void DrawText(Kit::Graphics*, int32_t, int32_t, const std::wstring&, const Kit::Color&, const Kit::Rect&) override
    {
    }
    Kit::Font* Clone() override { return new TenPixelFont(*this); }
};

class MainMenuDlgTest : public FrontEnd
{
protected:
    Kit::MainMenuDlg* Menu()
    {
        router->ShowMainMenu(false);
        FinishFades();
        return dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen());
    }
};

TEST_F(MainMenuDlgTest, PrepareBuildsTheControlsOverTheSceneAndStartsTheSounds)
{
    auto* menu = new Kit::MainMenuDlg(&app, false);
    EXPECT_EQ(app.mResourceManager->GetImage("IMAGE_MAIN_CLOUDS").GetImage(), nullptr);
    menu->Prepare();
    EXPECT_NE(LookupImage("IMAGE_MAIN_CLOUDS", false), nullptr) << "MAIN_MENU_ONLY is loaded";
    ASSERT_NE(menu->mScene, nullptr);
    EXPECT_EQ(menu->FindControl("idMainField").Get(), static_cast<Kit::NControl*>(menu->mScene));
    EXPECT_EQ(menu->GetControls().front().Get(), static_cast<Kit::NControl*>(menu->mScene));
    EXPECT_EQ(Count("SND_FON"), 1);
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{0});
    app.AddDialog(menu);
    const int scene = TreeIndex(menu->mScene);
    for (const auto& control : menu->GetControls())
        if (control.Get() != static_cast<Kit::NControl*>(menu->mScene)) {
            EXPECT_GT(TreeIndex(control->GetControlWidget()), scene);
        }

    // A second menu while the music was started starts no song.
    auto* again = new Kit::MainMenuDlg(&app, false);
    again->Prepare();
    EXPECT_EQ(music->started.size(), 1u);
    delete again;
}

TEST_F(MainMenuDlgTest, TheGreetingNamesThePlayerAndTheRibbonFollowsTheName)
{
    Kit::MainMenuDlg* menu = Menu();
    ASSERT_NE(menu, nullptr);
    auto& ribbon = Control<Kit::NImage>(*menu, "idRibbon");
    const int32_t y = ribbon.mY;
    EXPECT_EQ(menu->mHelloText->mText, LookupString("HELLO_TEMP"));
    EXPECT_EQ(ribbon.mX, -114);
    EXPECT_EQ(ribbon.mY, y);

    TenPixelFont font;
    menu->mHelloText->mFont = &font;
    profiles.SetUser(L"ABC");
    menu->UpdateGreeting();
    EXPECT_EQ(menu->mHelloText->mText, LookupString("HELLO") + L" ABC" + LookupString("HELLO_EXCLAMATION"));
    EXPECT_EQ(ribbon.mX, 30 - 248) << "the widest line of the name alone";
    EXPECT_EQ(ribbon.mY, y);

    menu->mHelloText->mFont = nullptr;
    menu->UpdateGreeting();
    EXPECT_EQ(ribbon.mX, 3 * 19 - 228);
    profiles.SetUser(std::wstring(15, L'W')); // the longest name a player can have
    menu->UpdateGreeting();
    EXPECT_EQ(ribbon.mX, 15 * 19 - 228);
}

TEST_F(MainMenuDlgTest, EscapeAsksToQuitEnterDoesNothingAndTheButtonsOpenTheirPopups)
{
    profiles.mUserName = L"ANNA";
    Kit::MainMenuDlg* menu = Menu();
    menu->OnKeyDown(13);
    EXPECT_EQ(router->GetStackSize(), 1u);
    menu->OnKeyDown(27);
    ASSERT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(router->GetStackDialog(1)->mName, "ExitMenu");
    Click(*router->GetStackDialog(1), "idNoBtn");

    const struct {
        const char* button;
        const char* popup;
    } links[] = {{"idChangePlayer", "ProfilesMenu"}, {"idOptions", "OptionsDlg"}, {"idHighscores", "HighscoresMenu"}};
    for (const auto& link : links) {
        Click(*menu, link.button);
        ASSERT_EQ(router->GetStackSize(), 2u) << link.button;
        Kit::NDialog* popup = router->GetStackDialog(1);
        EXPECT_EQ(popup->mName, link.popup);
        popup->OnKeyDown(27);
        EXPECT_EQ(router->GetStackSize(), 1u) << link.button;
        EXPECT_EQ(router->GetCurrentScreen(), menu);
    }
    Click(*menu, "idStartGame");
    EXPECT_EQ(router->GetCurrentScreen(), menu) << "until the fade has gone black";
    EXPECT_EQ(router->GetStackSize(), 1u);
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::Comics) << "a player who has not seen a comics";
    ASSERT_NE(router->mNextDialog, nullptr);
    EXPECT_EQ(router->mNextDialog->GetDialogName(), "ComicsMenu");
    EXPECT_EQ(dynamic_cast<Kit::ComicsDlg&>(*router->mNextDialog).mComicsName, "comics_01");
    Click(*menu, "idExit");
    EXPECT_EQ(router->GetStackDialog(1)->mName, "ExitMenu");
}

TEST_F(MainMenuDlgTest, WithoutAPlayerTheMenuAsksForTheFirstName)
{
    Kit::MainMenuDlg* menu = Menu();
    const std::vector<std::string> calls = game.Take();
    ASSERT_NE(std::find(calls.begin(), calls.end(), "LoadProfile"), calls.end());
    profiles.LoadProfile(); // what the game application's reload does
    ASSERT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(router->GetStackDialog(1)->mName, "EnterNameMenu");
    EXPECT_EQ(menu->mHelloText->mText, LookupString("HELLO_TEMP"));
}

// The scene's landscape hides the menu's box from its opaque rows down, so the box is drawn above
// them only: the screen is the same as with everything drawn in full, with the clouds and (so that
// the box shows wherever it is drawn) without them.
TEST_F(MainMenuDlgTest, TheBoxUnderTheLandscapeIsLeftOutWithoutChangingAPixel)
{
    Kit::MainMenuDlg* menu = Menu();
    Kit::NMainField* scene = menu->mScene;
    ASSERT_GT(scene->OpaqueFromRow(), Kit::NMainField::kFrontTop);
    ASSERT_LT(scene->OpaqueFromRow(), 768);
    // A white box.
    Kit::MemoryImage box, noClouds;
    const std::vector<uint32_t> white(96 * 96, 0xFFFFFFFFu);
    box.SetPixels(white.data(), 96, 96, true);
    noClouds.CreateBlank(1, 1);
    Kit::Image* ownBox = menu->mComponentImage;
    menu->mComponentImage = &box;
    for (bool clouds : {true, false}) {
        if (!clouds) {
            scene->mClouds = &noClouds;
            scene->mCloudsWrapped.reset();
        }
        const std::vector<uint32_t> drawn = DrawTree();
        const int32_t found = scene->mFrontOpaqueFrom;
        scene->mFrontOpaqueFrom = -1; // as if the landscape hid nothing
        EXPECT_EQ(scene->OpaqueFromRow(), -1);
        const std::vector<uint32_t> full = DrawTree();
        scene->mFrontOpaqueFrom = found;
        ASSERT_EQ(drawn.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i)
            ASSERT_EQ(full[i], drawn[i]) << "clouds " << clouds << " at " << i % 1024 << "," << i / 1024;
        if (!clouds) {
            EXPECT_EQ(full[100 * 1024 + 500], 0xFFFFFFFFu) << "the box shows above the landscape";
        }
    }
    menu->mComponentImage = ownBox;
}

// The menu on the screen surface of 32 bits that the program draws on when it runs headless.
class MenuOnTheSurface : public MainMenuDlgTest
{
protected:
    plat::NullWindow window;
    std::unique_ptr<Kit::DDInterface> display;
    Kit::DDImage* screen = nullptr;

    void SetUp() override
    {
        plat::DesktopMode mode;
        mode.width = 1280;
        mode.height = 1024;
        mode.bitsPerPixel = 32;
        plat::SetDesktopModeOverride(&mode);
        app.mColourDepth = 32;
        app.m3DWanted = false;
        app.m3DTestRequested = false;
        window.Create("menu", 1024, 768, true);
        display = std::make_unique<Kit::DDInterface>(&app);
        ASSERT_EQ(display->InitDisplay(&window, true), 0) << display->mErrorString;
        app.mDisplay = display.get();
        screen = display->GetScreenImage();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->mWidth, 1024);
        ASSERT_EQ(screen->mHeight, 768);
        Tree().mScreenImage = screen;
    }
    void TearDown() override
    {
        Tree().mScreenImage = nullptr;
        app.mDisplay = nullptr;
        display.reset();
        plat::SetDesktopModeOverride(nullptr);
    }

    // The screen as stored, written or read a row at a time.
    template <typename Rows> void EachRow(Rows rows)
    {
        plat::DDSURFACEDESC desc;
        ASSERT_EQ(screen->mSurface->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr), plat::DD_OK);
        ASSERT_EQ(desc.pixelFormat.rgbBitCount, 32u);
        for (int y = 0; y < 768; ++y)
            rows(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.surface) +
                                             size_t(y) * size_t(desc.pitch)),
                 y);
        screen->mSurface->Unlock(nullptr);
    }
    // Run after every widget is marked to be drawn, before the frame is drawn.
    std::function<void()> afterMarking;
    // A frame of the whole tree (every widget marked to be drawn) over the given screen.
    std::vector<uint32_t> Frame(const std::vector<uint32_t>& before)
    {
        EachRow([&](uint32_t* row, int y) { std::copy_n(before.data() + size_t(y) * 1024, 1024, row); });
        Tree().InvalidateTree();
        if (afterMarking) afterMarking();
        Tree().DrawFrame();
        std::vector<uint32_t> shown(before.size());
        EachRow([&](const uint32_t* row, int y) { std::copy_n(row, 1024, shown.data() + size_t(y) * 1024); });
        return shown;
    }
};

// The first of the screen rows right above `below` that the menu's box (1024 x 768, drawn in nine
// parts: the top and bottom thirds of its picture at the edges, its middle third repeated between)
// takes all from rows of its picture without a see-through pixel.
int32_t BoxCoveredFrom(Kit::MemoryImage& box, int32_t below)
{
    const int32_t w = box.mWidth, h = box.mHeight, third = h / 3;
    const uint32_t* pixels = box.GetPixels();
    auto pictureRow = [&](int32_t y) {
        return y < third ? y : y >= 768 - third ? h - (768 - y) : third + (y - third) % (h - 2 * third);
    };
    int32_t y = below;
    while (y > 0) {
        const uint32_t* row = pixels + size_t(pictureRow(y - 1)) * size_t(w);
        if (!std::all_of(row, row + w, [](uint32_t p) { return p >> 24 == 0xFFu; })) break;
        --y;
    }
    return y;
}

// The menu's backdrop is left undrawn on the rows that are covered afterwards by the landscape's
// opaque rows and, right above them, by the box's rows made of its picture's opaque rows: over a
// screen of random pixels each frame is the one drawn with the backdrop in full, after updates
// (the clouds at fractions), with the name popup and without it. With a see-through pixel in the box
// the rows from there up are darkened; with the scene hidden, or not to be drawn in the frame, every
// row is; with the scene moved up, the rows below the landscape are.
TEST_F(MenuOnTheSurface, TheBackdropUnderTheBoxAndTheLandscapeIsLeftOutWithoutChangingAPixel)
{
    // Each frame starts from random pixels written straight into the surface, behind the kept
    // frame's back: every frame is drawn whole.
    Kit::FrameRecord::SetEnabled(false);
    struct Restore
    {
        ~Restore() { Kit::FrameRecord::SetEnabled(true); }
    } restore;
    Kit::MainMenuDlg* menu = Menu();
    ASSERT_NE(menu, nullptr);
    Kit::NMainField* scene = menu->mScene;
    const int32_t landscape = scene->OpaqueFromRow();
    ASSERT_GT(landscape, Kit::NMainField::kFrontTop);
    ASSERT_EQ(Kit::NMainField::kFrontTop + scene->mFront->mHeight, 768);
    app.mResourceManager->LoadResources("MAIN_MENU");
    auto* ownBox = dynamic_cast<Kit::MemoryImage*>(LookupImage("IMAGE_DLG_SCREEN", false));
    ASSERT_NE(ownBox, nullptr);
    const int32_t ownFrom = BoxCoveredFrom(*ownBox, landscape);
    ASSERT_LT(ownFrom, landscape);

    // Opaque white boxes, one with a clear pixel at (40, 50) of its middle third: from the last
    // screen row above the landscape that comes from that row (50, 82, ... as the middle third
    // repeats every 32 rows) up, the backdrop is drawn.
    std::vector<uint32_t> white(96 * 96, 0xFFFFFFFFu);
    Kit::MemoryImage opaqueBox, holedBox, noClouds;
    opaqueBox.SetPixels(white.data(), 96, 96, true);
    white[50 * 96 + 40] = 0x00FFFFFFu;
    holedBox.SetPixels(white.data(), 96, 96, true);
    noClouds.CreateBlank(1, 1);
    Kit::Image* ownClouds = scene->mClouds;
    int32_t lastHoled = 50;
    while (lastHoled + 32 < landscape)
        lastHoled += 32;

    Kit::BlackWidget* backdrop = menu->GetBackdrop();
    const auto hidden = backdrop->mHiddenAfter;
    ASSERT_TRUE(hidden);
    Kit::Rect reported;
    backdrop->mHiddenAfter = [&](const Kit::Graphics& g, const Kit::Rect& area) {
        return reported = hidden(g, area);
    };

    std::mt19937 rng(5);
    std::vector<uint32_t> before(1024 * 768);
    for (uint32_t& pixel : before)
        pixel = 0xFF000000u | (rng() & 0xFFFFFFu);

    struct Case
    {
        const char* name;
        Kit::Image* box;
        bool clouds, sceneShown, sceneMarked, popup;
        int32_t sceneY;
        Kit::Rect hidden;          // the rows left undarkened
        std::vector<int> darkened; // rows where the darkening shows at x = 40
    };
    const Kit::Rect none;
    const Case cases[] = {
        {"the menu's own box",
         ownBox,
         true,
         true,
         true,
         false,
         0,
         Kit::Rect(0, ownFrom, 1024, 768 - ownFrom),
         {}},
        {"an opaque box", &opaqueBox, true, true, true, false, 0, Kit::Rect(0, 0, 1024, 768), {}},
        {"a box with a clear pixel",
         &holedBox,
         false,
         true,
         true,
         false,
         0,
         Kit::Rect(0, lastHoled + 1, 1024, 767 - lastHoled),
         {50}},
        {"the scene hidden", &holedBox, false, false, true, false, 0, none, {50, 402}},
        {"the scene not to be drawn", &holedBox, false, true, false, false, 0, none, {50, 402}},
        {"the scene moved up", &opaqueBox, false, true, true, false, -20, Kit::Rect(0, 0, 1024, 748), {760}},
        {"the name popup over the menu's own box",
         ownBox,
         true,
         true,
         true,
         true,
         0,
         Kit::Rect(0, ownFrom, 1024, 768 - ownFrom),
         {}},
        {"the name popup over a box with a clear pixel",
         &holedBox,
         false,
         true,
         true,
         true,
         0,
         Kit::Rect(0, lastHoled + 1, 1024, 767 - lastHoled),
         {50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu->mComponentImage = c.box;
        scene->mClouds = c.clouds ? ownClouds : &noClouds;
        scene->MakeWrappedClouds();
        scene->SetShown(c.sceneShown);
        scene->mY = c.sceneY;
        if (c.popup && router->GetStackSize() == 1) {
            profiles.LoadProfile(); // no player: the name popup comes
            ASSERT_EQ(router->GetStackSize(), 2u);
            ASSERT_EQ(router->GetStackDialog(1)->mName, "EnterNameMenu");
        }
        for (int i = 0; i < 37; ++i)
            Tree().UpdateFrame();
        afterMarking = [&] { scene->mDirty = c.sceneMarked; };
        reported = Kit::Rect(-1, -1, -1, -1);
        const std::vector<uint32_t> shown = Frame(before);
        if (c.hidden == none) {
            EXPECT_TRUE(reported.mWidth <= 0 || reported.mHeight <= 0)
                << reported.mY << " " << reported.mHeight;
        } else {
            EXPECT_EQ(reported, c.hidden) << reported.mY << " " << reported.mHeight;
        }
        const auto own = backdrop->mHiddenAfter;
        backdrop->mHiddenAfter = nullptr; // the backdrop drawn in full
        const std::vector<uint32_t> full = Frame(before);
        backdrop->mHiddenAfter = own;
        for (size_t i = 0; i < full.size(); ++i)
            ASSERT_EQ(full[i], shown[i]) << "at " << i % 1024 << "," << i / 1024;
        for (int y : c.darkened) {
            const size_t at = size_t(y) * 1024 + 40;
            EXPECT_NE(shown[at], before[at]) << "darkened at 40," << y;
        }
    }
    afterMarking = nullptr;

    // Pictures drawn through a colour or added let what lies below show, and on the 3-D route the
    // device draws them: no row is left out then.
    menu->mComponentImage = &opaqueBox;
    Tree().InvalidateTree();
    const Kit::Rect area(0, 0, 1024, 768);
    Kit::Graphics plain(screen);
    EXPECT_EQ(menu->HidesBackdropRows(plain, area), area);
    Kit::Graphics coloured(screen), added(screen);
    coloured.SetColorizeImages(true);
    coloured.SetColor(Kit::Color(255, 255, 255, 254));
    added.SetDrawMode(Kit::DRAWMODE_ADDITIVE);
    for (const Kit::Graphics* g : {&coloured, &added})
        EXPECT_EQ(menu->HidesBackdropRows(*g, area), none);
    display->mIs3D = true;
    EXPECT_EQ(menu->HidesBackdropRows(plain, area), none);
    display->mIs3D = false;
    scene->SetShown(true);
    scene->mY = 0;
    scene->mClouds = ownClouds;
    scene->MakeWrappedClouds();
}

TEST_F(MainMenuDlgTest, ReleaseDropsTheSceneAndEveryControl)
{
    Kit::MainMenuDlg* menu = Menu();
    Kit::NMainField* scene = menu->mScene;
    ASSERT_GE(TreeIndex(scene), 0);
    menu->Release();
    EXPECT_EQ(menu->mScene, nullptr);
    EXPECT_TRUE(menu->GetControls().empty());
    EXPECT_EQ(menu->FindControl("idHelloText").Get(), nullptr);
    for (Kit::Widget* child : Tree().mChildren)
        EXPECT_NE(child, static_cast<Kit::Widget*>(scene));
    menu->Release(); // nothing more
}

// Where each control of the menu, and of the popups it opens, leaves the player.
TEST_F(MainMenuDlgTest, EachControlLeadsToItsPlace)
{
    plat::ManualClock clock(1000000); // the quit question's wait
    plat::SetClock(&clock);
    profiles.mUserName = L"ANNA";
    Kit::MainMenuDlg* menu = Menu();
    struct Case
    {
        bool comicsSeen;
        std::vector<std::string> presses;
        std::string where;
    };
    const Case cases[] = {
        {false, {"idStartGame"}, "to ComicsMenu"},
        {true, {"idStartGame"}, "to MapMenu"},
        {true, {"idChangePlayer"}, "ProfilesMenu"},
        {true, {"idChangePlayer", "idOkBtn"}, "MainMenu"},
        {true, {"idOptions"}, "OptionsDlg"},
        {true, {"idOptions", "idOk"}, "MainMenu"},
        {true, {"idOptions", "idCancel"}, "MainMenu"},
        {true, {"idHighscores"}, "HighscoresMenu"},
        {true, {"idHighscores", "idOkBtn"}, "MainMenu"},
        {true, {"idExit"}, "ExitMenu"},
        {true, {"idExit", "idNoBtn"}, "MainMenu"},
        {true, {"Escape"}, "ExitMenu"},
        {true, {"Enter"}, "MainMenu"},
        {true, {"Escape", "idYesBtn"}, "quit"},
    };
    for (const Case& c : cases) {
        std::string trace = c.comicsSeen ? "comics seen:" : "no comics seen:";
        for (const std::string& press : c.presses)
            trace += " " + press;
        SCOPED_TRACE(trace);
        profiles.mProfile.comicsSeen = c.comicsSeen ? 1 : 0;
        Kit::NPlayer::Instance()->mCurrentSong = 0;
        for (const std::string& press : c.presses)
            Press(*router->GetStackDialog(router->GetStackSize() - 1), press);
        EXPECT_EQ(Where(), c.where);
        EXPECT_EQ(Kit::NPlayer::Instance()->mCurrentSong, 0) << "the menu music goes on";
        EXPECT_TRUE(router->GetStackDialog(router->GetStackSize() - 1)->mVisible);
        // The next case starts from the menu alone.
        if (router->mPendingChange != Kit::DialogKind::None)
            CancelNextScreen();
        while (router->GetStackSize() > 1) {
            app.KillDialog(router->GetStackDialog(router->GetStackSize() - 1));
            router->Back();
        }
        ASSERT_EQ(router->GetCurrentScreen(), menu);
        app.FlushDeletedWidgets();
    }
    plat::SetClock(nullptr);
}

} // namespace
