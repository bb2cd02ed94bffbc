// interface_demo: the pieces of the in-level interface on one 1024 x 768 screen over a flat
// background (32, 40, 56), at fixed places:
//   the level-time bar at (40, 40) at 0.8 and at (40, 70) at 0.2 (its critical image);
//   the bonus bar at (40, 100) at 0.5; at (40, 130) at 0.1 drawn with its pulsing glow; at
//   (400, 110) drawn rotated by 0.5 rad;
//   the task line of level 1's two tasks, 5 food in stock, at (40, 160);
//   three static texts at y 190: left-aligned at (40, 190), centred in (300, 190, 200, 20) and
//   right-aligned in (560, 190, 200, 20), the last with red markup;
//   the building bar at (100, 260) in mode 1 (button kind 2, state 1) and at (200, 260) in mode 2
//   at 0.5, its buttons from the test strip of nine flat cels (IMAGE_TEST_BUTTONS); the animal bar upright at (300, 260) at 0.6;
//   the round indicator's kinds 1-5 at 0.5 centred at (100 + 60 (kind - 1), 360);
//   a tooltip of kind 0 shown at the point (1023, 10) (so its box lies at the right edge from
//   y 26 down) and one of kind 1 against the rectangle (1023, 600, 0, 20) (its box ends at the
//   right edge and at y 580).
//   --frames N         end after N fixed updates (default 60)
//   --screenshot FILE  write the last screen image to FILE (PNG) at the end
//   --backdrop         the dark dialog backdrop over everything
//   --headless         no window, no audio device
// It runs from a folder that holds the game's content (the source tree, say).
#include "game/BlackWidget.h"
#include "game/LevelTask.h"
#include "game/Resources.h"
#include "game/interface/CriticalBar.h"
#include "game/interface/ProgressBar.h"
#include "game/interface/ProgressButtonBar.h"
#include "game/interface/RoundBar.h"
#include "game/interface/SimpleProgressBar.h"
#include "game/interface/StaticTextWidget.h"
#include "game/interface/TasksList.h"
#include "game/interface/Tooltip.h"
#include "game/managers/LevelManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/EventsManager.h"

#include "ToolHelp.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DemoOptions
{
    int frames = 60;
    std::string screenshot;
    bool backdrop = false;
};

int gExitCode = 0;

