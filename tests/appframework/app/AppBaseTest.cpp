// The application object's initial values and its string table.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/core/MemoryTracker.h"

#include "platform/sys/Files.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Checks the application object without starting it: its initial values, string table, properties
// files, mute count and the services it offers to images. The object enters itself in gApp when it
// is made and clears the pointer when it goes, so a test makes one and puts it in an inner scope
// where its end matters. Error boxes are caught by a BoxRecorder and compared as text. With the
// tracking allocation operators built in, a last test reads the memory tracker's report before,
// during and after the object's life.
TEST(AppBase, FrameworkDefaults)
{
    Kit::AppBase app;
    EXPECT_EQ(gApp, &app);
    EXPECT_EQ(app.mWidth, 640);
    EXPECT_EQ(app.mHeight, 480);
    EXPECT_EQ(app.mColourDepth, 16);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.85);
    EXPECT_EQ(app.mUpdateStep, 10);
    EXPECT_EQ(app.mRefreshRate, 100);
    EXPECT_EQ(app.mWindowAspect.numerator, 4);
    EXPECT_EQ(app.mWindowAspect.denominator, 3);
    EXPECT_DOUBLE_EQ(app.mTimeScale, 1.0);
    EXPECT_TRUE(app.mWindowedRequested);
    EXPECT_TRUE(app.mSingleInstance);
    EXPECT_TRUE(app.mWideEditChars);
    EXPECT_TRUE(app.mUpdatedSinceDraw);
    EXPECT_TRUE(app.mSoftVSyncWait);
    EXPECT_TRUE(app.mDisplayFitOption);
    EXPECT_TRUE(app.mAspectCorrectionOff);
    EXPECT_TRUE(app.mAspectStretch);
    EXPECT_EQ(app.mMinimum3DVideoMemory, 8);
    EXPECT_EQ(app.mRecommended3DVideoMemory, 32);
    EXPECT_EQ(app.mStoredWindowX, -1);
    EXPECT_EQ(app.mStoredWindowY, -1);
    EXPECT_EQ(app.mProductName, "Quorvale");
    EXPECT_EQ(app.mProfileFolderName, "Quorvale");
    EXPECT_EQ(app.mWindowTitle, L"Quorvale 1.0 beta");
    EXPECT_EQ(app.mStringsFile, "res\\xml\\string.xml");
    EXPECT_FALSE(app.mSmoothUpdates);
    EXPECT_FALSE(app.mKeepAspect);
    EXPECT_FALSE(app.mCustomCursors);
    // The two managers come with the object, while the display, the sound manager and the music
    // interface are still null. Code that can run before start-up has to allow for that.
    EXPECT_NE(app.mWidgetManager, nullptr);
    EXPECT_NE(app.mResourceManager, nullptr);
    EXPECT_EQ(app.mDisplay, nullptr);
    EXPECT_EQ(app.mSoundManager, nullptr);
    EXPECT_EQ(app.mMusicInterface, nullptr);
}

TEST(AppBase, GlobalPointerLivesWithTheObject)
{
    {
        Kit::AppBase app;
        EXPECT_EQ(gApp, &app);
    }
    // The destructor resets the pointer, so later code finds null and not a dead object.
    EXPECT_EQ(gApp, nullptr);
}

TEST(AppBase, SaturatingAddTable)
{
    Kit::AppBase app;
    // The index is the sum of two values from 0 to 255, and the entry is that sum held at 255: 100
    // + 200 = 300 gives 255. The largest sum is 510, so 512 entries cover each case without a
    // range check.
    for (int i = 0; i < 512; ++i)
        EXPECT_EQ(app.mSaturatingAddTable[i], i < 256 ? i : 255) << "entry " << i;
}

