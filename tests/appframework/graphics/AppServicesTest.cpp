// The application's services: mute counting and volumes, the shared-image table, image copies and
// the lookups by id.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/MusicInterface.h"

#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Records every volume the application hands to the music.
class RecordingMusic : public Kit::MusicInterface
{
public:
    // Kept in call order, with repeats, so a test can check when a volume was sent and not just
    // the last one.
    std::vector<double> volumes;
    void SetVolume(double volume) override { volumes.push_back(volume); }
};

class AppServices : public testing::Test
{
protected:
    Kit::AppBase app;
    RecordingMusic* music = new RecordingMusic();

    // Members are constructed before this body runs, so the recorder sees only the volumes sent
    // after the application object has been built.
    AppServices() { app.mMusicInterface = music; }
};

TEST_F(AppServices, AutomaticMutesCountApartFromTheUsersMute)
{
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = QUORVALE_BINARY_DIR "/services_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string root = tmpl;
    // Must come before SaveSettings, so that the settings are written to the scratch folder.
    SetAppDataFolder(root + "/");

    app.Mute(true);
    app.Mute(true);
    app.Unmute(false);
    EXPECT_TRUE(app.IsMuted());
    // Two automatic mutes raise both counts to 2. The user's unmute lowers only the total, leaving
    // 1 and 2, so the mute that remains is not the user's and "Muted" is saved as 0.
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_EQ(app.mAutomaticMuteCount, 2);
    app.SaveSettings();
    // Starts at a value that is neither 0 nor 1, so a read that stores nothing cannot pass for a
    // saved 0.
    int32_t muted = -1;
    EXPECT_TRUE(app.ConfigReadInt("Muted", muted));
    EXPECT_EQ(muted, 0);

    SetAppDataFolder("");
    plat::RemoveTree(root);
}

TEST_F(AppServices, MutingKeepsTheStoredVolumes)
{
    app.Mute(false);
    app.SetMusicVolume(0.5);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.5);
    app.Unmute(false);
    EXPECT_FALSE(app.IsMuted());
    // An unmute at 0 only sends the volumes again.
    app.Unmute(false);
    EXPECT_EQ(app.mMuteCount, 0);
    // One entry for each call: the mute sends 0, setting 0.5 while muted sends 0 again, the first
    // unmute sends the stored 0.5, and the unmute at count 0 repeats it.
    EXPECT_EQ(music->volumes, (std::vector<double>{0.0, 0.0, 0.5, 0.5}));
}

TEST_F(AppServices, SharedImageKeysIgnoreCase)
{
    bool created = false;
    Kit::ImageRef first = app.GetSharedImage("!blank", "", &created);
    EXPECT_TRUE(created);
    Kit::ImageRef second = app.GetSharedImage("!BLANK", "", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(first.GetRecord(), second.GetRecord());
    // Both references hold the same record, so it counts 2. The second argument is part of the key
    // as well, so "v" below gets a record of its own.
    EXPECT_EQ(first.GetRecord()->mRefCount.load(), 2);
    Kit::ImageRef other = app.GetSharedImage("!blank", "v", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.GetRecord(), first.GetRecord());
}

TEST_F(AppServices, ABangNameGivesAnEmptyImageWithoutTheDisk)
{
    // No such file anywhere: the name only keys the record.
    Kit::ImageRef ref = app.GetSharedImage("!nowhere/at/all.png", "", nullptr);
    Kit::MemoryImage* image = ref.GetSharedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 0);
    EXPECT_EQ(image->mHeight, 0);
    // A missing file gives a record without an image.
    EXPECT_EQ(app.GetSharedImage("nowhere/at/all.png", "", nullptr).GetImage(), nullptr);
}

TEST_F(AppServices, CleanUpDeletesOnlyImagesNobodyHolds)
{
    Kit::ImageRef kept = app.GetSharedImage("!kept", "", nullptr);
    // The returned reference is a temporary that dies at the end of this statement. That takes the
    // count to 0 and raises the clean-up request checked next.
    app.GetSharedImage("!dropped", "", nullptr);
    EXPECT_TRUE(app.mCleanUpSharedImages.load());
    const size_t images = app.mImageSet.size();
    app.CleanSharedImages();
    EXPECT_FALSE(app.mCleanUpSharedImages.load());
    EXPECT_EQ(app.mSharedImages.size(), 1u);
    EXPECT_EQ(app.mImageSet.size(), images - 1);
    EXPECT_NE(kept.GetSharedImage(), nullptr);
    // Without the request nothing is swept, even at count 0.
    kept.Release();
    // Giving up the last reference can raise the request again, so it is cleared by hand to leave
    // an unheld image with no request pending.
    app.mCleanUpSharedImages.store(false);
    app.CleanSharedImages();
    EXPECT_EQ(app.mSharedImages.size(), 1u);
}

