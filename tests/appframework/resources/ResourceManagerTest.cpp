// The resource manifest (records, defaults, errors) and loading by group (images, alpha merges,
// lookups, unloading).
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include "platform/gdi/SystemFont.h"
#include "platform/win/MessageBox.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testfiles;
using Kit::ResourceManager;

// An application with a resource manager, in a scratch folder; message boxes are recorded.
class ResourceFixture : public testing::Test
{
protected:
    // Member order matters here. The manager reference `rm` binds to a member of `app`, so `app`
    // must be declared before it, and `folder` comes first so that the scratch files are there
    // before the application and go after it. The folder is named after the running test, which
    // keeps the files of different tests apart.
    ScratchFolder folder{testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::vector<std::string> boxes;
    Kit::AppBase app;
    ResourceManager& rm = *app.mResourceManager;

    ResourceFixture()
    {
        // The handler records the text alone and answers IDOK, so code that shows a box carries on
        // as if the user had dismissed it. It captures `this`, which ties it to the lifetime of
        // the fixture.
        plat::SetMessageBoxHandler([this](const std::string&, const std::string& text, unsigned) {
            boxes.push_back(text);
            return plat::IDOK;
        });
    }
    // A destructor's body runs before the members are destroyed, so the handler is gone while
    // `boxes` still exists. Left in place, it would write to a dead vector as soon as a later box
    // was shown.
    ~ResourceFixture() override { plat::SetMessageBoxHandler(nullptr); }

    // Writes a manifest whose groups are given as the body of the root element.
    std::string WriteManifest(const std::string& body, const std::string& root = "ResourceManifest")
    {
        // The name is fixed, so a second manifest written in the same test replaces the first.
        const std::string path = folder / "resources.xml";
        WriteFile(path, ToBytes("<?xml version=\"1.0\"?>\n<" + root + ">\n" + body + "</" + root + ">\n"));
        return path;
    }
    bool Parse(const std::string& body) { return rm.ParseManifestFile(WriteManifest(body)); }

    // A solid image of the colour, and an alpha image whose blue channel is the alpha.
    std::string Png(const std::string& name, int w, int h, uint32_t argb)
    {
        // Fills the whole picture with one colour and writes it over any file of that name; the
        // tests of decoding ahead use this to change a picture after it was read. The check is an
        // EXPECT because an ASSERT returns without a value, which a function returning a string
        // cannot do.
        ImageLib::Image image(w, h);
        for (uint32_t& p : image.mBits)
            p = argb;
        const std::string path = folder / name;
        EXPECT_TRUE(ImageLib::WritePNGImage(path, image));
        return path;
    }

    // Returns null for an id that was not registered, so a test can check for absence as well. The
    // cast has no run-time check and relies on the image map holding image records.
    ResourceManager::ImageRes* ImageRecord(const std::string& id)
    {
        auto it = rm.GetImageMap().find(id);
        return it == rm.GetImageMap().end() ? nullptr
                                            : static_cast<ResourceManager::ImageRes*>(it->second.get());
    }

    // Points the default path at the scratch folder, so tests name pictures by bare file name and
    // get ids such as IMAGE_A. The manager puts the slash between folder and name, as the expected
    // error texts show. Defaults outlast their group: tests with two groups put this in the first
    // one and the second still uses it.
    std::string Defaults() const
    {
        return "<SetDefaults path=\"" + folder.rel + "\" idprefix=\"IMAGE_\"/>\n";
    }
};

using Manifest = ResourceFixture;
using ResourceLoad = ResourceFixture;

// ----- the manifest -----

TEST_F(Manifest, DefaultsMakeIdsAndPaths)
{
    // The second SetDefaults ends both values in a backslash, which XML does not treat as an
    // escape; it is dropped from the path and from the prefix. The third gives an empty path and
    // no prefix: the path becomes "/", so "c" turns into "/c", while the prefix IMG_ stays in
    // force. Without an id the file name serves, less its last extension, so "a.b.png" becomes
    // IMG_a.b. The "!program" path gets no folder in front.
    ASSERT_TRUE(Parse("<Resources id=\"INIT\">\n"
                      "  <SetDefaults path=\"res/\" idprefix=\"IMAGE_\"/>\n"
                      "  <Image path=\"images/logo.png\"/>\n"
                      "  <Image path=\"images/bar.png\" id=\"BAR\"/>\n"
                      "  <SetDefaults path=\"res/images\\\" idprefix=\"IMG_\\\"/>\n"
                      "  <Image path=\"a.b.png\"/>\n"
                      "  <SetDefaults path=\"\"/>\n"
                      "  <Image path=\"c\"/>\n"
                      "  <Image path=\"!program\" id=\"PROG\"/>\n"
                      "</Resources>\n"));
    struct Case
    {
        std::string id, path;
    } cases[] = {{"IMAGE_logo", "res/images/logo.png"},
                 {"IMAGE_BAR", "res/images/bar.png"},
                 {"IMG_a.b", "res/images/a.b.png"},
                 {"IMG_c", "/c"},
                 {"IMG_PROG", "!program"}};
    for (const Case& c : cases) {
        ResourceManager::ImageRes* res = ImageRecord(c.id);
        // A fatal check, since the lines after it read through the pointer; the id is streamed to
        // tell which row of the table failed.
        ASSERT_NE(res, nullptr) << c.id;
        EXPECT_EQ(res->mPath, c.path) << c.id;
        EXPECT_EQ(res->mGroup, "INIT") << c.id;
    }
    EXPECT_TRUE(ImageRecord("IMG_PROG")->mProgramSupplied);
    EXPECT_FALSE(ImageRecord("IMG_c")->mProgramSupplied);
    // Every attribute is kept, known or not.
    EXPECT_EQ(ImageRecord("IMAGE_BAR")->mAttributes.at(L"id"), L"BAR");
}

TEST_F(Manifest, ErrorsCarryTheLineAndTheFile)
{
    const std::string path = WriteManifest("<Resources id=\"G\">\n"
                                           "  <Image path=\"a.png\" id=\"X\"/>\n"
                                           "  <Sound path=\"a\" id=\"X\"/>\n"
                                           "  <Image path=\"b.png\" id=\"X\"/>\n"
                                           "  <Image path=\"c.png\" id=\"Y\"/>\n"
                                           "</Resources>\n");
    EXPECT_FALSE(rm.ParseManifestFile(path));
    EXPECT_TRUE(rm.HadError());
    EXPECT_EQ(rm.GetErrorText(), "Resource already defined. on Line 6 in File '" + path + "'");
    // The sound of the same id was taken; the parse stopped before "Y".
    EXPECT_EQ(rm.GetSoundMap().count("X"), 1u);
    EXPECT_EQ(ImageRecord("Y"), nullptr);
    // A parse error is no message box.
    EXPECT_TRUE(boxes.empty());
}

struct ParseErrorCase
{
    const char* name;
    std::string body;
    std::string error; // without the line and file suffix
    int line;          // of the file: the body starts on line 3
};

// GoogleTest finds this function by argument lookup and prints the parameter with it. The cases
// below are given no name generator, so their test names are plain indexes and this text is what
// identifies a failed one.
void PrintTo(const ParseErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface. TestWithParam would bring in a second Test base and make the class
// ambiguous.
class ManifestErrors : public ResourceFixture, public testing::WithParamInterface<ParseErrorCase>
{
};

TEST_P(ManifestErrors, StopTheParseWithTheirText)
{
    const ParseErrorCase& c = GetParam();
    // The expected text needs the manifest's path, so the file is written here and handed to the
    // parser directly, where Parse would have hidden the path.
    const std::string path = WriteManifest(c.body);
    EXPECT_FALSE(rm.ParseManifestFile(path));
    EXPECT_EQ(rm.GetErrorText(), c.error + " on Line " + std::to_string(c.line) + " in File '" + path + "'");
}

INSTANTIATE_TEST_SUITE_P(
    Manifest, ManifestErrors,
    testing::Values(
        ParseErrorCase{"ChildInsideAnImage",
                       "<Resources id=\"G\">\n<Image path=\"a\"><Image path=\"b\"/></Image>\n</Resources>\n",
                       "Unexpected element found.", 4},
        ParseErrorCase{"TextInsideAnImage",
                       "<Resources id=\"G\">\n<Image path=\"a\">x</Image>\n</Resources>\n",
                       "Unexpected element found.", 4},
        ParseErrorCase{"NoPath", "<Resources id=\"G\">\n<Image id=\"a\"/>\n</Resources>\n",
                       "No path specified.", 4},
        ParseErrorCase{"EmptyPath", "<Resources id=\"G\">\n\n<Sound path=\"\"/>\n</Resources>\n",
                       "No path specified.", 5},
        ParseErrorCase{"NoGroupId", "<Resources>\n</Resources>\n", "No id specified.", 3},
        ParseErrorCase{"OtherSection", "<Images id=\"G\">\n</Images>\n", "Invalid Section 'Images'", 3},
        ParseErrorCase{"OtherElementInAGroup", "<Resources id=\"G\">\n<Music path=\"a\"/>\n</Resources>\n",
                       "Invalid Section 'Music'", 4},
        ParseErrorCase{"TextInAGroup", "<Resources id=\"G\">\nstray\n<Image path=\"a\"/></Resources>\n",
                       "Element Not Expected 'stray'", 5},
        ParseErrorCase{"BadAnimation",
                       "<Resources id=\"G\">\n<Image path=\"a\" anim=\"bounce\"/>\n</Resources>\n",
                       "Invalid animation type.", 4},
        ParseErrorCase{"SysFontWithoutSize",
                       "<Resources id=\"G\">\n<Font path=\"!sys:Arial\" size=\"0\"/>\n</Resources>\n",
                       "SysFont needs point size", 4}));

TEST_F(Manifest, MissingFileHasNoSuffix)
{
    // Nothing was opened, so there is no line to report: the text ends with the path itself and
    // lacks the "on Line" part that other parse errors carry.
    const std::string path = folder / "nowhere.xml";
    EXPECT_FALSE(rm.ParseManifestFile(path));
    EXPECT_EQ(rm.GetErrorText(), "Resource file not found: " + path);
}

TEST_F(Manifest, AnotherRootStillRegistersTheGroups)
{
    const std::string path =
        WriteManifest("<Resources id=\"G\">\n<Image path=\"a.png\" id=\"A\"/>\n</Resources>\n", "Manifest");
    EXPECT_FALSE(rm.ParseManifestFile(path));
    EXPECT_EQ(rm.GetErrorText(), "Expecting ResourceManifest tag on Line 2 in File '" + path + "'");
    EXPECT_NE(ImageRecord("A"), nullptr);
    EXPECT_EQ(rm.GetNumResources("G"), 1);
}

TEST_F(Manifest, AFileWithoutAStartTagFails)
{
    // The file is well formed as far as it goes, with a declaration and a comment but no element.
    // The parser must report failure and not take the end of the file for an empty manifest.
    const std::string path = folder / "empty.xml";
    WriteFile(path, ToBytes("<?xml version=\"1.0\"?>\n<!-- nothing -->\n"));
    EXPECT_FALSE(rm.ParseManifestFile(path));
    EXPECT_TRUE(rm.HadError());
}

TEST_F(Manifest, ImageOptions)
{
    // Options such as `pal` or `nobits` count by being present, so their values are empty here.
    // `pal` or `a4r4g4b4` switches off the 8-bit format that is otherwise the default, unless
    // `a8r8g8b8` is given as well.
    ASSERT_TRUE(Parse(
        "<Resources id=\"G\">\n"
        "<Image path=\"plain\"/>\n"
        "<Image path=\"pal\" pal=\"\"/>\n"
        "<Image path=\"pal8\" pal=\"\" a8r8g8b8=\"\"/>\n"
        "<Image path=\"four\" a4r4g4b4=\"\"/>\n"
        "<Image path=\"grid\" rows=\"0\" cols=\"-3\" mode=\"VER\" alphacolor=\"ff8000\" noalpha=\"\"/>\n"
        "<Image path=\"loop\" anim=\"Loop\" framedelay=\"40\" cols=\"4\" framemap=\"3,2, 1\"/>\n"
        "<Image path=\"still\" framedelay=\"40\"/>\n"
        "<Image path=\"drop\" nobits=\"\" nobits3d=\"\"/>\n"
        "<Image path=\"drop2d\" nobits2d=\"\"/>\n"
        "<Image path=\"drop3d\" nobits3d=\"\"/>\n"
        "</Resources>\n"));
    EXPECT_TRUE(ImageRecord("plain")->mA8R8G8B8);
    EXPECT_FALSE(ImageRecord("pal")->mA8R8G8B8);
    EXPECT_TRUE(ImageRecord("pal")->mPalettize);
    EXPECT_TRUE(ImageRecord("pal8")->mA8R8G8B8);
    EXPECT_FALSE(ImageRecord("four")->mA8R8G8B8);
    EXPECT_TRUE(ImageRecord("four")->mA4R4G4B4);

    ResourceManager::ImageRes* grid = ImageRecord("grid");
    // Row and column counts below 1 are raised to 1, here from 0 and -3, so a cel size can be
    // found by dividing by them.
    EXPECT_EQ(grid->mRows, 1);
    EXPECT_EQ(grid->mCols, 1);
    EXPECT_FALSE(grid->mRowMajor);
    // The colour is read as hexadecimal digits without a prefix; a record that names none gets
    // white, as "plain" shows below.
    EXPECT_EQ(grid->mAlphaColor, 0xFF8000u);
    EXPECT_TRUE(ImageRecord("plain")->mRowMajor);
    EXPECT_EQ(ImageRecord("plain")->mAlphaColor, 0xFFFFFFu);

    ResourceManager::ImageRes* loop = ImageRecord("loop");
    EXPECT_EQ(loop->mAnimInfo.mAnimType, Kit::AnimType_Loop);
    EXPECT_EQ(loop->mAnimInfo.mFrameDelay, 40);
    // The list is split at commas and the blank before the last number is skipped. The type name
    // is matched without regard to case: "Loop" here and "loop" in a later test give the same
    // type.
    EXPECT_EQ(loop->mAnimInfo.mFrameMap, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(ImageRecord("still")->mAnimInfo.mAnimType, Kit::AnimType_None);
    // A frame delay without an animation type is ignored. The value is compared with that of a
    // fresh ImageAnimInfo, so the check holds even if the default changes.
    EXPECT_EQ(ImageRecord("still")->mAnimInfo.mFrameDelay, Kit::ImageAnimInfo().mFrameDelay);

    // Software drawing: "nobits2d" drops pixels, "nobits3d" does not.
    EXPECT_TRUE(ImageRecord("drop")->mPurgeBits);
    EXPECT_TRUE(ImageRecord("drop2d")->mPurgeBits);
    EXPECT_FALSE(ImageRecord("drop3d")->mPurgeBits);
}

TEST_F(Manifest, SoundsAndFonts)
{
    // No defaults are set, so ids come from the file names alone: "snd/click" registers as "click"
    // and "fonts/big.txt" as "big".
    ASSERT_TRUE(
        Parse("<Resources id=\"G\">\n"
              "<Sound path=\"snd/click\" volume=\"0.5\" pan=\"-20\"/>\n"
              "<Sound path=\"snd/plain\" volume=\"loud\"/>\n"
              "<Font path=\"!sys:Sans Serif\" id=\"SYS\" size=\"12\" bold=\"\" shadow=\"\" tags=\"a, b\"/>\n"
              "<Font path=\"fonts/big.txt\" image=\"fonts/big.png\"/>\n"
              "</Resources>\n"));
    auto* click = static_cast<ResourceManager::SoundRes*>(rm.GetSoundMap().at("click").get());
    EXPECT_DOUBLE_EQ(click->mVolume, 0.5);
    EXPECT_EQ(click->mPanning, -20);
    // A record that has been parsed but not loaded holds sound id -1, the same value a lookup
    // gives for a sound it cannot supply.
    EXPECT_EQ(click->mSoundId.load(), -1);
    // The volume "loud" is no number. The parse still succeeds and the record holds -1.0, which
    // lies below any real volume.
    EXPECT_DOUBLE_EQ(static_cast<ResourceManager::SoundRes*>(rm.GetSoundMap().at("plain").get())->mVolume,
                     -1.0);

    auto* sys = static_cast<ResourceManager::FontRes*>(rm.GetFontMap().at("SYS").get());
    EXPECT_TRUE(sys->mSysFont);
    // The "!sys:" marker is taken off the path and leaves the name of the face, blank included;
    // the flag checked above remembers which kind of font it was.
    EXPECT_EQ(sys->mPath, "Sans Serif");
    EXPECT_EQ(sys->mSize, 12);
    EXPECT_TRUE(sys->mBold);
    EXPECT_TRUE(sys->mShadow);
    EXPECT_FALSE(sys->mItalic);
    EXPECT_EQ(sys->mTags, "a, b");
    auto* big = static_cast<ResourceManager::FontRes*>(rm.GetFontMap().at("big").get());
    EXPECT_FALSE(big->mSysFont);
    EXPECT_EQ(big->mImagePath, "fonts/big.png");
}

TEST_F(Manifest, ProgramRecordsAreNeverLoadedNorCounted)
{
    // Only the picture for A exists on disk. P and S are marked as supplied by the program, so the
    // group loads without looking for files for them, and their lookups give an empty image and
    // -1.
    Png("a.png", 2, 2, 0xFF102030);
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n" + Defaults() +
                      "<Image path=\"a.png\" id=\"A\"/>\n"
                      "<Image path=\"!program\" id=\"P\"/>\n"
                      "<Sound path=\"!program\" id=\"S\"/>\n"
                      "</Resources>\n"));
    EXPECT_EQ(rm.GetNumResources("G"), 1);
    // An empty group name stands for all groups, and that count takes in the program's records
    // too: A, P and S make 3, while the count for the group itself is 1.
    EXPECT_EQ(rm.GetNumResources(""), 3);
    EXPECT_TRUE(rm.LoadResources("G"));
    EXPECT_NE(rm.GetImage("IMAGE_A").GetSharedImage(), nullptr);
    EXPECT_EQ(rm.GetImage("IMAGE_P").GetImage(), nullptr);
    EXPECT_EQ(rm.GetSound("IMAGE_S"), -1);
}

// ----- loading -----

TEST_F(ResourceLoad, AGroupStopsAtItsFirstFailure)
{
    // "b.png" is deliberately not written. The records load in manifest order, so A is loaded
    // before the failure and stays loaded, and C is left alone although its file exists.
    Png("a.png", 2, 2, 0xFF000000);
    Png("c.png", 2, 2, 0xFF000000);
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n" + Defaults() +
                      "<Image path=\"a.png\" id=\"A\"/>\n"
                      "<Image path=\"b.png\" id=\"B\"/>\n"
                      "<Image path=\"c.png\" id=\"C\"/>\n"
                      "</Resources>\n"));
    EXPECT_FALSE(rm.LoadResources("G"));
    EXPECT_TRUE(rm.HadError());
    const std::string expected = "Failed to load image: " + folder.rel + "/b.png";
    EXPECT_EQ(rm.GetErrorText(), expected);
    EXPECT_NE(rm.GetImage("IMAGE_A").GetSharedImage(), nullptr);
    EXPECT_EQ(rm.GetImage("IMAGE_C").GetSharedImage(), nullptr);
    // Shown once, on this (the main) thread.
    EXPECT_EQ(boxes, std::vector<std::string>{expected + "\n"});
}