// The screen: the flat background, the level-time bars, the half-full bonus bar, the task line and
// the static texts as children; the other bars and the tooltips drawn by the screen itself.
class InterfaceScreen : public Kit::Widget
{
public:
    InterfaceScreen()
        : timeBar("IMAGE_II_PROGRESS_NORMAL", "IMAGE_II_PROGRESS_CRITICAL"),
          lowTimeBar("IMAGE_II_PROGRESS_NORMAL", "IMAGE_II_PROGRESS_CRITICAL"), bonusBar("IMG_II_BAR_BONUS"),
          glowBar("IMG_II_BAR_BONUS"), turnedBar("IMG_II_BAR_BONUS")
    {
        // The bars show their values from the first draw on.
        timeBar.MoveTo(40, 40);
        timeBar.value.current = timeBar.value.target = 0.8f;
        lowTimeBar.MoveTo(40, 70);
        lowTimeBar.value.current = lowTimeBar.value.target = 0.2f;
        bonusBar.MoveTo(40, 100);
        bonusBar.SetValue(0.5f);
        glowBar.SetValue(0.1f);
        turnedBar.SetValue(0.5f);

        // Level 1's tasks with 5 food in stock.
        Kit::GetResources()->SetFood(5);
        auto food = Kit::MakeShared<LevelTask>();
        food->Set(20, "LEVEL01_TASK_FOOD", "resource_food");
        auto road = Kit::MakeShared<LevelTask>();
        road->Set(1, "LEVEL01_TASK_ROAD", "road_1");
        level.SetTasks({food, road});
        food->UpdateFromStock();
        tasks.SetBounds(40, 160, 834, 18);
        tasks.Refresh(level);

        Kit::Font* font = LookupFont("FONT_INGAME_TASK_10");
        struct Placed
        {
            const wchar_t* text;
            int32_t x;
            int32_t justification;
        };
        for (const Placed& p : {Placed{L"Left 10|IMG_II_FOOD|", 40, -1}, Placed{L"Centred", 300, 0},
                                Placed{L"Right ^ff0000^red", 560, 1}}) {
            texts.push_back(std::make_unique<Kit::StaticTextWidget>(font, p.text));
            texts.back()->SetBounds(p.x, 190, 200, 20);
            texts.back()->justification = p.justification;
            texts.back()->color = Kit::Color(255, 255, 255, 255);
        }
        for (Kit::Widget* child :
             std::initializer_list<Kit::Widget*>{&timeBar, &lowTimeBar, &bonusBar, &tasks})
            AddChild(child);
        for (auto& text : texts)
            AddChild(text.get());

        Kit::Image* strip = LookupImage("IMG_II_BUILDING_HOR_BAR", true);
        buildingBar.Setup(strip, LookupImage("IMAGE_TEST_BUTTONS", true), strip);
        Kit::Image* animalStrip = LookupImage("IMG_II_ANIMAL_VER_BAR", true);
        animalBar.Setup(animalStrip, animalStrip);
        animalBar.vertical = true;
        animalBar.progress = 0.6f;
        // As a level item sets up its indicator: the cels 0, 1 and 2 of one strip and the arc.
        round.firstImage = round.secondImage = round.thirdImage = LookupImage("IMG_II_ROUND_BAR", true);
        round.firstCel = 0;
        round.secondCel = 1;
        round.thirdCel = 2;
        round.arcImage = LookupImage("IMG_II_ROUND_BAR_ARC", true);
        round.progress = 0.5f;

        for (Kit::Tooltip* tip : {&pointTip, &areaTip}) {
            tip->font = font;
            tip->backgroundImage = LookupImage("IMG_II_TIPS_BG", true);
            tip->redBackgroundImage = LookupImage("IMG_II_TIPS_RED_BG", true);
        }
        pointTip.ShowAt(1023, 10, 0, LookupString("ITEM_FOOD") + L"\\n" + LookupString("GAME_TIP_GIVES"));
        areaTip.ShowAtRect(Kit::Rect(1023, 600, 0, 20), 1, LookupString("GAME_NOT_ENOUGH_RESOURCES"));
    }
    ~InterfaceScreen() override { RemoveAllChildren(false, false); }

    void OnUpdate() override
    {
        Widget::OnUpdate();
        glowBar.OnUpdate();
        pointTip.Update(10);
        areaTip.Update(10);
        Invalidate();
    }

    void OnDraw(Kit::Graphics* g) override
    {
        g->SetColor(Kit::Color(32, 40, 56, 255));
        g->FillRect(0, 0, mWidth, mHeight);
        g->Translate(40, 130);
        glowBar.DrawVerticalGlow(g);
        g->Translate(-40, -130);
        turnedBar.DrawRotated(g, 400.0f, 110.0f, 0.5f);

        buildingBar.mode = Kit::BarModeButton;
        buildingBar.buttonKind = 2;
        buildingBar.buttonState = 1;
        buildingBar.Draw(*g, 100, 260, 1.0f);
        buildingBar.mode = Kit::BarModeBar;
        buildingBar.progress = 0.5f;
        buildingBar.Draw(*g, 200, 260, 1.0f);
        animalBar.Draw(*g, 300, 260);
        for (int kind = 1; kind <= 5; ++kind) {
            round.kind = kind;
            round.Draw(*g, 100 + 60 * (kind - 1), 360);
        }
        pointTip.Draw(g);
        areaTip.Draw(g);
    }

