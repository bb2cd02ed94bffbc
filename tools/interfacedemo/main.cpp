// interfacedemo: the pieces of the in-level interface on one screen, at fixed places:
//   the level-time bar at (40, 40) (60 % full) and below it at (40, 70) the same bar at 25 %, in
//   its critical image; the bonus bar at (40, 100), half full; the task line of level 1 at
//   (40, 130); four counters at (40, 170) on; the building bar in bar mode at (100, 240) and its
//   nine buttons from (60, 300) on; the animal bar at (500, 260); the round indicator's five
//   kinds from (100, 400) on; a tooltip above (700, 600).
//   --frames N         end after N fixed updates (default 60)
//   --screenshot FILE  write the last screen image to FILE (PNG) at the end
//   --headless         no window, no audio device
// It runs from a folder that holds the game's content (the source tree, say).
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
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/EventsManager.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// main fills this from the command line and the app keeps a copy. An empty screenshot name means
// that no picture is written.
struct DemoOptions
{
    int frames = 60;
    std::string screenshot;
};

// Set to 1 when content does not load or the picture cannot be written; main returns it only when
// AppMain itself ends with 0.
int gExitCode = 0;

// The screen: a dark backdrop, the widget bars as children, the plain bars and the tooltip drawn
// by the screen itself.
class InterfaceScreen : public Kit::Widget
{
public:
    // Needs the resource groups loaded and the Resources instance set beforehand, because it looks
    // up images, fonts and strings and stores food while it is being built.
    InterfaceScreen()
        : timeBar("IMAGE_II_PROGRESS_NORMAL", "IMAGE_II_PROGRESS_CRITICAL"),
          lowTimeBar("IMAGE_II_PROGRESS_NORMAL", "IMAGE_II_PROGRESS_CRITICAL"), bonusBar("IMG_II_BAR_BONUS")
    {
        timeBar.MoveTo(40, 40);
        timeBar.value.target = 0.6f;
        lowTimeBar.MoveTo(40, 70);
        lowTimeBar.value.target = 0.25f;
        bonusBar.MoveTo(40, 100);
        bonusBar.SetValue(0.5f);
        // The tree gets plain pointers to members, so the destructor has to detach them.
        for (Kit::Widget* child :
             std::initializer_list<Kit::Widget*>{&timeBar, &lowTimeBar, &bonusBar, &tasks})
            AddChild(child);

        // Level 1's tasks, the food task half gathered and the road task still open.
        Kit::GetResources()->SetFood(10);
        auto food = Kit::MakeShared<LevelTask>();
        food->Set(20, "LEVEL01_TASK_FOOD", "resource_food");
        auto road = Kit::MakeShared<LevelTask>();
        road->Set(1, "LEVEL01_TASK_ROAD", "road_1");
        // The level needs its tasks before Refresh below, which takes them from it.
        level.SetTasks({food, road});
        tasks.SetBounds(40, 130, 834, 18);
        tasks.Refresh(level);

        Kit::Font* font = LookupFont("FONT_INGAME_TASK_10");
        const wchar_t* const counts[] = {L"10|IMG_II_FOOD|", L"5|IMG_II_WOOD|", L"3|IMG_II_GOLD|",
                                         L"0|IMG_II_STONES|"};
        for (int i = 0; i < 4; ++i) {
            // Each counter is allocated on its own, so the pointer given to AddChild stays valid
            // when the vector grows and moves its elements.
            counters.push_back(std::make_unique<Kit::StaticTextWidget>(font, counts[i]));
            // A pitch of 90 for a width of 80 leaves gaps of 10: the counters start at x 40, 130,
            // 220 and 310.
            counters.back()->SetBounds(40 + 90 * i, 170, 80, 20);
            counters.back()->color = Kit::Color(255, 255, 255, 255);
            AddChild(counters.back().get());
        }

        Kit::Image* strip = LookupImage("IMG_II_BUILDING_HOR_BAR", true);
        buildingBar.Setup(strip, LookupImage("IMG_II_BUILDING_BUTTONS", true), strip);
        Kit::Image* animalStrip = LookupImage("IMG_II_ANIMAL_VER_BAR", true);
        animalBar.Setup(animalStrip, animalStrip);
        animalBar.vertical = true;
        animalBar.progress = 0.7f;
        // The three layers share one strip; the cel numbers below tell them apart.
        round.firstImage = round.secondImage = round.thirdImage = LookupImage("IMG_II_ROUND_BAR", true);
        round.firstCel = 0;
        round.secondCel = 1;
        round.thirdCel = 2;
        round.arcImage = LookupImage("IMG_II_ROUND_BAR_ARC", true);
        round.progress = 0.6f;

        tooltip.font = font;
        tooltip.backgroundImage = LookupImage("IMG_II_TIPS_BG", true);
        // The doubled backslash puts the two characters backslash and n into the text, not a line
        // feed.
        tooltip.ShowAt(700, 600, 0, LookupString("ITEM_FOOD") + L"\\n" + LookupString("GAME_TIP_GIVES"));
    }
    // Runs before the members are destroyed, so the child widgets leave the tree while they still
    // exist. The members own them, not the tree.
    ~InterfaceScreen() override { RemoveAllChildren(false, false); }

    void OnUpdate() override
    {
        Widget::OnUpdate();
        // The tooltip is not a child, so the base update above does not reach it and it is
        // advanced by hand.
        tooltip.Update(10);
        // Asks for a redraw after every update, so changes in the bars and the tooltip reach the
        // screen.
        Invalidate();
    }

