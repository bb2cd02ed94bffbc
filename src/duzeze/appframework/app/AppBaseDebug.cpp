// The application object's developer tools: the debug keys, the video report, the frame-rate and
// mouse overlays, screenshots and the image-list dump.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/app/ModVals.h"
#include "duzeze/appframework/app/Profiler.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/app/detail/DevTools.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/display/ImageTextureTiles.h"
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/sound/SoundManager.h"

#include "platform/ddraw/DDrawTypes.h"
#include "platform/ddraw/Presenter.h"
#include "platform/sys/Files.h"
#include "platform/win/VirtualKeys.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

// Debug keys reach HandleDebugKey, which flips overlay, time and step settings or runs a report,
// the profiler, a screenshot or the image dump. The frame-rate and mouse overlays share one small
// picture: a Draw method repaints it, and DrawOverlayOnScreen later copies it to the screen. The
// F3 key and DrawFpsOverlay work together through the frame count, the stopwatch and the reset
// flag. The video report and the image dump both walk the registered images under mImageSetLock,
// and ReleaseDebugOverlay frees the overlay's picture and fonts at the end.
int32_t gFpsFrameCount = 0;
int32_t gFpsShown = 0;

namespace Kit {
namespace {

// The overlay's picture and fonts, made on first use; the application's destructor frees them.
DDImage* gOverlayImage = nullptr;
SysFont* gFpsFont = nullptr;
SysFont* gMouseFont = nullptr;

// Side of the square thumbnails in pixels. ThumbnailSourceIndex divides by it, and the dump uses
// it for both the buffer and the page's WIDTH and HEIGHT, so they change together.
constexpr int32_t kThumbnailSize = 64;

// The cases match the integer values of TextureFormat that both reports pass in. Any other value
// gives an empty name, so the dump's texture cell then ends after the amount.
const char* TextureFormatName(int32_t format)
{
    switch (format) {
    case 1:
        return "A8R8G8B8";
    case 2:
        return "A4R4G4B4";
    case 4:
        return "R5G6B5";
    case 8:
        return "Palette8";
    default:
        return "";
    }
}

// One table cell: the text, or a blank for an empty amount or a clear flag.
std::string Cell(const std::string& text)
{
    return "<TD>" + (text.empty() ? std::string("&nbsp;") : text) + "</TD>\n";
}

// A zero amount drops its label too, leaving a blank cell, so the page shows only the kinds of
// memory an image really uses.
std::string AmountCell(const char* label, int64_t amount)
{
    return Cell(amount != 0 ? std::string(label) + "<BR>" + detail::WithCommas(amount) : std::string());
}

std::string FlagCell(const char* label, bool flag)
{
    return Cell(flag ? label : "");
}

// Looks at the path itself without following it. The error_code form does not throw on a
// file-system error: a missing or unreadable path simply counts as no link.
bool IsSymbolicLink(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::path(plat::NativePath(path)), error);
}

// Copies width times height pixels, read as one run with no gap between rows. Callers must pass a
// non-null pointer and positive sizes; the casts come before the product so that it is not
// computed in 32 bits.
ImageLib::Image MakeFileImage(int32_t width, int32_t height, const uint32_t* pixels)
{
    ImageLib::Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mBits.assign(pixels, pixels + size_t(width) * size_t(height));
    return image;
}

} // namespace