    Kit::CriticalBar timeBar;
    Kit::CriticalBar lowTimeBar;
    Kit::ProgressBar bonusBar;
    Kit::ProgressBar glowBar;
    Kit::ProgressBar turnedBar;
    Kit::TasksList tasks;
    Kit::LevelManager level;
    std::vector<std::unique_ptr<Kit::StaticTextWidget>> texts;
    Kit::ProgressButtonBar buildingBar;
    Kit::SimpleProgressBar animalBar;
    Kit::RoundBar round;
    Kit::Tooltip pointTip;
    Kit::Tooltip areaTip;
};

class InterfaceDemoApp : public Kit::AppBase
{
public:
    explicit InterfaceDemoApp(const DemoOptions& options) : mOptions(options)
    {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "InterfaceDemo";
        mWindowTitle = L"Interface demo";
    }
    ~InterfaceDemoApp() override
    {
        if (mBackdrop && mWidgetManager) mWidgetManager->RemoveChild(mBackdrop.get());
        if (mScreen && mWidgetManager) mWidgetManager->RemoveChild(mScreen.get());
        mBackdrop.reset();
        mScreen.reset();
        Kit::Resources::ReleaseInstance();
        Kit::ReleaseEventsManager();
    }

    bool OnChangeDirectory(const std::string&) override { return true; }

    void OnInitDone() override
    {
        if (!mResourceManager->ParseManifestFile("res\\xml\\resources.xml")) {
            std::fprintf(stderr, "the manifest does not load: %s\n",
                         mResourceManager->GetErrorText().c_str());
            gExitCode = 1;
            Shutdown();
            return;
        }
        for (const char* group : {"INIT", "INGAME_INTERFACE", "TEST"})
            if (!mResourceManager->LoadResources(group)) {
                std::fprintf(stderr, "group %s: %s\n", group, mResourceManager->GetErrorText().c_str());
                gExitCode = 1;
                Shutdown();
                return;
            }
        // The round indicator's wedges and the turned bar are drawn as triangles.
        Kit::InitTriangleFillTable();
        new Kit::EventsManager();
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        mScreen = std::make_unique<InterfaceScreen>();
        mScreen->SetBounds(0, 0, mWidth, mHeight);
        mWidgetManager->AddChild(mScreen.get());
        if (mOptions.backdrop) {
            mBackdrop = std::make_unique<Kit::BlackWidget>();
            mWidgetManager->AddChild(mBackdrop.get());
        }
    }

    void UpdateFrames() override
    {
        AppBase::UpdateFrames();
        if (mUpdateCount < mOptions.frames || mDone) return;
        mDone = true;
        if (!mOptions.screenshot.empty() && !SaveScreenImage(mOptions.screenshot)) {
            std::fprintf(stderr, "could not write %s\n", mOptions.screenshot.c_str());
            gExitCode = 1;
        }
        Shutdown();
    }

private:
    DemoOptions mOptions;
    std::unique_ptr<InterfaceScreen> mScreen;
    std::unique_ptr<Kit::BlackWidget> mBackdrop;
    bool mDone = false;
};

const char kUsage[] = "usage: interface_demo [--headless] [--frames N] [--screenshot FILE] [--backdrop] "
                      "[--keys LIST] [--dump-frames DIR]\n";

int Usage() { return tools::ShowUsageError(kUsage); }

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv, kUsage);
    DemoOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frames") {
            if (i + 1 >= args.size() || !Kit::ParseFrameCount(args[++i], options.frames)) return Usage();
        } else if (args[i] == "--backdrop") {
            options.backdrop = true;
        } else if (args[i] == "--screenshot") {
            if (i + 1 >= args.size()) return Usage();
            options.screenshot = args[++i];
        } else if (Kit::IsApplicationOption(args[i])) {
            rest.push_back(args[i]);
        } else {
            return Usage();
        }
    }
    const int code = Kit::AppMain([options] { return new InterfaceDemoApp(options); }, rest);
    return code != 0 ? code : gExitCode;
}