TEST(AppBase, BuiltInStrings)
{
    struct Case
    {
        const char* id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"DIALOG_BUTTON_OK", L"OK"},
        {"DIALOG_BUTTON_CANCEL", L"CANCEL"},
        {"UPDATE_CHECK_TITLE", L"Update Check"},
        {"UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ..."},
        {"UP_TO_DATE_TITLE", L"Up to Date"},
        {"UP_TO_DATE_BODY", L"There are no updates available for this product at this time."},
        {"NEW_VERSION_TITLE", L"New Version"},
        {"NEW_VERSION_BODY",
         L"There is an update available for this product.  Would you like to visit the web site to download it?"},
    };
    Kit::AppBase app;
    // The number is compared too, so a built-in string added without a row here fails the test.
    EXPECT_EQ(app.mStringProperties.size(), std::size(cases));
    for (const Case& c : cases)
        EXPECT_EQ(app.GetString(c.id), c.text) << c.id;
}

TEST(AppBase, GetStringWithAndWithoutDefault)
{
    Kit::AppBase app;
    // An unknown id is no error: it gives empty text, or the default if the caller passes one.
    EXPECT_EQ(app.GetString("NO_SUCH_ID"), L"");
    EXPECT_EQ(app.GetString("NO_SUCH_ID", L"fallback"), L"fallback");

    // Once defined, the stored text wins over the default, even when it is empty.
    app.SetString("EMPTY_ONE", L"");
    EXPECT_EQ(app.GetString("EMPTY_ONE", L"fallback"), L"");

    // Setting an existing id replaces its text.
    app.SetString("DIALOG_BUTTON_OK", L"Fine");
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", L"OK"), L"Fine");
}

TEST(AppBase, LookupStringDropsOnePairOfQuotes)
{
    Kit::AppBase app;
    app.SetString("QUOTED", L"\"\"two\"\"");
    app.SetString("OPEN", L"\"open");
    // LookupString takes no object and reads the table of the application that exists at the time,
    // so one has to be alive. It drops just the outer pair of quotes, and a lone opening quote
    // stays because it has no partner.
    EXPECT_EQ(LookupString("QUOTED"), L"\"two\"");
    EXPECT_EQ(LookupString("OPEN"), L"\"open");
    EXPECT_EQ(LookupString("MISSING"), L"");
}

TEST(AppBase, MissingRequiredPropertiesFileShowsTheErrorAndFails)
{
    // Made before the application and so destroyed after it, which keeps it in place for the
    // object's whole life.
    apptest::BoxRecorder boxes;
    Kit::AppBase app;
    // The second argument says whether the file is required. A missing optional file counts as
    // success and shows no box.
    EXPECT_TRUE(app.LoadPropertiesFile("no\\such\\file.xml", false));
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_FALSE(app.LoadPropertiesFile("no\\such\\file.xml", true));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // A recorded box is its title and its text joined by a bar.
    EXPECT_EQ(boxes.boxes[0], "FATAL ERROR|Unable to open properties file no\\such\\file.xml");
}

TEST(AppBase, PropertiesFilesFillTheTablesThroughThePakLayer)
{
    apptest::BoxRecorder boxes;
    Kit::AppBase app;
    // The process id keeps test processes running side by side out of each other's folder.
    const std::string folder = std::string(QUORVALE_BINARY_DIR) + "/props_" + std::to_string(::getpid());
    plat::CreateFolderTree(folder);
    const std::string good = folder + "/good.xml";
    // The file begins with a UTF-8 byte order mark, which the reader has to pass over before the
    // first tag.
    plat::WriteFileAtomic(good, "\xEF\xBB\xBF<Properties>\n"
                                "<String id=\"HELLO\">\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82</String>\n"
                                "<StringArray id=\"LIST\"><String>a</String><String>b</String></StringArray>\n"
                                "<StringArray id=\"LIST\"><String>c</String></StringArray>\n"
                                "<Boolean id=\"ON\">yes</Boolean><Integer id=\"N\">0x10</Integer>"
                                "<Double id=\"D\">-2.5</Double>\n</Properties>\n");
    ASSERT_TRUE(app.LoadPropertiesFile(good, true));
    EXPECT_EQ(app.GetString("HELLO"), L"\u041F\u0440\u0438\u0432\u0435\u0442");
    // LIST is defined twice. The first array stays; the second, with "c", is neither appended nor
    // put in its place.
    EXPECT_EQ(app.mStringArrayProperties["LIST"], (std::vector<std::string>{"a", "b"}));
    // In a properties file "yes" means true, unlike in "config.ini", where ConfigReadBool reads it
    // as false.
    EXPECT_TRUE(app.mBooleanProperties["ON"]);
    // The prefix 0x makes the number hexadecimal, so 0x10 is 16.
    EXPECT_EQ(app.mIntegerProperties["N"], 16);
    EXPECT_DOUBLE_EQ(app.mDoubleProperties["D"], -2.5);
    EXPECT_TRUE(boxes.boxes.empty());

    // A malformed file shows the reader's error after its name; what came before it stays.
    const std::string bad = folder + "/bad.xml";
    plat::WriteFileAtomic(bad, "<Properties>\n<String id=\"EARLY\">x</String>\n<Integer id=\"N\">ten</Integer>\n</Properties>\n");
    EXPECT_FALSE(app.LoadPropertiesFile(bad, true));
    EXPECT_EQ(app.GetString("EARLY"), L"x");
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"FATAL ERROR|" + bad + ": Invalid Integer Value: 'ten' on Line 3"});
    plat::RemoveTree(folder);
}

