// The workers' strips load as the program loads them, with eight direction rows, a whole
// animation record, more frames per row than their highest sound frame, and the balloon's cels.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Loads the shared level resources through an application object and holds the workers' strips
// against the demands of a table. CheckWorkers walks that table and returns the first mismatch as
// text, so an empty string means that all strips pass. The fixture prepares the working directory,
// the message box handler and the resources the check relies on, and its destructor undoes them.
// One test expects no fault, the next spoils loaded strips one at a time, and the last reads two
// texts from each language's string table.
struct Strip
{
    const char* id;
    // Frames count from 0, so a value of 14 needs at least 15 frames per row.
    int highestSoundFrame; // -1: none
    bool balloon;
};

const Strip kStrips[] = {
    {"IMG_SH_PERS_PORTER_RUN", -1, false},    {"IMG_SH_PERS_PORTER_RUN_BAG", -1, false},
    {"IMG_SH_PERS_PORTER_REPAIR", 4, false},  {"IMG_SH_PERS_PORTER_CHOP", 14, false},
    {"IMG_SH_PERS_PORTER_HACK", 16, false},   {"IMG_SH_PERS_PORTER_GATHER", 9, false},
    {"IMG_SH_PERS_PORTER_DIG", 5, false},     {"IMG_SH_PERS_PORTER_HAPPY", -1, false},
    {"IMG_SH_PERS_WORKER_BUILD", 18, false},  {"IMG_SH_PERS_ON_BOAT", -1, false},
    {"IMG_SH_PERS_ON_BOAT_BAG", -1, false},   {"IMG_SH_PERS_ON_BALLOON", -1, true},
    {"IMG_SH_PERS_ON_BALLOON_BAG", -1, true},
};

// The first fault of the strips, as "<id>: <fault>", or empty.
std::string CheckWorkers()
{
    for (const Strip& strip : kStrips) {
        const std::string id = strip.id;
        Kit::Image* image = LookupImage(id, false);
        if (!image) return id + ": missing";
        // Balloon strips are judged by columns times rows alone, so they may lack an animation
        // record; 2 columns in 1 row fail.
        if (strip.balloon) {
            if (image->mNumCols * image->mNumRows < 3) return id + ": fewer than 3 cels";
            continue;
        }
        if (image->mNumRows != 8) return id + ": " + std::to_string(image->mNumRows) + " rows, not 8";
        const Kit::ImageAnimInfo* anim = image->mAnimInfo;
        // The null test must come first, because the frame count is read through the same pointer
        // below. A missing record gives the same text as a zero.
        if (!anim || anim->mFrameDelay <= 0 || anim->mFramesPerSequence <= 0 || anim->mTotalAnimTime <= 0)
            return id + ": a 0 in its animation record";
        // Equality fails too: 18 frames are numbered 0 to 17, so a sound at frame 18 would not be
        // reached.
        if (anim->mFramesPerSequence <= strip.highestSoundFrame)
            return id + ": " + std::to_string(anim->mFramesPerSequence) +
                   " frames, its sound plays at frame " + std::to_string(strip.highestSoundFrame);
    }
    return "";
}

class ContentWorkers : public testing::Test
{
protected:
    // Initialised before the constructor body changes the directory, so the destructor can restore
    // the old one.
    fs::path previous = fs::current_path();
    Kit::AppBase app;

    ContentWorkers()
    {
        // Must precede the loading, since the manifest path is relative.
        fs::current_path(QUORVALE_SOURCE_DIR);
        plat::SetMessageBoxHandler(
            [](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        Kit::ResourceManager& rm = *app.mResourceManager;
        EXPECT_TRUE(rm.ParseManifestFile("res\\xml\\resources.xml")) << rm.GetErrorText();
        EXPECT_TRUE(rm.LoadResources("LEVELS_SHARED")) << rm.GetErrorText();
    }
    ~ContentWorkers() override
    {
        app.mResourceManager->UnloadGroup("");
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }
};

TEST_F(ContentWorkers, TheStripsFitTheWorkersStates)
{
    EXPECT_EQ("", CheckWorkers());
    // About 32 x 40 cels: the happy strip gives the draw offset (-8, -20).
    Kit::Image* happy = LookupImage("IMG_SH_PERS_PORTER_HAPPY", true);
    // The division drops the remainder: a width of 32 gives -16 / 2 = -8, and 33 would pass as
    // well. A height of 40 gives -12 - 8 = -20.
    EXPECT_EQ(-8, (16 - happy->GetCelWidth()) / 2);
    EXPECT_EQ(-20, (16 - happy->GetCelHeight()) / 2 - 8);
}

// Each fault is named with its strip (the loaded strips changed in place).
TEST_F(ContentWorkers, TheCheckNamesTheFirstFault)
{
    const struct
    {
        const char* id;
        std::function<void(Kit::Image&)> spoil;
        const char* fault;
    } cases[] = {
        {"IMG_SH_PERS_PORTER_RUN", [](Kit::Image& i) { i.mNumRows = 4; },
         "IMG_SH_PERS_PORTER_RUN: 4 rows, not 8"},
        {"IMG_SH_PERS_PORTER_CHOP", [](Kit::Image& i) { i.mAnimInfo->mFrameDelay = 0; },
         "IMG_SH_PERS_PORTER_CHOP: a 0 in its animation record"},
        {"IMG_SH_PERS_WORKER_BUILD", [](Kit::Image& i) { i.mAnimInfo->mFramesPerSequence = 18; },
         "IMG_SH_PERS_WORKER_BUILD: 18 frames, its sound plays at frame 18"},
        {"IMG_SH_PERS_ON_BALLOON", [](Kit::Image& i) { i.mNumCols = 2; },
         "IMG_SH_PERS_ON_BALLOON: fewer than 3 cels"},
    };
    for (const auto& c : cases) {
        Kit::Image& image = *LookupImage(c.id, true);
        const int rows = image.mNumRows, cols = image.mNumCols;
        // Copied by value, because the spoiling writes through the pointer into the loaded record.
        const Kit::ImageAnimInfo anim = image.mAnimInfo ? *image.mAnimInfo : Kit::ImageAnimInfo();
        c.spoil(image);
        EXPECT_EQ(c.fault, CheckWorkers());
        // Without restoring, the next case would meet the earlier fault first, as the check stops
        // at the first bad strip in table order.
        image.mNumRows = rows;
        image.mNumCols = cols;
        if (image.mAnimInfo) *image.mAnimInfo = anim;
    }
    EXPECT_EQ("", CheckWorkers());
}

TEST_F(ContentWorkers, BothStringTablesNameTheRoadSections)
{
    for (const char* file : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"}) {
        // A new application for each file, so texts read from one table cannot stand in for those
        // absent from the other.
        Kit::AppBase app;
        app.mStringsFile = file;
        ASSERT_TRUE(app.LoadStringTable()) << file;
        for (const char* id : {"GAME_ROAD_EMPTY_SEGMENT", "GAME_ROAD_BLOCKED"})
            EXPECT_FALSE(app.GetString(id).empty()) << file << ": " << id;
    }
}

} // namespace