TEST_F(ResourceLoad, AFailedLookupStopsAGroupLoadInProgress)
{
    Png("a.png", 2, 2, 0xFF000000);
    Png("b.png", 2, 2, 0xFF000000);
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n" + Defaults() +
                      "<Image path=\"a.png\" id=\"A\"/>\n"
                      "<Image path=\"b.png\" id=\"B\"/>\n"
                      "</Resources>\n"));
    // The failed lookup between the two steps sets the manager's error, and the next step gives up
    // on finding it set. That is why B stays unloaded although its picture is there and nothing in
    // the group itself went wrong.
    rm.StartLoadResources("G");
    EXPECT_TRUE(rm.LoadNextResource());
    EXPECT_THROW(rm.GetImageThrow("IMAGE_NOPE"), Kit::ResourceManagerException);
    EXPECT_FALSE(rm.LoadNextResource());
    EXPECT_EQ(rm.GetImage("IMAGE_B").GetSharedImage(), nullptr);
    EXPECT_EQ(rm.GetErrorText(), "Image resource not found: IMAGE_NOPE");
}

TEST_F(ResourceLoad, HadErrorTellsOfTheLastGroupStarted)
{
    Png("a.png", 2, 2, 0xFF000000);
    // GOOD has no SetDefaults of its own; its picture is found in the scratch folder because the
    // defaults of BAD still apply.
    ASSERT_TRUE(Parse("<Resources id=\"BAD\">\n" + Defaults() +
                      "<Image path=\"missing.png\"/>\n</Resources>\n" +
                      "<Resources id=\"GOOD\">\n<Image path=\"a.png\"/>\n</Resources>\n"));
    EXPECT_FALSE(rm.LoadResources("BAD"));
    EXPECT_TRUE(rm.HadError());
    // Starting a group clears the error of the one before it. Without that, the first step would
    // stop at the old failure, and HadError would go on reporting BAD.
    rm.StartLoadResources("GOOD");
    while (rm.LoadNextResource()) {
    }
    EXPECT_FALSE(rm.HadError());
    EXPECT_EQ(rm.GetErrorText(), "");
    // A group nobody declared loads nothing and fails nothing.
    rm.StartLoadResources("NONE");
    EXPECT_FALSE(rm.LoadNextResource());
    EXPECT_FALSE(rm.HadError());
}