TEST_F(AppServices, CopyImageTakesTheRectangleAndTheCelLayout)
{
    Kit::MemoryImage source(&app);
    source.CreateBlank(4, 2);
    uint32_t* bits = source.GetPixels();
    for (int i = 0; i < 8; ++i)
        bits[i] = 0xFF000000u | uint32_t(i * 0x102030);
    source.MarkPixelsChanged();
    source.mNumCols = 2;
    // The rectangle starts at column 1, row 1 and is two wide. With four pixels to a row these are
    // indexes 5 and 6. The caller owns the returned image, so the unique_ptr deletes it.
    std::unique_ptr<Kit::MemoryImage> copy(app.CopyImage(&source, Kit::Rect(1, 1, 2, 1)));
    ASSERT_EQ(copy->mWidth, 2);
    ASSERT_EQ(copy->mHeight, 1);
    // Drawn with normal blending over the blank copy: each channel becomes c * 255 >> 8.
    auto overBlank = [](uint32_t s) {
        // Red and blue are scaled in one product and green in another, so that no channel runs
        // into the next. Pixel 5 is FF50A0F0 and comes out as FF4F9FEF.
        const uint32_t rb = ((s & 0x00FF00FFu) * 255 >> 8) & 0x00FF00FFu;
        const uint32_t g = ((s & 0x0000FF00u) * 255 >> 8) & 0x0000FF00u;
        return 0xFF000000u | rb | g;
    };
    EXPECT_EQ(copy->GetPixels()[0], overBlank(bits[5]));
    EXPECT_EQ(copy->GetPixels()[1], overBlank(bits[6]));
    // The column count is taken from the source as it is, not worked out from the size of the
    // rectangle.
    EXPECT_EQ(copy->mNumCols, 2);
}

struct QuoteCase
{
    std::wstring stored, looked;
};

TEST_F(AppServices, LookupStringStripsOnePairOfQuotes)
{
    // A pair is removed only when the text both starts and ends with a quote, and only once, so
    // doubled quotes keep their inner pair. A lone quote comes back empty, while an opening quote
    // without its partner stays.
    const QuoteCase cases[] = {
        {L"\"quoted\"", L"quoted"}, {L"\"\"in\"\"", L"\"in\""}, {L"\"", L""},
        {L"\"open", L"\"open"},     {L"plain", L"plain"},       {L"", L""},
    };
    for (const QuoteCase& c : cases) {
        app.SetString("TEXT", c.stored);
        EXPECT_EQ(LookupString("TEXT"), c.looked);
    }
    EXPECT_EQ(LookupString("ABSENT"), L"");
}

TEST_F(AppServices, LookupsOfAbsentResources)
{
    // Must exist before the first lookup so that it catches the boxes. The lookups with false must
    // leave it empty: they return null or -1 and report nothing.
    apptest::BoxRecorder boxes;
    EXPECT_EQ(LookupImage("IMAGE_NONE", false), nullptr);
    EXPECT_EQ(LookupSound("SND_NONE", false), -1);
    EXPECT_TRUE(boxes.boxes.empty());
    // Caught by hand because EXPECT_THROW would not give access to the text of the exception.
    try {
        LookupImage("IMAGE_NONE");
        FAIL() << "no exception";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Image resource not found: IMAGE_NONE");
    }
    // Checked before the two lookups below, which fail as well and could add boxes of their own.
    // Each entry joins title and message with '|'.
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"FATAL ERROR|Image resource not found: IMAGE_NONE\n"});
    EXPECT_THROW(LookupFont("FONT_NONE"), Kit::ResourceManagerException);
    EXPECT_THROW(LookupSound("SND_NONE"), Kit::ResourceManagerException);
}

} // namespace