namespace detail {

// Picks the source pixel under the middle of thumbnail pixel x. With size 200, x = 0 gives 100 /
// 64 = 1 and x = 63 gives 12700 / 64 = 198. Because x + 0.5 stays below 64, the result stays below
// size for any positive size, which the dump relies on when it indexes the pixels.
int32_t ThumbnailSourceIndex(int32_t size, int32_t x)
{
    return int32_t(int64_t(double(size) * (double(x) + 0.5)) / kThumbnailSize);
}

// Reads the number after the prefix and ignores what follows it, so "image12.png" and
// "image12b.png" both give 12. The prefix is matched with case, and number is written only when
// the result is true.
bool ScreenshotNumber(const std::string& fileName, int32_t& number)
{
    static const char kPrefix[] = "image";
    if (fileName.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0)
        return false;
    size_t i = sizeof(kPrefix) - 1;
    // As "%d" reads: blanks, a sign, then at least one digit.
    while (i < fileName.size() && std::isspace(static_cast<unsigned char>(fileName[i])))
        ++i;
    bool negative = false;
    if (i < fileName.size() && (fileName[i] == '-' || fileName[i] == '+'))
        negative = fileName[i++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    for (; i < fileName.size() && fileName[i] >= '0' && fileName[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (fileName[i] - '0');
        // Checked after every digit, so a long run of digits cannot overflow value. The limit is
        // one above INT32_MAX because 2147483648 is still valid after a minus sign; the range test
        // below rejects it when positive.
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (digits == 0)
        return false;
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    number = int32_t(value);
    return true;
}

// Puts a comma wherever the count of digits still to come is a multiple of three: 1234567 has six
// left at i = 1 and three left at i = 4, giving "1,234,567". The i > 0 test keeps a comma off the
// front of "123". A negative amount gives an empty string.
std::string WithCommas(int64_t amount)
{
    if (amount < 0)
        return std::string();
    std::string digits = std::to_string(amount);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Estimates the bytes an image holds, by kind, from its pixel count and from which buffers exist;
// a kind that is absent keeps its initial value. With 5000 pixels, mBits counts 20000 bytes and a
// colour table makes the palettised part 6024.
ImageMemory MeasureImageMemory(MemoryImage& image)
{
    ImageMemory memory;
    const int64_t pixels = int64_t(image.PixelCount());
    if (image.mBits)
        memory.bits = pixels * 4;
    if (image.mColorTable)
        memory.palettised = pixels + 1024;
    // Only a DDImage can hold a surface, so other image types fail the cast and add nothing here.
    if (DDImage* surfaceImage = dynamic_cast<DDImage*>(&image); surfaceImage && surfaceImage->mSurface)
        memory.surface = pixels * 4;
    if (TextureFormat format; GetTextureMemory(image, memory.texture, format))
        memory.textureFormat = int32_t(format);
    // With a colour table the native alpha data is counted as a fixed 1024 bytes, whatever the
    // image's size; without one it is four bytes per pixel.
    if (image.mNativeAlphaData)
        memory.nativeAlpha = image.mColorTable ? 1024 : pixels * 4;
    if (image.mRLAlphaData)
        memory.rlAlpha = pixels;
    if (image.mRLAdditiveData)
        memory.rlAdditive = pixels;
    return memory;
}

} // namespace detail

// ---------------------------------------------------------------------------------------------
// Debug keys

bool AppBase::HandleDebugKey(int key)
{
    // The modifiers are copied out before the switch, as the R case may clear this same array.
    const bool* down = mWidgetManager->mKeyDown;
    const bool shift = down[plat::VK_SHIFT];
    const bool ctrl = down[plat::VK_CONTROL];
    const bool alt = down[plat::VK_MENU];

    switch (key) {
    case 'R':
        if (!alt)
            return false;
        // Success would play a system sound file, which this platform lacks.
        if (!ReparseModVals())
            for (int i = 0; i < 0xFF; ++i)
                mWidgetManager->mKeyDown[i] = false;
        return false;
    case 0x72: // F3
        // Shift+F3 always leaves the overlay shown and steps the mode between 0 and 1, even if it
        // was hidden before. Plain F3 only flips visibility and keeps the mode.
        if (shift) {
            mOverlayShown = true;
            if (++mOverlayMode >= 2)
                mOverlayMode = 0;
        } else {
            mOverlayShown = !mOverlayShown;
        }
        mWidgetManager->InvalidateTree();
        // Showing the overlay starts a fresh count. The reset flag makes the next DrawFpsOverlay
        // call paint at once instead of waiting a full second with an old picture.
        if (mOverlayShown) {
            gFpsStopwatch.Start();
            gFpsFrameCount = 0;
            gFpsShown = 0;
            gFpsReset = true;
        }
        return false;
    case 0x77: // F8
        if (shift) {
            // The message asks Is3DAccelerated again after the switch, so it reports the mode now
            // in force rather than the one requested.
            Set3DAcceleration(!Is3DAccelerated(), true);
            MsgBox(FormatString("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), std::string("Mode Switch"), 0);
        } else {
            ShowVideoStats();
        }
        return true;
    case 0x79: // F10
        // Ctrl is tested before Shift, so Ctrl+Shift+F10 changes the time scale. Any scale other
        // than 0.25 becomes 0.25, and the next press sets 1.0, not the earlier value.
        if (ctrl) {
            mTimeScale = mTimeScale == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            mStepMode = 0;
            ResetFrameTimer(false);
        } else {
            mStepMode = 1;
        }
        return true;
    case 0x7A: // F11
        if (shift)
            DumpImageList();
        else
            TakeScreenshot();
        return true;
    case 0x71: // F2
        // One key both starts and stops: the profiler's own state decides. When stopping, the
        // frame timer is reset after the report box; when starting, it is reset before profiling
        // begins.
        if (Profiler::IsActive()) {
            Profiler::Stop();
            MsgBox(Profiler::GetReport(), std::string("Perf Results"), 0);
            ResetFrameTimer(false);
        } else {
            ResetFrameTimer(false);
            Profiler::Start(false);
        }
        return false;
    default:
        return false;
    }
}

void AppBase::ShowVideoStats()
{
    const char* verdict = Is3DRecommended() ? "Recommended" : Is3DSupported() ? "Supported" : "Unsupported";
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                    Is3DAccelerated() ? "On" : "Off", verdict);

    // Filled and used only inside the locked block below. The block ends before MsgBox, so the
    // image lock is not held while the report is displayed.
    std::vector<MemoryImage*> images;
    {
        std::lock_guard<CriticalSection> lock(mImageSetLock);
        images.assign(mImageSet.begin(), mImageSet.end());
        text += FormatString("Num Images: %d\r\n", int(images.size()));
        text += FormatString("Num Sounds: %d\r\n", mSoundManager ? mSoundManager->GetNumSounds() : 0);

        uint32_t total = 0, free = 0;
        if (mDisplay && mDisplay->mDD7) {
            plat::DDSurfaceCaps2 caps;
            caps.caps = plat::DDSCAPS_VIDEOMEMORY;
            if (plat::Failed(mDisplay->mDD7->GetAvailableVidMem(&caps, &total, &free)))
                total = free = 0;
        }
        // Free memory is capped at the total so that the unsigned subtraction cannot wrap: total
        // 1000 with free 1200 gives 0 used. Without a display, or when the query fails, the line
        // reads 0/0.
        const uint32_t used = total - std::min(free, total);
        text += FormatString("Video Memory: %s/%s KB\r\n", detail::WithCommas(used >> 10).c_str(),
                             detail::WithCommas(total >> 10).c_str());

        // Texture memory by the formats 1, 2, 4 and 8.
        const int32_t formats[4] = {1, 2, 4, 8};
        int32_t counts[4] = {0, 0, 0, 0};
        int64_t sizes[4] = {0, 0, 0, 0};
        int64_t textureTotal = 0;
        for (MemoryImage* image : images) {
            int64_t bytes = 0;
            TextureFormat textureFormat = TextureFormat::None;
            if (!GetTextureMemory(*image, bytes, textureFormat))
                continue;
            const int32_t format = int32_t(textureFormat);
            // Added before the format is matched, so a texture of some other format counts in the
            // total but in none of the four lines. Each line is also rounded down to whole KB, so
            // the lines may add up to less than the total.
            textureTotal += bytes;
            for (int i = 0; i < 4; ++i)
                if (format == formats[i]) {
                    ++counts[i];
                    sizes[i] += bytes;
                }
        }
        text += FormatString("Texture Memory: %s KB\r\n", detail::WithCommas(textureTotal / 1024).c_str());
        for (int i = 0; i < 4; ++i)
            text += FormatString("%s: %d - %s KB\r\n", TextureFormatName(formats[i]), counts[i],
                                 detail::WithCommas(sizes[i] / 1024).c_str());
    }
    MsgBox(text, std::string("Video Stats"), 0);
}

// ---------------------------------------------------------------------------------------------
// Overlays

namespace {

// The overlay image of the display and a font, made on first use; false without a display.
bool PrepareOverlay(AppBase& app, SysFont*& font)
{
    // Tested first because the picture is built on the display. The font is passed by reference to
    // the global pointer, so the one created here is kept for later calls.
    if (!app.mDisplay)
        return false;
    if (!font)
        font = KIT_NEW SysFont(&app, "Tahoma", 8, 0);
    // One picture serves both overlays, and whichever overlay comes first sets its height. That
    // works for the other too, as both fonts are created here with the same face and size.
    if (!gOverlayImage) {
        gOverlayImage = KIT_NEW DDImage(app.mDisplay);
        gOverlayImage->CreateBlank(50, std::max(font->GetHeight(), 0) + 4);
        gOverlayImage->ForceAlphaFlags(false, false);
    }
    return true;
}

void PaintOverlay(SysFont* font, const std::wstring& text)
{
    // The black fill covers the whole picture first, wiping the previous text; otherwise a new
    // number would be drawn over the old one. The text's y is the font's ascent.
    Graphics g(gOverlayImage);
    g.SetColor(Color(0, 0, 0, 255));
    g.FillRect(0, 0, gOverlayImage->mWidth, gOverlayImage->mHeight);
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawString(text, 2, font->GetAscent());
}

} // namespace

void AppBase::DrawFpsOverlay()
{
    // Counted before any early return, so frames that do not repaint the overlay still enter the
    // rate.
    ++gFpsFrameCount;
    if (!PrepareOverlay(*this, gFpsFont))
        return;
    // Between repaints the old text stays in the picture. A new rate is worked out once at least
    // 1000 ms have passed, or immediately after a reset.
    if (gFpsStopwatch.GetDuration() < 1000.0 && !gFpsReset)
        return;
    gFpsStopwatch.Stop();
    if (gFpsReset) {
        gFpsShown = 0;
        gFpsReset = false;
    } else {
        const double elapsed = gFpsStopwatch.GetDuration();
        // Scales the count to a full second and rounds to nearest: 61 frames in 1016 ms give
        // 60.04, shown as 60. The test on elapsed guards the division.
        gFpsShown = elapsed > 0.0 ? int32_t(gFpsFrameCount * 1000 / elapsed + 0.5) : 0;
    }
    gFpsStopwatch.Start();
    gFpsFrameCount = 0;
    PaintOverlay(gFpsFont, FormatString(L"FPS: %d", gFpsShown));
}

void AppBase::DrawMouseOverlay(int32_t x, int32_t y)
{
    // Unlike the frame rate, the position is repainted on every call.
    if (!PrepareOverlay(*this, gMouseFont))
        return;
    PaintOverlay(gMouseFont, FormatString(L"%d,%d", x, y));
}

void AppBase::DrawOverlayOnScreen()
{
    // Draws whatever was painted last, without looking at the mode, so a Draw method must run
    // first. With no picture yet, nothing is drawn.
    MemoryImage* screen = mDisplay ? mDisplay->GetScreenImage() : nullptr;
    if (!screen || !gOverlayImage)
        return;
    Graphics g(screen);
    // Keeps a margin of 10 pixels from the right and bottom edges: in an 800-wide application the
    // 50-wide picture starts at x = 740.
    g.DrawImage(gOverlayImage, mWidth - gOverlayImage->mWidth - 10, mHeight - gOverlayImage->mHeight - 10);
}

void AppBase::ReleaseDebugOverlay()
{
    // The pointers are cleared because PrepareOverlay takes a non-null pointer as ready for use.
    // Cleared, they also make a second call harmless.
    delete gOverlayImage;
    gOverlayImage = nullptr;
    delete gFpsFont;
    gFpsFont = nullptr;
    delete gMouseFont;
    gMouseFont = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Screenshots and the image-list dump

void AppBase::TakeScreenshot()
{
    if (!mDisplay || !mDisplay->mDrawSurface)
        return;
    const std::string folder = GetAppDataFolder() + "_screenshots";
    MakeDirectoryTree(folder);

    // Starts at 0, so an empty or unreadable folder leads to image1.png and negative numbers are
    // ignored. It is 64 bits wide so that adding one to INT32_MAX cannot overflow.
    int64_t largest = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(plat::NativePath(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The length test must come first, since size() - 4 would wrap for a shorter name. The
        // extension is compared without regard to case.
        if (name.size() < 4 || StringCompareNoCase(name.substr(name.size() - 4), ".png") != 0)
            continue;
        int32_t number = 0;
        if (detail::ScreenshotNumber(name, number))
            largest = std::max<int64_t>(largest, number);
    }
    // One above the highest number found; gaps are not filled. With image3.png and image7.png
    // present, the next is image8.png.
    const std::string fileName = folder + "/" + FormatString("image%lld.png", static_cast<long long>(largest + 1));

    // The draw surface is lent to a temporary image: the display's pointer is null meanwhile and
    // is put back before the pixels are tested, so a failed read restores it too. The pixels are
    // fetched while the surface is attached but used after ReleaseSurface, so the pointer must
    // stay valid past that call.
    plat::IDirectDrawSurface* surface = mDisplay->mDrawSurface;
    mDisplay->mDrawSurface = nullptr;
    auto image = std::make_unique<DDImage>(mDisplay);
    image->AdoptSurface(surface);
    const uint32_t* pixels = image->GetPixels();
    image->ReleaseSurface();
    mDisplay->mDrawSurface = surface;

    if (pixels && image->mWidth > 0 && image->mHeight > 0) {
        ImageLib::WritePNGImage(fileName, MakeFileImage(image->mWidth, image->mHeight, pixels));
        ResetFrameTimer(false);
    }
}

bool AppBase::SaveScreenImage(const std::string& fileName)
{
    if (!mDisplay || !mDisplay->GetScreenImage())
        return false;
    MemoryImage* screen = mDisplay->GetScreenImage();
    ImageLib::Image shot;
    shot.mWidth = screen->mWidth;
    shot.mHeight = screen->mHeight;
    if (Is3DAccelerated()) {
        // The 3-D screen cannot be locked: the shot is the frame the window shows.
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        plat::Presenter* presenter = mDisplay->GetPresenter();
        if (!presenter || !presenter->ReadBack(shown, w, h))
            return false;
        // The size comes from the frame read back and replaces the screen image's size set above,
        // so that it matches the number of pixels in shown.
        shot.mWidth = w;
        shot.mHeight = h;
        shot.mBits = std::move(shown);
    } else {
        const uint32_t* pixels = screen->GetPixels();
        if (!pixels)
            return false;
        shot.mBits.assign(pixels, pixels + size_t(shot.mWidth) * size_t(shot.mHeight));
    }
    return ImageLib::WritePNGImage(fileName, shot);
}

void AppBase::DumpImageList()
{
    const std::string dump = GetAppDataFolder() + "_dump";
    // A link in its place goes (never what it points at); a folder goes with its content, links
    // inside it removed and not followed.
    if (IsSymbolicLink(dump))
        plat::RemoveFile(dump);
    else
        DeleteDirectoryTree(dump);
    // The checks after this call stop the dump if no real folder stands at the path, so nothing is
    // written through a link.
    plat::CreateFolder(dump);
    if (IsSymbolicLink(dump) || !plat::IsFolder(dump))
        return;
    const std::string prefix = dump + "/";

    // Held until the method returns, because rows keeps raw pointers from the image set through
    // the sorting and all the file writing.
    std::lock_guard<CriticalSection> lock(mImageSetLock);
    FILE* page = plat::OpenFile(prefix + "imagelist.html", "w");
    if (!page)
        return;

    struct Row
    {
        MemoryImage* image;
        detail::ImageMemory memory;
    };
    // Everything is measured before any output, since the page's heading prints the grand total
    // and the rows are sorted by size.
    std::vector<Row> rows;
    int64_t grandTotal = 0;
    for (MemoryImage* image : mImageSet) {
        Row row{image, detail::MeasureImageMemory(*image)};
        grandTotal += row.memory.Total();
        rows.push_back(row);
    }
    // Largest total first; images of equal total keep the order of the set. The position after
    // sorting becomes the file number, so img0000.png belongs to the largest image.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.memory.Total() > b.memory.Total(); });

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Stays empty if the local time cannot be had, and the heading then has no date.
    char stamp[64] = "";
    if (localtime_r(&now, &local))
        asctime_r(&local, stamp);
    std::string text = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
    text += stamp;
    text += "</B></FONT><BR>\n";
    text += "Total Image Allocation: " + detail::WithCommas(grandTotal) + " bytes<BR>";
    text += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
    std::fputs(text.c_str(), page);

    detail::ImageMemory totals;
    // One buffer serves every image. Each pass writes all 64 x 64 pixels, so nothing of the
    // previous thumbnail remains.
    ImageLib::Image thumbnail(kThumbnailSize, kThumbnailSize);
    thumbnail.mBits.assign(size_t(kThumbnailSize) * kThumbnailSize, 0);
    for (size_t k = 0; k < rows.size(); ++k) {
        MemoryImage* image = rows[k].image;
        const detail::ImageMemory& m = rows[k].memory;
        totals.bits += m.bits;
        totals.palettised += m.palettised;
        totals.surface += m.surface;
        totals.texture += m.texture;
        totals.nativeAlpha += m.nativeAlpha;
        totals.rlAlpha += m.rlAlpha;
        totals.rlAdditive += m.rlAdditive;

        const std::string imageName = FormatString("img%04d.png", int(k));
        const std::string thumbName = FormatString("thumb%04d.jpg", int(k));
        std::string row = "<TR>\n";
        row += FormatString("<TD><A HREF=%s><IMG SRC=%s WIDTH=%d HEIGHT=%d></A></TD>\n", imageName.c_str(),
                            thumbName.c_str(), kThumbnailSize, kThumbnailSize);
        row += FormatString("<TD ALIGN=RIGHT>%d x %d<BR>%s bytes</TD>\n", image->mWidth, image->mHeight,
                            detail::WithCommas(m.Total()).c_str());
        row += AmountCell("mBits", m.bits);
        row += AmountCell("Palletized", m.palettised);
        row += AmountCell("DDSurface", m.surface);
        row += Cell(m.texture != 0 ? "Texture<BR>" + detail::WithCommas(m.texture) + "<BR>" +
                                         TextureFormatName(m.textureFormat)
                                   : std::string());
        row += FlagCell("Volatile", image->mBlitHint);
        row += FlagCell("Forced", image->mForcedMode);
        row += FlagCell("HasAlpha", image->mHasAlpha);
        row += FlagCell("HasTrans", image->mHasTrans);
        row += AmountCell("NativeAlpha", m.nativeAlpha);
        row += AmountCell("RLAlpha", m.rlAlpha);
        row += AmountCell("RLAdditive", m.rlAdditive);
        row += Cell(image->mFilePath);
        row += "</TR>\n";
        std::fputs(row.c_str(), page);

        // An image without pixels gets its row but no files.
        if (image->mWidth <= 0 || image->mHeight <= 0)
            continue;
        // GetPixels runs on a copy, so whatever it does to produce the pixels happens there and
        // not to the registered image being reported.
        MemoryImage copy(*image);
        const uint32_t* pixels = copy.GetPixels();
        if (!pixels)
            continue;
        for (int32_t y = 0; y < kThumbnailSize; ++y) {
            const int32_t sy = detail::ThumbnailSourceIndex(copy.mHeight, y);
            for (int32_t x = 0; x < kThumbnailSize; ++x) {
                // Both axes are scaled on their own, so an image that is not square is stretched
                // or squeezed to fill the thumbnail.
                const int32_t sx = detail::ThumbnailSourceIndex(copy.mWidth, x);
                thumbnail.mBits[size_t(y) * kThumbnailSize + size_t(x)] =
                    pixels[size_t(sy) * size_t(copy.mWidth) + size_t(sx)];
            }
        }
        ImageLib::WriteJPEGImage(prefix + thumbName, thumbnail);
        ImageLib::WritePNGImage(prefix + imageName, MakeFileImage(copy.mWidth, copy.mHeight, pixels));
    }

    // The cells must follow the column order of the rows above: the total stands under the size
    // column, the four blanks under the flags and the last blank under the file path, 14 cells in
    // all. A column added to the rows needs one here too.
    text = "<TD>Totals</TD>\n";
    for (int64_t amount : {totals.Total(), totals.bits, totals.palettised, totals.surface, totals.texture})
        text += "<TD>" + detail::WithCommas(amount) + "</TD>\n";
    for (int i = 0; i < 4; ++i)
        text += "<TD>&nbsp;</TD>\n";
    for (int64_t amount : {totals.nativeAlpha, totals.rlAlpha, totals.rlAdditive})
        text += "<TD>" + detail::WithCommas(amount) + "</TD>\n";
    text += "<TD>&nbsp;</TD>\n";
    text += "</TABLE></CENTER></BODY></HTML>";
    std::fputs(text.c_str(), page);
    std::fclose(page);
}

} // namespace Kit