TEST_F(ResourceLoad, LookupsOfRegisteredButUnloadedResources)
{
    // Both records are registered but no group is loaded, so the throwing lookups fail even for
    // ids the manager knows. The files are not needed, as nothing tries to read them.
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n" + Defaults() +
                      "<Image path=\"a.png\" id=\"A\"/>\n<Sound path=\"s\" id=\"S\"/>\n</Resources>\n"));
    try {
        rm.GetImageThrow("IMAGE_A");
        FAIL() << "no exception";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Image resource not found: IMAGE_A");
    }
    // The first error stays: a later lookup's exception carries it.
    try {
        rm.GetSoundThrow("IMAGE_S");
        FAIL() << "no exception";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Image resource not found: IMAGE_A");
    }
}

TEST_F(ResourceLoad, PlainLookupsOfUnknownIdsRecordNothing)
{
    // The plain lookups come first on purpose. Since they record no error, the exception thrown
    // afterwards carries its own text; after a recorded error it would have carried the earlier
    // one.
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n<Sound path=\"s\" id=\"S\"/>\n</Resources>\n"));
    EXPECT_EQ(rm.GetSound("NOPE"), -1);
    EXPECT_EQ(rm.GetImage("NOPE").GetImage(), nullptr);
    EXPECT_EQ(rm.GetFont("NOPE"), nullptr);
    EXPECT_FALSE(rm.HadError());
    EXPECT_TRUE(boxes.empty());
    try {
        rm.GetSoundThrow("NOPE");
        FAIL() << "no exception";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Sound resource not found: NOPE");
    }
    EXPECT_THROW(rm.GetFontThrow("F"), Kit::ResourceManagerException);
}

