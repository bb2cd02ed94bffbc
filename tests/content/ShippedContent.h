// The program's content from the source tree on a headless application, as the content checks of
// the levels and the valley read it: the source folder as the working folder, message boxes
// answered, recorded music, data errors thrown, the event queue and the game's resources made and
// the manifest parsed; all undone at the end (every group unloaded, the board forgotten).
#pragma once

#include "game/BoardTestSupport.h"
#include "game/LevelBoard.h"
#include "game/Resources.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace contenttest {

// A board level's file name without its extension: "level" and two digits, not "level00".
inline bool PlayedLevelName(const std::string& name)
{
    return name.size() == 7 && name.compare(0, 5, "level") == 0 &&
           std::isdigit(static_cast<unsigned char>(name[5])) &&
           std::isdigit(static_cast<unsigned char>(name[6])) && name != "level00";
}

class ShippedContent : public testing::Test
{
protected:
    std::filesystem::path previous = std::filesystem::current_path();
    Kit::AppBase app;
    boardtest::RecordingMusic* music = new boardtest::RecordingMusic();
    Kit::FatalDataErrorHook previousHook = nullptr;

    ShippedContent()
    {
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        app.mWidth = 1024;
        app.mHeight = 768;
        app.mMusicInterface = music;
        previousHook = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
        new Kit::EventsManager();
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        Kit::ResourceManager& rm = *app.mResourceManager;
        EXPECT_TRUE(rm.ParseManifestFile("res\\xml\\resources.xml")) << rm.GetErrorText();
    }
    ~ShippedContent() override
    {
        gCurrentBoard = nullptr;
        Kit::Resources::ReleaseInstance();
        Kit::ReleaseEventsManager();
        Kit::SetFatalDataErrorHook(previousHook);
        app.mResourceManager->UnloadGroup("");
        plat::SetMessageBoxHandler(nullptr);
        std::filesystem::current_path(previous);
    }
};

} // namespace contenttest