TEST(AppBase, VolumesFollowTheMuteCount)
{
    Kit::AppBase app;
    app.SetSfxVolume(0.5);
    app.Mute();
    EXPECT_TRUE(app.IsMuted());
    // Muting is a count kept beside the volume and does not change it, so the stored 0.5 is still
    // reported while muted.
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.5);
    app.Unmute();
    EXPECT_FALSE(app.IsMuted());
    app.Unmute(); // never below zero
    EXPECT_EQ(app.mMuteCount, 0);
}

} // namespace

#include "duzeze/appframework/graphics/MemoryImage.h"

namespace {

TEST(AppBase, ServesTheImagesMadeDuringItsLife)
{
    {
        Kit::AppBase app;
        EXPECT_EQ(Kit::GetAppServices(), &app);
        {
            // The image has a scope inside the application's, so it is destroyed while the set it
            // joined still exists.
            Kit::MemoryImage image;
            EXPECT_EQ(app.mImageSet.count(&image), 1u) << "a memory image joins the image set";
            // Entry 300 lies in the saturated half of the table, so this also shows that the
            // services give out a filled table.
            EXPECT_EQ(Kit::GetAppServices()->GetSaturatingAddTable()[300], 255);
        }
        EXPECT_TRUE(app.mImageSet.empty()) << "and leaves it when deleted";
    }
    EXPECT_EQ(gApp, nullptr);
    EXPECT_NE(Kit::GetAppServices(), nullptr) << "the standalone services take over again";
}

} // namespace

// Only builds with the tracking allocation operators record the blocks (not the sanitizer builds).
#if defined(QUORVALE_TRACKER_OPERATORS)
namespace {

// The tracker's report, read back.
std::string TrackerReport()
{
    FILE* out = std::tmpfile();
    GetMemoryTracker().WriteReport(out);
    // After writing, the stream stands at the end of the report, so its position is the length.
    // The same stream is then rewound and read.
    std::string text(size_t(std::ftell(out)), '\0');
    std::rewind(out);
    // Cut to the number of bytes really read, so that a short read leaves no zero bytes at the
    // end.
    text.resize(std::fread(text.data(), 1, text.size(), out));
    std::fclose(out);
    return text;
}

// Moves on by one character after a hit, so overlapping places count as well: "aa" is found twice
// in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(AppBase, FrameworkAllocationsAreRecordedUnderTheirSourceFile)
{
    ASSERT_TRUE(MemoryTrackerBuiltIn());
    // The application object's widget manager and resource manager come from AppBase.cpp, each
    // with its own line; they are released with the object.
    const size_t before = Count(TrackerReport(), "AppBase.cpp(");
    {
        Kit::AppBase app;
        const std::string report = TrackerReport();
        // Compared with the count taken before, not with a fixed 2, as other blocks from that
        // source file may be alive already.
        EXPECT_EQ(Count(report, "AppBase.cpp("), before + 2) << report.substr(0, 2000);
    }
    EXPECT_EQ(Count(TrackerReport(), "AppBase.cpp("), before) << "released with the application";
}

} // namespace
#endif