TEST_F(ResourceLoad, RecordsOfOneFileShareOneImageAndMergeItsAlphaOnce)
{
    // The pixel 0xFF336699 takes its alpha from the low byte of 0xFF808080 and becomes 0x80336699.
    // The second record's alpha picture is 2 x 2 against 4 x 2, so merging it would stop the load
    // with a size mismatch; that the group loads shows that the merge is skipped for an image
    // already prepared.
    Png("pic.png", 4, 2, 0xFF336699);
    Png("alpha.png", 4, 2, 0xFF808080); // low byte 0x80 becomes the alpha
    Png("small.png", 2, 2, 0xFFFFFFFF); // would not match, were it merged
    ASSERT_TRUE(
        Parse("<Resources id=\"G\">\n" + Defaults() +
              "<Image path=\"pic.png\" id=\"ONE\" alphaimage=\"alpha.png\"/>\n"
              "<Image path=\"pic.png\" id=\"TWO\" alphaimage=\"small.png\" cols=\"2\" anim=\"loop\"/>\n"
              "</Resources>\n"));
    ASSERT_TRUE(rm.LoadResources("G")) << rm.GetErrorText();
    Kit::MemoryImage* one = rm.GetImage("IMAGE_ONE").GetSharedImage();
    Kit::MemoryImage* two = rm.GetImage("IMAGE_TWO").GetSharedImage();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one, two);
    EXPECT_EQ(one->GetPixels()[0], 0x80336699u);
    EXPECT_TRUE(one->mHasAlpha);
    // The last record's options win.
    EXPECT_EQ(one->mNumCols, 2);
    ASSERT_NE(one->mAnimInfo, nullptr);
    EXPECT_EQ(one->mAnimInfo->mAnimType, Kit::AnimType_Loop);
}

TEST_F(ResourceLoad, AlphaImagesMustMatchTheImage)
{
    // G fails because a 2 x 2 alpha picture cannot cover a 4 x 2 image. H uses a second file so
    // that it starts from a picture no record has loaded, and its error must name the absent alpha
    // file, not the picture it belongs to.
    Png("pic.png", 4, 2, 0xFF336699);
    Png("pic2.png", 4, 2, 0xFF336699);
    Png("small.png", 2, 2, 0xFFFFFFFF);
    ASSERT_TRUE(
        Parse("<Resources id=\"G\">\n" + Defaults() +
              "<Image path=\"pic.png\" alphaimage=\"small.png\"/>\n</Resources>\n"
              "<Resources id=\"H\">\n<Image path=\"pic2.png\" alphaimage=\"none.png\"/>\n</Resources>\n"));
    EXPECT_FALSE(rm.LoadResources("G"));
    EXPECT_EQ(rm.GetErrorText(),
              "AlphaImage size mismatch between " + folder.rel + "/pic.png and " + folder.rel + "/small.png");
    EXPECT_FALSE(rm.LoadResources("H"));
    EXPECT_EQ(rm.GetErrorText(), "Failed to load image: " + folder.rel + "/none.png");
}

TEST_F(ResourceLoad, AlphaGridGivesEveryCelItsAlpha)
{
    // Two cels of 2 x 1; the grid holds alphas 0x10 and 0x20 for the two columns of a cel.
    ImageLib::Image grid(2, 1);
    // Each grid pixel's low byte is an alpha. The strip is 4 pixels wide in 2 columns, so a cel is
    // 2 wide and pixel x takes grid column x % 2, giving 0x10, 0x20, 0x10, 0x20 along the row.
    grid.mBits = {0xFF000010, 0xFF000020};
    ASSERT_TRUE(ImageLib::WritePNGImage(folder / "grid.png", grid));
    Png("strip.png", 4, 1, 0xFF123456);
    Png("odd.png", 3, 1, 0xFF000000);
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n" + Defaults() +
                      "<Image path=\"strip.png\" alphagrid=\"grid.png\" cols=\"2\"/>\n</Resources>\n"
                      "<Resources id=\"H\">\n<Image path=\"odd.png\" alphagrid=\"grid.png\" cols=\"2\"/>\n"
                      "</Resources>\n"));
    ASSERT_TRUE(rm.LoadResources("G")) << rm.GetErrorText();
    const uint32_t* bits = rm.GetImage("IMAGE_strip").GetSharedImage()->GetPixels();
    EXPECT_EQ(bits[0], 0x10123456u);
    EXPECT_EQ(bits[1], 0x20123456u);
    EXPECT_EQ(bits[2], 0x10123456u);
    EXPECT_EQ(bits[3], 0x20123456u);
    // 3 pixels in 2 columns: cels of 1 pixel, which the 2-pixel grid does not match.
    EXPECT_FALSE(rm.LoadResources("H"));
    EXPECT_EQ(rm.GetErrorText(), "GridAlphaImage size mismatch between " + folder.rel + "/odd.png and " +
                                     folder.rel + "/grid.png");
}

TEST_F(ResourceLoad, AlphaGridOfSeveralRowsReachesEveryRowOfEveryCel)
{
    // Four cels of 2 x 2 in two rows and two columns; each pixel of the grid has its own alpha.
    ImageLib::Image grid(2, 2);
    // The four alphas differ, so a mix-up of rows and columns, or a cel that was skipped, shows up
    // as a wrong pixel.
    grid.mBits = {0xFF000011, 0xFF000022, 0xFF000033, 0xFF000044};
    ASSERT_TRUE(ImageLib::WritePNGImage(folder / "grid4.png", grid));
    Png("sheet.png", 4, 4, 0xFF123456);
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n" + Defaults() +
                      "<Image path=\"sheet.png\" alphagrid=\"grid4.png\" cols=\"2\" rows=\"2\"/>\n"
                      "</Resources>\n"));
    ASSERT_TRUE(rm.LoadResources("G")) << rm.GetErrorText();
    const uint32_t* bits = rm.GetImage("IMAGE_sheet").GetSharedImage()->GetPixels();
    const uint32_t alphas[4] = {0x11, 0x22, 0x33, 0x44};
    // The position inside a cel is the remainder by the cel size, 2 both ways. At x = 3, y = 1 the
    // index is 1 * 2 + 1 = 3, so the pixel must be 0x44123456.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bits[y * 4 + x], (alphas[(y % 2) * 2 + x % 2] << 24) | 0x123456u) << x << ", " << y;
}

TEST_F(ResourceLoad, AnAlphaFileAloneTakesTheComposeColour)
{
    // Only "_glow.png" exists: the image is built in the record's colour with the file's blue as alpha.
    Png("_glow.png", 2, 2, 0xFF404040);
    // The low byte 0x40 of the file becomes the alpha, and the colour comes from the record, so
    // FF0000 gives 0x40FF0000. The second record needs its variant: without one it would share the
    // first record's image and its red.
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n" + Defaults() +
                      "<Image path=\"glow\" alphacolor=\"FF0000\"/>\n"
                      "<Image path=\"glow\" id=\"WHITE\" variant=\"w\"/>\n</Resources>\n"));
    ASSERT_TRUE(rm.LoadResources("G")) << rm.GetErrorText();
    EXPECT_EQ(rm.GetImage("IMAGE_glow").GetSharedImage()->GetPixels()[0], 0x40FF0000u);
    // Another variant is another image, made in the default white.
    EXPECT_EQ(rm.GetImage("IMAGE_WHITE").GetSharedImage()->GetPixels()[0], 0x40FFFFFFu);
}

