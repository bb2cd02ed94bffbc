// The world map's screen for the benchmarks: the application with the map's groups loaded, the map
// screen's dialog and its map field, drawn into memory images of 1024 x 768.
#pragma once

#include "bench/SilentMusic.h"
#include "dialogs/NDialog.h"
#include "dialogs/NMapField.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/XmlDialogManager.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace benchmap {

constexpr int kW = 1024, kH = 768;

struct MapScreen
{
    std::unique_ptr<Kit::AppBase> app;
    std::unique_ptr<Kit::XmlDialogManager> descriptions;
    std::unique_ptr<Kit::NDialog> owner;
    Kit::NMapField* field = nullptr; // owned by the dialog

    // Loads the content and makes the field; `beforeScreen` runs once the groups are loaded, before
    // the dialog is built. False when the content does not load.
    bool Open(const std::function<void()>& beforeScreen = {})
    {
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = kW;
        app->mHeight = kH;
        app->mMusicInterface = new SilentMusic();
        Kit::InitTriangleFillTable();
        new Kit::EventsManager();
        app->LoadStringTable();
        Kit::ResourceManager& rm = *app->mResourceManager;
        if (!rm.ParseManifestFile("res\\xml\\resources.xml")) return false;
        for (const char* group : {"INIT", "MAIN_MENU", "MAP_MENU", "INGAME_INTERFACE", "LEVELS_SHARED"})
            if (!rm.LoadResources(group)) return false;
        if (beforeScreen) beforeScreen();
        descriptions = std::make_unique<Kit::XmlDialogManager>(app.get(), std::string("res/xml/dialogs.xml"));
        owner = std::make_unique<Kit::NDialog>(app.get(), "MapMenu", nullptr);
        owner->SetupFromXml();
        field = new Kit::NMapField(owner.get(), "idMapField");
        owner->AddControl(Kit::SharedPtr<Kit::NControl>(field), "idMapField");
        return true;
    }
};

} // namespace benchmap
