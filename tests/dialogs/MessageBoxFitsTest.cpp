// The boxes the player files show (a high-score table cut short at start, a players list whose lock
// another program holds), with the longest paths their messages quote, and a text longer than any
// box can hold, are laid out with the box's own font to lie wholly on a 1024 x 768 display (and a
// 1280 x 1024 one): every line the box is given fits its width. With QUORVALE_BOX_SHOTS naming a
// folder, each box is also drawn there on a 1024 x 768 desktop as a PNG.
#include "dialogs/ProfileManager.h"

#include "duzeze/appframework/files/ImageLib.h"
#include "platform/sys/TextCodec.h"
#include "platform/win/DrawnMessageBox.h"
#include "platform/win/MessageBox.h"

#include "tests/dialogs/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using playertest::Bytes;
using playertest::DataFolder;
using playertest::Fixture;
using playertest::RecordingApp;
using playertest::WriteBytes;

// Draws the box with a plain frame and its title at its place on a desktop of the display's size.
void WriteShot(const std::filesystem::path& file, const plat::MessageBoxLayout& layout,
               const plat::BoxRequest& request, plat::BoxFonts& fonts, const plat::BoxRect& display)
{
    ImageLib::Image shot(display.w, display.h);
    for (uint32_t& p : shot.mBits)
        p = 0xFF3A6EA5u;
    const std::vector<uint32_t> box =
        plat::RenderMessageBox(layout, request, fonts, request.defaultButton, -1);
    const int left = layout.box.x - plat::kBoxFrameSide, top = layout.box.y - plat::kBoxFrameTop;
    const int right = layout.box.x + layout.box.w + plat::kBoxFrameSide;
    const int bottom = layout.box.y + layout.box.h + plat::kBoxFrameSide;
    for (int y = std::max(0, top); y < std::min(display.h, bottom); ++y)
        for (int x = std::max(0, left); x < std::min(display.w, right); ++x)
            shot.mBits[size_t(y) * size_t(display.w) + size_t(x)] = 0xFF2B3A4Au;
    std::vector<uint32_t> title(size_t(display.w) * size_t(plat::kBoxFrameTop), 0x2B3A4Au);
    fonts.text->DrawText(title.data(), display.w, plat::kBoxFrameTop, display.w, left + 12, 8,
                         plat::Utf8ToWide(request.caption), 0xFFFFFF,
                         plat::ClipBox{0, 0, right, plat::kBoxFrameTop});
    for (int y = 0; y < plat::kBoxFrameTop; ++y)
        for (int x = std::max(0, left); x < std::min(display.w, right); ++x)
            if (top + y >= 0)
                shot.mBits[size_t(top + y) * size_t(display.w) + size_t(x)] =
                    0xFF000000u | title[size_t(y) * size_t(display.w) + size_t(x)];
    for (int y = 0; y < layout.box.h; ++y)
        for (int x = 0; x < layout.box.w; ++x) {
            const int sx = layout.box.x + x, sy = layout.box.y + y;
            if (sx >= 0 && sy >= 0 && sx < display.w && sy < display.h)
                shot.mBits[size_t(sy) * size_t(display.w) + size_t(sx)] =
                    0xFF000000u | box[size_t(y) * size_t(layout.box.w) + size_t(x)];
        }
    ASSERT_TRUE(ImageLib::WritePNGImage(file.string(), shot)) << file;
}

class MessageBoxFits : public ::testing::Test
{
protected:
    DataFolder folder;
    RecordingApp app;
};

TEST_F(MessageBoxFits, ThePlayerFileBoxesAndTheLongestTextLieOnTheDisplay)
{
    // A per-user folder deeper than a message quotes whole: the quotes are at their longest.
    std::filesystem::path deep = folder.Data();
    for (int i = 0; deep.string().size() < 160; ++i)
        deep /= "a-long-folder-name-" + std::to_string(i);
    std::filesystem::create_directories(deep);
    SetAppDataFolder(deep.string() + "/");

    // The high-score table cut short: its box comes at start.
    const Bytes good = Fixture("scores_latin.dat");
    WriteBytes(deep / "scores.dat", Bytes(good.begin(), good.begin() + long(good.size() / 2)));
    {
        Kit::ProfileManager profiles;
        // The players list's lock held by another program: "Save failed" on a new player.
        ASSERT_TRUE(profiles.AddUser(L"ABC"));
        const std::string lock = (deep / "users.dat.lock").string();
        const int holder = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        profiles.mUserListLockWait = std::chrono::milliseconds(20);
        EXPECT_FALSE(profiles.AddUser(L"XYZ"));
        ::close(holder);
    }
    std::vector<std::pair<std::string, std::string>> boxes;
    for (const std::string& box : app.boxes.boxes)
        boxes.emplace_back(box.substr(0, box.find('|')), box.substr(box.find('|') + 1));
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(app.boxes.boxes);
    EXPECT_EQ(boxes[0].first, "Player files");
    EXPECT_EQ(boxes[1].first, "Save failed");
    // Longer than any box holds: the box still fits, its last line says the rest is left out.
    std::string longest;
    while (longest.size() < 20000)
        longest += "A message word " + deep.string() + "/scores.dat ";
    boxes.emplace_back("Longest", longest);

    plat::BoxFonts fonts = plat::MakeBoxFonts();
    ASSERT_TRUE(fonts.Usable()) << "the system font (DejaVu Sans) is not installed";
    const char* shots = std::getenv("QUORVALE_BOX_SHOTS");
    for (const plat::BoxRect& display : {plat::BoxRect{0, 0, 1024, 768}, plat::BoxRect{0, 0, 1280, 1024}})
        for (const auto& [caption, text] : boxes) {
            SCOPED_TRACE(caption + " on " + std::to_string(display.w) + "x" + std::to_string(display.h));
            plat::BoxRequest request;
            request.caption = caption;
            request.text = text;
            request.iconFlags = plat::MB_ICONERROR;
            request.buttons = {{"OK", plat::IDOK}};
            request.escapeAnswer = plat::IDOK;
            const plat::MessageBoxLayout layout = plat::LayoutBox(request, display, fonts);
            // The box and its frame on the display.
            EXPECT_GE(layout.box.x - plat::kBoxFrameSide, 0);
            EXPECT_GE(layout.box.y - plat::kBoxFrameTop, 0);
            EXPECT_LE(layout.box.x + layout.box.w + plat::kBoxFrameSide, display.w);
            EXPECT_LE(layout.box.y + layout.box.h + plat::kBoxFrameSide, display.h);
            // Every line within the box, as wide as the font draws it.
            EXPECT_GT(layout.lines.size(), 1u);
            for (const std::string& line : layout.lines)
                EXPECT_LE(layout.textX + fonts.text->MeasureText(plat::Utf8ToWide(line)), layout.box.w)
                    << line;
            EXPECT_LE(layout.textY + int(layout.lines.size()) * layout.lineHeight, layout.buttons.at(0).y);
            // The player's boxes are shown whole; only the text longer than any box is cut.
            EXPECT_EQ(layout.linesLeftOut > 0, caption == "Longest");
            if (shots && *shots && display.w == 1024) {
                std::string name = caption;
                for (char& c : name)
                    if (c == ' ') c = '_';
                WriteShot(std::filesystem::path(shots) / ("box_" + name + "_1024x768.png"), layout, request,
                          fonts, display);
            }
        }
}

} // namespace