TEST_F(ResourceLoad, UnloadingEverythingAndLoadingAgain)
{
    // Both records name one file, but the variant on B gives it a separate image, so each image
    // has one holder. The reference count checked below therefore belongs to the manager's record
    // for IMAGE_a alone.
    Png("a.png", 2, 2, 0xFF000000);
    ASSERT_TRUE(
        Parse("<Resources id=\"G\">\n" + Defaults() +
              "<Image path=\"a.png\"/>\n</Resources>\n"
              "<Resources id=\"H\">\n<Image path=\"a.png\" id=\"B\" variant=\"v\"/>\n</Resources>\n"));
    ASSERT_TRUE(rm.LoadResources("G"));
    ASSERT_TRUE(rm.LoadResources("H"));
    Kit::SharedImageRecord* record = rm.GetImage("IMAGE_a").GetRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mRefCount.load(), 1);

    // Loading again loads nothing.
    EXPECT_TRUE(rm.LoadResources("G"));
    EXPECT_EQ(record->mRefCount.load(), 1);

    // The empty name unloads all groups. Dropping the last reference does not remove an image from
    // the application's table; it raises a flag, and CleanSharedImages does the removal. `record`
    // must not be read after that.
    rm.UnloadGroup("");
    EXPECT_EQ(rm.GetImage("IMAGE_a").GetImage(), nullptr);
    EXPECT_EQ(rm.GetImage("IMAGE_B").GetImage(), nullptr);
    EXPECT_TRUE(app.mCleanUpSharedImages.load());
    app.CleanSharedImages();
    EXPECT_TRUE(app.mSharedImages.empty());

    // The records outlive unloading, so the group can be loaded again without parsing. B stays
    // empty because its group H is not asked for.
    EXPECT_TRUE(rm.LoadResources("G"));
    EXPECT_NE(rm.GetImage("IMAGE_a").GetSharedImage(), nullptr);
    EXPECT_EQ(rm.GetImage("IMAGE_B").GetImage(), nullptr);
}

TEST_F(ResourceLoad, AReferenceToALaterFontFails)
{
    // Fonts load in manifest order, so FONT_B is registered but not yet loaded when FONT_A refers
    // to it. The group stops there, before the file of FONT_B is looked for, which is why that
    // file need not exist.
    ASSERT_TRUE(Parse("<Resources id=\"G\">\n"
                      "<Font path=\"!ref:FONT_B\" id=\"FONT_A\"/>\n"
                      "<Font path=\"fonts/b.txt\" id=\"FONT_B\"/>\n</Resources>\n"));
    EXPECT_FALSE(rm.LoadResources("G"));
    EXPECT_EQ(rm.GetErrorText(), "Ref font not found: FONT_B");
}

// Fonts of every kind: a descriptor, a strip image with its description, a copy by reference with
// tags of its own, and a system font.
class FontLoad : public ResourceFixture
{
protected:
    FontLoad()
    {
        // The glyph picture is 8 x 4: 'a' takes the 3 columns from 0 and 'b' the 5 from 3, so "ab"
        // measures 8. The strip is 11 wide, the sum of the widths 5 for 'A' and 6 for 'b' in its
        // description.
        Png("glyphs.png", 8, 4, 0xFFFFFFFF);
        WriteFile(folder / "font.txt", ToBytes("SetDefaultPointSize 10;\nCreateLayer Main;\n"
                                               "LayerSetImage Main 'glyphs.png';\n"
                                               "LayerSetImageMap Main ('a' 'b') ((0 0 3 4) (3 0 5 4));\n"
                                               "LayerSetCharWidths Main ('a' 'b') (3 5);\n"
                                               "LayerSetAscent Main 4;\n"));
        WriteFile(folder / "strip.txt", ToBytes("4 12\nA 5\nb 6\n"));
        Png("strip.png", 11, 16, 0xFFFFFFFF);
    }
    // Wraps the Font elements in group G with the prefix FONT_. The default folder applies to the
    // `path` of a font but not to its `image`, so tests that use a strip picture write out its
    // folder.
    std::string Fonts(const std::string& body)
    {
        return "<Resources id=\"G\">\n<SetDefaults path=\"" + folder.rel + "\" idprefix=\"FONT_\"/>\n" + body +
               "</Resources>\n";
    }
    ResourceManager::FontRes* FontRecord(const std::string& id)
    {
        // Gives null for an unknown id. Tests need the record itself to see `mImage`, the strip
        // picture it owns, which the font lookups do not show.
        auto it = rm.GetFontMap().find(id);
        return it == rm.GetFontMap().end() ? nullptr : static_cast<ResourceManager::FontRes*>(it->second.get());
    }
};

// The picture a descriptor gives a layer is decoded ahead with the group's images, its name as
// written: the file rewritten once the workers settled is loaded as it was decoded.
TEST_F(FontLoad, TheLayerPictureOfADescriptorIsDecodedAhead)
{
    // The command is in lower case, with extra blanks, a tab and double quotes, so the search for
    // pictures to decode ahead has to accept the same spellings as the descriptor's own reader.
    // The picture's name keeps its capital letter, which matters where file names are
    // case-sensitive.
    WriteFile(folder / "font.txt", ToBytes("SetDefaultPointSize 10;\nCreateLayer Main;\n"
                                           "layersetimage  Main\t\"Glyphs.png\";\n"
                                           "LayerSetImageMap Main ('a' 'b') ((0 0 3 4) (3 0 5 4));\n"));
    std::filesystem::rename(folder / "glyphs.png", folder / "Glyphs.png");
    ASSERT_TRUE(Parse(Fonts("<Font id=\"MAIN\" path=\"font.txt\"/>\n")));
    rm.SetDecodeAheadWorkers(1);
    rm.DecodeAheadOfGroups({"G"});
    ImageLib::DecodeAhead* ahead = ImageLib::DecodeAhead::OfThisThread();
    ASSERT_NE(ahead, nullptr);
    // The wait must come before the picture is rewritten. Otherwise a worker might read the new
    // file, or half of it, and the result would depend on timing.
    ahead->WaitUntilSettled();
    Png("Glyphs.png", 8, 4, 0xFF102030);
    ASSERT_TRUE(rm.LoadResources("G")) << rm.GetErrorText();
    auto* font = dynamic_cast<Kit::ImageFont*>(rm.GetFontThrow("FONT_MAIN"));
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->mFontData->mFontLayerList.size(), 1u);
    Kit::MemoryImage* picture = font->mFontData->mFontLayerList.front().mImage.GetSharedImage();
    ASSERT_TRUE(picture && picture->GetPixels());
    // White is the colour from before the rewrite. 0xFF102030 here would mean that the file was
    // read again at load time.
    EXPECT_EQ(picture->GetPixels()[0], 0xFFFFFFFFu);
}