    void OnDraw(Kit::Graphics* g) override
    {
        g->SetColor(Kit::Color(32, 40, 56, 255));
        g->FillRect(0, 0, mWidth, mHeight);
        // Mode and progress are set anew for each drawing, since the button loop below leaves this
        // same object in button mode.
        buildingBar.mode = Kit::BarModeBar;
        buildingBar.progress = 0.6f;
        buildingBar.Draw(*g, 100, 240, 1.0f);
        buildingBar.mode = Kit::BarModeButton;
        for (int kind = 0; kind < 3; ++kind)
            for (int state = 0; state < 3; ++state) {
                buildingBar.buttonKind = kind;
                buildingBar.buttonState = state;
                // Kind and state give one running number from 0 to 8: kind 1 with state 2 is
                // number 5 and lands at x 60 + 40 * 5 = 260.
                buildingBar.Draw(*g, 60 + 40 * (kind * 3 + state), 300, 1.0f);
            }
        animalBar.Draw(*g, 500, 260);
        // Kinds count from 1, hence the kind - 1 in the position: kind 1 stands at x 100 and kind
        // 5 at x 340.
        for (int kind = 1; kind <= 5; ++kind) {
            round.kind = kind;
            round.Draw(*g, 100 + 60 * (kind - 1), 400);
        }
        // Drawn after the plain bars, so that it lies over them where they overlap.
        tooltip.Draw(g);
    }

    Kit::CriticalBar timeBar;
    Kit::CriticalBar lowTimeBar;
    Kit::ProgressBar bonusBar;
    Kit::TasksList tasks;
    Kit::LevelManager level;
    // Owns the counter widgets; the widget tree holds only plain pointers to them.
    std::vector<std::unique_ptr<Kit::StaticTextWidget>> counters;
    Kit::ProgressButtonBar buildingBar;
    Kit::SimpleProgressBar animalBar;
    Kit::RoundBar round;
    Kit::Tooltip tooltip;
};

// OnInitDone loads the content and builds the screen, UpdateFrames ends the run at the frame
// limit, and the destructor takes everything down in the opposite order.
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
    // The screen leaves the manager before it is destroyed, and the shared instances it was built
    // on go last. mScreen is null when loading failed, hence the check.
    ~InterfaceDemoApp() override
    {
        if (mScreen && mWidgetManager) mWidgetManager->RemoveChild(mScreen.get());
        mScreen.reset();
        Kit::Resources::ReleaseInstance();
        Kit::ReleaseEventsManager();
    }

    // Changes no directory itself, so the relative manifest path is looked up from the folder the
    // program was started in.
    bool OnChangeDirectory(const std::string&) override { return true; }

    // The order matters: manifest, groups, shared instances, screen. A failure sets the exit code
    // and asks for shutdown before any screen exists.
    void OnInitDone() override
    {
        if (!mResourceManager->ParseManifestFile("res\\xml\\resources.xml")) {
            std::fprintf(stderr, "the manifest does not load: %s\n",
                         mResourceManager->GetErrorText().c_str());
            gExitCode = 1;
            Shutdown();
            return;
        }
        for (const char* group : {"INIT", "INGAME_INTERFACE"})
            if (!mResourceManager->LoadResources(group)) {
                std::fprintf(stderr, "group %s: %s\n", group, mResourceManager->GetErrorText().c_str());
                gExitCode = 1;
                Shutdown();
                return;
            }
        new Kit::EventsManager();
        // Has to come before the screen, whose constructor calls SetFood on this instance.
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        mScreen = std::make_unique<InterfaceScreen>();
        mScreen->SetBounds(0, 0, mWidth, mHeight);
        mWidgetManager->AddChild(mScreen.get());
    }

    void UpdateFrames() override
    {
        AppBase::UpdateFrames();
        // Comparing with "less than" also ends the run when the count jumps past the limit. mDone
        // keeps a later call from saving the picture and shutting down again.
        if (mUpdateCount < mOptions.frames || mDone) return;
        mDone = true;
        // Saved before Shutdown is called. A failed write changes the exit code, but the run still
        // ends normally.
        if (!mOptions.screenshot.empty() && !SaveScreenImage(mOptions.screenshot)) {
            std::fprintf(stderr, "could not write %s\n", mOptions.screenshot.c_str());
            gExitCode = 1;
        }
        Shutdown();
    }

private:
    DemoOptions mOptions;
    std::unique_ptr<InterfaceScreen> mScreen;
    bool mDone = false;
};

// Returns 2, which sets a wrong command line apart from the 1 of a failed run.
int Usage()
{
    std::fprintf(stderr, "usage: interfacedemo [--headless] [--frames N] [--screenshot FILE] [--keys LIST] "
                         "[--dump-frames DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Platform options are taken out first; the loop below sees only what this call returns.
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv);
    DemoOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--frames") {
            // The size check comes before ++i, so a trailing --frames leads to the usage text
            // instead of a read past the end.
            if (i + 1 >= args.size() || !Kit::ParseFrameCount(args[++i], options.frames)) return Usage();
        } else if (args[i] == "--screenshot") {
            if (i + 1 >= args.size()) return Usage();
            options.screenshot = args[++i];
        } else {
            // Options not known here are not refused but handed on to AppMain.
            rest.push_back(args[i]);
        }
    }
    Kit::SendDebugOutputToStderr();
    // The options are captured by value, so the factory does not depend on this local variable.
    const int code = Kit::AppMain([options] { return new InterfaceDemoApp(options); }, rest);
    return code != 0 ? code : gExitCode;
}
