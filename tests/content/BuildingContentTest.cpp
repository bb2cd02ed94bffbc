// The buildings' pictures load as the program loads them: every id the building templates and
// the building code name is in the manifest, the doors strips have their four cels (closed,
// open, broken closed, broken open), each building strip has the cels its chain names (a stage's
// "frame", and the cel after it while a site is built or the one two on while a stage is
// upgraded), and every animated strip has a whole animation record.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// The ids the building code looks up by name, whatever the templates say.
const char* const kFixedIds[] = {"IMG_SH_SPOT", "IMG_II_WORKER_FACE", "EP01_WORKER_HAPPY",
                                 "EP01_BUILDING_SAWMILL_SAW_STAT"};
// Strips that run as animations.
const char* const kAnimated[] = {"EP01_WORKER_HAPPY"};

// The building templates of templates.xml, by name.
std::map<std::string, pugi::xml_node> BuildingTemplates(const pugi::xml_document& doc)
{
    std::map<std::string, pugi::xml_node> found;
    for (pugi::xml_node group : doc.child("root").children("templates"))
        for (pugi::xml_node t : group.child("buildings").children("template"))
            found[t.attribute("name").value()] = t;
    return found;
}

int Cels(const Kit::Image& image) { return image.mNumCols * image.mNumRows; }

// The first fault, as "<id or template>: <fault>", or empty.
std::string CheckBuildings(const pugi::xml_document& doc)
{
    for (const char* id : kFixedIds)
        if (!LookupImage(id, false)) return std::string(id) + ": missing";
    auto animated = [](const std::string& id) -> std::string {
        Kit::Image* image = LookupImage(id, false);
        if (!image) return id + ": missing";
        const Kit::ImageAnimInfo* anim = image->mAnimInfo;
        if (!anim || anim->mFrameDelay <= 0 || anim->mFramesPerSequence <= 0 || anim->mTotalAnimTime <= 0)
            return id + ": a 0 in its animation record";
        return "";
    };
    for (const char* id : kAnimated)
        if (std::string fault = animated(id); !fault.empty()) return fault;
    const auto templates = BuildingTemplates(doc);
    for (const auto& [name, t] : templates) {
        const std::string imageId = t.attribute("image").value();
        if (!imageId.empty()) {
            Kit::Image* image = LookupImage(imageId, false);
            if (!image) return imageId + ": missing";
            // The stage's own cel, and the one shown while it is built towards its next stage.
            const pugi::xml_node values = t.child("gamevalues");
            const int frame = t.attribute("frame").as_int(0);
            int highest = frame;
            if (values.attribute("next_level") && std::string(values.attribute("status").value()) != "broken" &&
                std::string(t.attribute("subtype").value()) != "castle")
                highest = frame + (values.attribute("level").as_int(0) > 0 ? 2 : 1);
            if (Cels(*image) <= highest)
                return imageId + ": " + std::to_string(Cels(*image)) + " cels, " + name + " needs cel " +
                       std::to_string(highest);
        }
        const std::string doors = t.attribute("doors_image").value();
        if (!doors.empty()) {
            Kit::Image* image = LookupImage(doors, false);
            if (!image) return doors + ": missing";
            if (Cels(*image) != 4) return doors + ": " + std::to_string(Cels(*image)) + " cels, not 4";
        }
        for (const char* key : {"animation", "unit_animation"}) {
            const std::string id = t.attribute(key).value();
            if (id.empty()) continue;
            if (std::string fault = animated(id); !fault.empty()) return fault;
        }
    }
    return "";
}

class ContentBuildings : public testing::Test
{
protected:
    fs::path previous = fs::current_path();
    Kit::AppBase app;
    pugi::xml_document templates;

    ContentBuildings()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        plat::SetMessageBoxHandler(
            [](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        Kit::ResourceManager& rm = *app.mResourceManager;
        EXPECT_TRUE(rm.ParseManifestFile("res\\xml\\resources.xml")) << rm.GetErrorText();
        // The groups the building templates draw from: the start-up ones and the valley's own.
        for (const char* group : {"INGAME_INTERFACE", "LEVELS_SHARED", "EP01", "LEVEL_VALLEY"})
            EXPECT_TRUE(rm.LoadResources(group)) << group << ": " << rm.GetErrorText();
        EXPECT_TRUE(templates.load_file("res/xml/levels/templates.xml"));
    }
    ~ContentBuildings() override
    {
        app.mResourceManager->UnloadGroup("");
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }
};

TEST_F(ContentBuildings, ThePicturesFitTheTemplates)
{
    EXPECT_EQ("", CheckBuildings(templates));
    // Level 2's farm strip has the seven cels its chain and its broken stages name.
    EXPECT_EQ(7, Cels(*LookupImage("IMAGE_EP01_FARM", true)));
}

// Each fault is named with its picture (the loaded pictures changed in place).
TEST_F(ContentBuildings, TheCheckNamesTheFirstFault)
{
    const struct
    {
        const char* id;
        std::function<void(Kit::Image&)> spoil;
        const char* fault;
    } cases[] = {
        {"IMAGE_EP01_FARM_DOORS", [](Kit::Image& i) { i.mNumCols = 3; }, "IMAGE_EP01_FARM_DOORS: 3 cels, not 4"},
        {"IMAGE_EP01_FARM", [](Kit::Image& i) { i.mNumCols = 4; }, "IMAGE_EP01_FARM: 4 cels, farm_l1 needs cel 4"},
        {"IMAGE_EP01_FARM_WORKER", [](Kit::Image& i) { i.mAnimInfo->mFrameDelay = 0; },
         "IMAGE_EP01_FARM_WORKER: a 0 in its animation record"},
        {"EP01_WORKER_HAPPY", [](Kit::Image& i) { i.mAnimInfo->mFramesPerSequence = 0; },
         "EP01_WORKER_HAPPY: a 0 in its animation record"},
    };
    for (const auto& c : cases) {
        Kit::Image& image = *LookupImage(c.id, true);
        const int rows = image.mNumRows, cols = image.mNumCols;
        const Kit::ImageAnimInfo anim = image.mAnimInfo ? *image.mAnimInfo : Kit::ImageAnimInfo();
        c.spoil(image);
        EXPECT_EQ(c.fault, CheckBuildings(templates));
        image.mNumRows = rows;
        image.mNumCols = cols;
        if (image.mAnimInfo) *image.mAnimInfo = anim;
    }
    EXPECT_EQ("", CheckBuildings(templates));
}

} // namespace