TEST_F(FontLoad, EveryKindOfFontLoads)
{
    // MAIN must stand before COPY, because a reference is resolved against fonts already loaded.
    // The tag list mixes commas, blanks and line breaks and ends in empty pieces, which must not
    // become tags.
    ASSERT_TRUE(Parse(Fonts("<Font id=\"MAIN\" path=\"font.txt\"/>\n"
                            "<Font id=\"STRIP\" path=\"strip.txt\" image=\"" + (folder / "strip.png") + "\"/>\n"
                            "<Font id=\"COPY\" path=\"!ref:FONT_MAIN\" tags=\"bold, Outline\r\n\tx,,\"/>\n"
                            "<Font id=\"SYS\" path=\"!sys:Arial\" size=\"12\" bold=\"1\" shadow=\"1\"/>\n")));
    ASSERT_TRUE(rm.LoadResources("G")) << rm.GetErrorText();
    EXPECT_TRUE(boxes.empty());

    auto* main = dynamic_cast<Kit::ImageFont*>(rm.GetFontThrow("FONT_MAIN"));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->MeasureString(L"ab"), 8);
    // A descriptor's pictures belong to its layers, so the record's own image pointer stays null;
    // the strip form below is the one that fills it.
    EXPECT_EQ(FontRecord("FONT_MAIN")->mImage, nullptr);

    // The strip form: the record owns the image, and a lower-case letter without a width draws as
    // its upper-case one.
    auto* strip = dynamic_cast<Kit::ImageFont*>(rm.GetFontThrow("FONT_STRIP"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(FontRecord("FONT_STRIP")->mImage, nullptr);
    EXPECT_EQ(FontRecord("FONT_STRIP")->mImage->GetWidth(), 11);
    // There is no width for 'a', so the 5 of 'A' is used, and 'b' has its own 6: together 11.
    EXPECT_EQ(strip->MeasureString(L"ab"), 11);
    EXPECT_EQ(strip->GetAscent(), 12);

    // The copy shares the descriptor's data and has its own tags, split at commas and blanks.
    auto* copy = dynamic_cast<Kit::ImageFont*>(rm.GetFontThrow("FONT_COPY"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, main);
    // Sharing the data saves a second reading of the descriptor, while the font objects differ, so
    // tags added to the copy do not appear on the original.
    EXPECT_EQ(copy->GetFontData(), main->GetFontData());
    EXPECT_EQ(copy->mTagVector.size(), 3u);
    EXPECT_TRUE(copy->HasTag("BOLD"));
    EXPECT_TRUE(copy->HasTag("outline"));
    EXPECT_TRUE(copy->HasTag("X"));
    EXPECT_TRUE(main->mTagVector.empty());

    auto* sys = dynamic_cast<Kit::SysFont*>(rm.GetFontThrow("FONT_SYS"));
    ASSERT_NE(sys, nullptr);
    // 12 points come out as 16 pixels, the ratio of 96 pixels to an inch of 72 points: 12 * 96 /
    // 72 = 16.
    EXPECT_EQ(sys->GetPixelHeight(), 16);
    EXPECT_TRUE(sys->GetSystemFont().GetRequest().bold);
    EXPECT_TRUE(sys->mDrawShadow);
    // Bold is asked of the system font itself, as the request above shows, so it must not be
    // simulated on top, which would thicken the glyphs twice.
    EXPECT_FALSE(sys->mSimulateBold);
}

TEST_F(FontLoad, LayerImagesAreTheApplicationsSharedImages)
{
    ASSERT_TRUE(Parse(Fonts("<Font id=\"A\" path=\"font.txt\"/>\n<Font id=\"B\" path=\"font.txt\" tags=\"t\"/>\n")));
    ASSERT_TRUE(rm.LoadResources("G"));
    // Two fonts read from one descriptor hold one image of the application's table.
    Kit::ImageRef ref = app.GetSharedImage(folder / "glyphs.png", "", nullptr);
    ASSERT_NE(ref.GetSharedImage(), nullptr);
    // The three holders are the layer of FONT_A, the layer of FONT_B and `ref` in this test. Both
    // descriptors name the same file with no variant, so they meet in one entry of the table.
    EXPECT_EQ(ref.GetRecord()->mRefCount.load(), 3);
    auto* a = dynamic_cast<Kit::ImageFont*>(rm.GetFont("FONT_A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetFontData()->mFontLayerList.front().mImage.GetSharedImage(), ref.GetSharedImage());
    // The glyph image was palettised when it was loaded (all white: one colour).
    EXPECT_NE(ref.GetSharedImage()->mColorTable, nullptr);

    rm.UnloadGroup("G");
    EXPECT_EQ(rm.GetFont("FONT_A"), nullptr);
    // `ref` alone keeps the image alive across the unload, so the reload finds the same record and
    // its count returns to 3.
    EXPECT_EQ(ref.GetRecord()->mRefCount.load(), 1);
    EXPECT_TRUE(rm.LoadResources("G"));
    EXPECT_EQ(ref.GetRecord()->mRefCount.load(), 3);
}

// The cases are built before any fixture exists, when the scratch folder is not yet known. Their
// texts therefore hold @ where the folder belongs, and Expand fills it in once the test runs.
struct FontFailure
{
    const char* name;
    std::string font;     // the Font element's attributes, folder names with @
    std::string expected; // the error text, folder names with @
    size_t descriptorBoxes; // boxes the descriptor shows before the manager's
};

void PrintTo(const FontFailure& c, std::ostream* os) { *os << c.name; }

class FontFailures : public FontLoad, public testing::WithParamInterface<FontFailure>
{
protected:
    std::string Expand(std::string text)
    {
        // The search resumes after the inserted folder name, not at its start, so an @ within that
        // name would not be replaced again and the loop comes to an end.
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.rel.size()))
            text.replace(at, 1, folder.rel);
        return text;
    }
};

TEST_P(FontFailures, StopTheGroupWithTheirText)
{
    WriteFile(folder / "bad.txt", ToBytes("CreateLayer Main;\nLayerSetAscent Other 3;\n"));
    // NEXT would load without trouble, since the fixture wrote its descriptor. Placed after F, it
    // shows that the group stops at the failure and does not go on to the next record.
    ASSERT_TRUE(Parse(Fonts("<Font id=\"F\" " + Expand(GetParam().font) + "/>\n<Font id=\"NEXT\" path=\"font.txt\"/>\n")));
    EXPECT_FALSE(rm.LoadResources("G"));
    EXPECT_EQ(rm.GetErrorText(), Expand(GetParam().expected));
    EXPECT_EQ(rm.GetFont("FONT_F"), nullptr);
    // This matters when the strip picture loads but its description is absent: the record must not
    // keep an image for a font that was not made.
    EXPECT_EQ(FontRecord("FONT_F")->mImage, nullptr);
    EXPECT_EQ(rm.GetFont("FONT_NEXT"), nullptr);
    // The descriptor's own error boxes ("Undefined Layer", then the type error of the command that
    // met it) come before the manager's.
    ASSERT_EQ(boxes.size(), GetParam().descriptorBoxes + 1);
    if (GetParam().descriptorBoxes > 0) {
        EXPECT_NE(boxes[0].find("Undefined Layer"), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[1].find("Invalid Paramater Type"), std::string::npos) << boxes[1];
    }
    EXPECT_NE(boxes.back().find(Expand(GetParam().expected)), std::string::npos) << boxes.back();
}

// The generator turns each case's name into part of the test's name. GoogleTest requires these to
// be unique and made of letters and digits, so a new case must be named accordingly.
INSTANTIATE_TEST_SUITE_P(
    ResourceLoad, FontFailures,
    testing::Values(
        FontFailure{"MissingDescriptor", "path=\"none.txt\"", "Failed to load font: @/none.txt", 0},
        FontFailure{"DescriptorError", "path=\"bad.txt\"", "Failed to load font: @/bad.txt", 2},
        FontFailure{"MissingStripImage", "path=\"strip.txt\" image=\"@/none.png\"",
                    "Failed to load image: @/none.png", 0},
        FontFailure{"MissingStripFile", "path=\"none.txt\" image=\"@/strip.png\"",
                    "Failed to load font: @/none.txt", 0},
        FontFailure{"MissingReference", "path=\"!ref:FONT_NONE\"", "Ref font not found: FONT_NONE", 0}),
    [](const testing::TestParamInfo<FontFailure>& info) { return std::string(info.param.name); });

TEST_F(ResourceLoad, TheSecondCallerOfAnImageStillLoadingGetsNone)
{
    // The first load of the file waits inside the decoder until the group load has run.
    struct SlowApp : Kit::AppBase
    {
        std::mutex lock;
        std::condition_variable changed;
        // Both flags are guarded by `lock` and announced through `changed`: `entered` tells the
        // test that the decoder has been reached, `release` lets the decoder go on. `release` is
        // not reset, so later loads pass straight through.
        bool entered = false, release = false;
        Kit::MemoryImage* LoadImageFile(const std::string& name, bool rescan, uint32_t color) override
        {
            std::unique_lock<std::mutex> hold(lock);
            entered = true;
            changed.notify_all();
            // The wait gives up the lock while it sleeps, so the test can take it to read
            // `entered` and set `release`. The predicate guards against spurious wake-ups.
            changed.wait(hold, [this] { return release; });
            return AppBase::LoadImageFile(name, rescan, color);
        }
    };
    Png("a.png", 2, 2, 0xFF000000);
    // The fixture's application steps aside for this one.
    auto slow = std::make_unique<SlowApp>();
    ASSERT_TRUE(slow->mResourceManager->ParseManifestFile(
        WriteManifest("<Resources id=\"G\">\n" + Defaults() + "<Image path=\"a.png\"/>\n</Resources>\n")));
    std::thread first([&] { slow->GetSharedImage(folder / "a.png", "", nullptr); });
    {
        std::unique_lock<std::mutex> hold(slow->lock);
        // The group load must not begin until the other thread is inside the decoder. If it came
        // first, this thread would itself wait for `release`, which nobody else sets, and the test
        // would hang.
        slow->changed.wait(hold, [&] { return slow->entered; });
    }
    // The load has to return while the decoder is still held. A manager that waited for the first
    // caller, or that entered the decoder itself, would block here for good, so the failure is
    // also proof that it does neither.
    EXPECT_FALSE(slow->mResourceManager->LoadResources("G"));
    EXPECT_EQ(slow->mResourceManager->GetErrorText(), "Failed to load image: " + folder.rel + "/a.png");
    {
        std::lock_guard<std::mutex> hold(slow->lock);
        // Setting the flag under the lock means that the waiting thread cannot check it, find it
        // false and fall asleep after the notification has passed.
        slow->release = true;
    }
    slow->changed.notify_all();
    // Joining ensures that the first load has finished before the group is tried again; without it
    // the second attempt could meet the same half-loaded image.
    first.join();
    // Once the first load is done the group loads.
    EXPECT_TRUE(slow->mResourceManager->LoadResources("G"));
    // The application is destroyed here, while the fixture and its scratch folder are still
    // complete.
    slow.reset();
}

TEST_F(ResourceLoad, ErrorsOfTheLoadingThreadAreShownOnTheMainThread)
{
    // The loading thread walks a group whose image is missing, as the program's loading thread does.
    struct LoadingApp : Kit::AppBase
    {
        // Runs on the thread that StartLoadingThread creates. It steps through the group and
        // leaves the error with the manager, so the main thread can examine it after the thread
        // has ended.
        void LoadContent() override
        {
            mResourceManager->StartLoadResources("G");
            while (mResourceManager->LoadNextResource()) {
            }
        }
    };
    LoadingApp loader;
    // The application tells the main thread from others by this id, so it must be set before the
    // loading thread starts; a box is then held back or shown according to the thread that raises
    // it.
    loader.mMainThreadId = std::this_thread::get_id();
    ASSERT_TRUE(loader.mResourceManager->ParseManifestFile(
        WriteManifest("<Resources id=\"G\">\n" + Defaults() + "<Image path=\"gone.png\"/>\n</Resources>\n")));
    loader.StartLoadingThread();
    loader.WaitForLoadingThread();
    EXPECT_TRUE(loader.mResourceManager->HadError());
    EXPECT_TRUE(boxes.empty()) << "nothing is shown from the loading thread";
    // The tick runs on the main thread and shows what the loading thread left waiting. The check
    // above must come before it, since afterwards the box is there either way.
    loader.UpdateTick();
    EXPECT_EQ(boxes, std::vector<std::string>{"Failed to load image: " + folder.rel + "/gone.png\n"});
}

// ----- pictures decoded ahead -----

// A group of pictures loaded record by record, as the loading thread loads it, with workers
// decoding the pictures ahead: the images are those of a load without workers, the records load
// one at a time (the loading screen's progress), and the first file of the group that fails is
// the one named, whatever the workers reached first.
class DecodeAheadLoad : public ResourceFixture, public testing::WithParamInterface<unsigned>
{
protected:
    // Pictures p0..p9 of distinct pixels (p2 with an alpha companion, p5 an alpha file alone with
    // its own compose colour, p6 and p8 records of one file); those in `missing` are left out.
    std::string Group(const std::vector<int>& missing = {})
    {
        std::string body = "<Resources id=\"G\">\n" + Defaults();
        for (int i = 0; i < 10; ++i) {
            // Record 8 names the file of record 6, and its variant makes it a separate image. The
            // loop writes no file for 8, as 6 has done so, nor for 5, which is to exist as
            // "_p5.png" alone.
            const std::string name = "p" + std::to_string(i == 8 ? 6 : i) + ".png";
            body += "<Image path=\"" + name + "\" id=\"P" + std::to_string(i) + "\"" +
                    (i == 5 ? " alphacolor=\"123456\"" : "") + (i == 8 ? " variant=\"other\"" : "") + "/>\n";
            // A picture listed in `missing` still has its record in the manifest; the file alone
            // is left out. Tests can then let the load fail there or put something else under that
            // name.
            if (std::find(missing.begin(), missing.end(), i) != missing.end() || i == 5 || i == 8) continue;
            // Sizes differ from picture to picture, so a mix-up between workers shows in the pixel
            // count as well. Picture 2 is 3 + 2 by 2 + 2, that is 5 x 4, which "_p2.png" below has
            // to match.
            ImageLib::Image image(3 + i, 2 + i % 3);
            for (size_t p = 0; p < image.mBits.size(); ++p)
                image.mBits[p] = 0xFF000000u | uint32_t(i * 0x030507 + p * 0x0B0D0F);
            EXPECT_TRUE(ImageLib::WritePNGImage(folder / name, image));
        }
        Png("_p2.png", 5, 4, 0xFF000030);
        Png("_p5.png", 2, 2, 0xFF0000C0);
        return body + "</Resources>\n";
    }

    static std::vector<uint32_t> PixelsOf(ResourceManager& manager, const std::string& id)
    {
        Kit::MemoryImage* image = manager.GetImage(id).GetSharedImage();
        // An absent image gives an empty list. Two absent images would then compare as equal, so
        // callers check that the expected list is not empty first.
        if (!image || !image->GetPixels()) return {};
        return std::vector<uint32_t>(image->GetPixels(), image->GetPixels() + image->PixelCount());
    }

    // Loads the group record by record; the records loaded.
    static int LoadRecords(ResourceManager& manager)
    {
        int loaded = 0;
        manager.StartLoadResources("G");
        // Counts the steps that succeeded; the step that fails or finds the end of the group
        // returns false and is not counted. If record 3 fails, the result is 3, for records 0 to
        // 2.
        while (manager.LoadNextResource())
            ++loaded;
        return loaded;
    }
};

TEST_P(DecodeAheadLoad, GivesTheImagesOfALoadWithout)
{
    const std::string manifest = WriteManifest(Group());
    // The reference load has an application of its own, with its own table of shared images.
    // Loading both through one would hand the second load the images of the first and prove
    // nothing.
    Kit::AppBase serial;
    ResourceManager& reference = *serial.mResourceManager;
    reference.SetDecodeAheadWorkers(0);
    ASSERT_TRUE(reference.ParseManifestFile(manifest));
    ASSERT_EQ(LoadRecords(reference), 10);
    ASSERT_FALSE(reference.HadError()) << reference.GetErrorText();

    ASSERT_TRUE(rm.ParseManifestFile(manifest));
    rm.SetDecodeAheadWorkers(GetParam());
    EXPECT_EQ(LoadRecords(rm), 10);
    EXPECT_FALSE(rm.HadError()) << rm.GetErrorText();
    for (int i = 0; i < 10; ++i) {
        const std::string id = "IMAGE_P" + std::to_string(i);
        const std::vector<uint32_t> expected = PixelsOf(reference, id);
        ASSERT_FALSE(expected.empty()) << id;
        EXPECT_EQ(PixelsOf(rm, id), expected) << id;
    }
    // Comparing with the reference would not notice a mistake common to both loads, so two results
    // are checked by value: alpha C0 over the compose colour 123456, and the companion's alpha 30
    // on picture 2.
    EXPECT_EQ(PixelsOf(rm, "IMAGE_P5")[0], 0xC0123456u);
    EXPECT_EQ(PixelsOf(rm, "IMAGE_P2")[0] >> 24, 0x30u);
    EXPECT_TRUE(boxes.empty());
}

TEST_P(DecodeAheadLoad, TheFirstFailingFileOfTheGroupIsNamed)
{
    // Two pictures are absent, so a worker may come upon p7 before p3 is due. The error must still
    // follow the order of the records, and there must be one box, not one for each failure.
    ASSERT_TRUE(Parse(Group({3, 7})));
    rm.SetDecodeAheadWorkers(GetParam());
    EXPECT_EQ(LoadRecords(rm), 3);
    const std::string expected = "Failed to load image: " + folder.rel + "/p3.png";
    EXPECT_EQ(rm.GetErrorText(), expected);
    EXPECT_NE(rm.GetImage("IMAGE_P2").GetSharedImage(), nullptr);
    EXPECT_EQ(rm.GetImage("IMAGE_P4").GetSharedImage(), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{expected + "\n"});
}

// A picture that is no regular file (a FIFO would never end; a link to a device) is named with the
// reason, whichever thread came to read it; nothing waits on it (an alarm would end the program).
TEST_P(DecodeAheadLoad, APictureThatIsNoRegularFileIsNamedWithTheReason)
{
    ASSERT_TRUE(Parse(Group({3, 7})));
    // The group was written without pictures 3 and 7 because mkfifo and the symlink both fail on a
    // name already in use. Opening a FIFO to read waits for a writer, and reading the device has
    // no end, so the kind of file must be found out before either is tried.
    ASSERT_EQ(::mkfifo((folder / "p3.png").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/zero", folder / "p7.png");
    rm.SetDecodeAheadWorkers(GetParam());
    ::alarm(20);
    EXPECT_EQ(LoadRecords(rm), 3);
    ::alarm(0);
    const std::string expected = "Failed to load image: " + folder.rel + "/p3.png (it is a FIFO, not a regular file)";
    EXPECT_EQ(rm.GetErrorText(), expected);
    EXPECT_EQ(boxes, std::vector<std::string>{expected + "\n"});
}

// With 0 workers the loading thread does all the decoding itself, so the same expectations cover
// the plain path, a single worker and several workers finishing in varying order.
INSTANTIATE_TEST_SUITE_P(Workers, DecodeAheadLoad, testing::Values(0u, 1u, 3u));

// Groups announced together are decoded ahead across their ends: a file of the second group
// rewritten once the workers settled during the first is loaded as it was decoded. A group started
// out of the announced order drops the announcement: its files are read as they are now. Each
// file is rewritten in another colour after the workers settled.
class DecodeAheadOfGroups : public ResourceFixture
{
protected:
    // SetUp is used because ASSERT macros return from the function they stand in, which a
    // constructor does not allow. A fatal failure here also keeps the test body from running.
    void SetUp() override
    {
        std::string body;
        for (const char* group : {"A", "B"}) {
            body += std::string("<Resources id=\"") + group + "\">\n" + Defaults();
            for (int i = 0; i < 3; ++i) {
                const std::string name = group + std::to_string(i);
                Png(name + ".png", 4, 4, 0xFF000010);
                body += "<Image path=\"" + name + ".png\" id=\"" + name + "\"/>\n";
            }
            body += "</Resources>\n";
        }
        ASSERT_TRUE(Parse(body));
        rm.SetDecodeAheadWorkers(2);
        // The announcement comes after the worker count is set and names the groups in the order
        // in which they are to be started; starting them in another order discards what was
        // decoded.
        rm.DecodeAheadOfGroups({"A", "B"});
        ImageLib::DecodeAhead* ahead = ImageLib::DecodeAhead::OfThisThread();
        ASSERT_NE(ahead, nullptr);
        // All six pictures must be decoded before the loop below overwrites them. After that,
        // 0xFF000010 marks a picture decoded ahead and 0xFF100000 one read from disk at load time.
        ahead->WaitUntilSettled();
        for (const char* group : {"A", "B"})
            for (int i = 0; i < 3; ++i)
                Png(group + std::to_string(i) + ".png", 4, 4, 0xFF100000);
    }

    // An ASSERT in here ends this helper but not the calling test, which goes on to its colour
    // checks after a failed load.
    void Load(const std::string& group)
    {
        rm.StartLoadResources(group);
        while (rm.LoadNextResource()) {
        }
        ASSERT_FALSE(rm.HadError()) << rm.GetErrorText();
    }

    std::vector<uint32_t> Colours(const std::string& group)
    {
        std::vector<uint32_t> colours;
        for (int i = 0; i < 3; ++i) {
            Kit::MemoryImage* image = rm.GetImage("IMAGE_" + group + std::to_string(i)).GetSharedImage();
            // A picture that is absent counts as 0, which is neither of the two colours, so it
            // fails the comparison whichever one a test expects.
            colours.push_back(image && image->GetPixels() ? image->GetPixels()[0] : 0u);
        }
        return colours;
    }
};

TEST_F(DecodeAheadOfGroups, TheSecondGroupIsDecodedAheadDuringTheFirst)
{
    Load("A");
    // The decoder is kept per thread, and it has to survive the end of group A because B was
    // announced with it. Once B is loaded nothing remains to decode, and the lookup gives null.
    ASSERT_NE(ImageLib::DecodeAhead::OfThisThread(), nullptr) << "the workers go on past the first group";
    Load("B");
    EXPECT_EQ(ImageLib::DecodeAhead::OfThisThread(), nullptr) << "the workers end with the last group";
    EXPECT_EQ(Colours("A"), std::vector<uint32_t>(3, 0xFF000010u));
    EXPECT_EQ(Colours("B"), std::vector<uint32_t>(3, 0xFF000010u));
}

TEST_F(DecodeAheadOfGroups, AGroupOutOfTheAnnouncedOrderDropsTheAnnouncement)
{
    // B was announced second, so starting it first drops everything decoded so far, for A as well.
    // Both groups then show the colour now on disk, even though A is loaded afterwards.
    Load("B");
    Load("A");
    EXPECT_EQ(Colours("B"), std::vector<uint32_t>(3, 0xFF100000u));
    EXPECT_EQ(Colours("A"), std::vector<uint32_t>(3, 0xFF100000u));
}

} // namespace
