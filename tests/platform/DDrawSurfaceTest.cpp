// The DirectDraw-like layer: entry points by name, surfaces in memory with padded rows, blits
// (stretching, source colour key, refused while locked), flipping and the primary's presenter
// (presents held back and shown later).
#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/DirectDrawDevice.h"
#include "platform/ddraw/NullPresenter.h"
#include "platform/ddraw/Sdl2Presenter.h"
#include "platform/sys/ModuleTable.h"
#include "platform/win/NullWindow.h"
#include "DirtyHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using namespace plat;

// A device through both interfaces, released at the end.
struct Device
{
    // Two interfaces of one object, each holding a reference of its own, so the destructor has to
    // release both.
    IDirectDraw7* dd7 = nullptr;
    IDirectDraw* dd = nullptr;
    Device()
    {
        void* object = nullptr;
        EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        dd7 = static_cast<IDirectDraw7*>(object);
        void* first = nullptr;
        EXPECT_EQ(dd7->QueryInterface(IID_IDirectDraw, &first), DD_OK);
        dd = static_cast<IDirectDraw*>(first);
    }
    ~Device()
    {
        dd->Release();
        dd7->Release();
    }
    // Makes a surface of the given size and returns it with one reference, which the caller must
    // release. The pixel format is always stated, so the depth comes from bits and not from the
    // display mode. A failed creation is recorded without ending the test, and the result is then
    // whatever the call left in s, null at the start.
    IDirectDrawSurface* Plain(int w, int h, uint32_t caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                              uint32_t bits = 32)
    {
        DDSURFACEDESC desc;
        // The flags say which fields of the description count; a field set without its flag would
        // not be taken as given.
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = uint32_t(w);
        desc.height = uint32_t(h);
        desc.caps.caps = caps;
        desc.pixelFormat = PixelFormatOfDepth(bits);
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &s, nullptr), DD_OK);
        return s;
    }
};

// Reads one pixel of any whole-byte depth through a read-only lock and returns it in the surface's
// own format. It can't be used while the test itself holds a lock on the surface, since a second
// lock is refused; it then returns 0xDEADBEEF, which stands out in a failed comparison.
uint32_t ReadPixel(IDirectDrawSurface* s, int x, int y)
{
    DDSURFACEDESC desc;
    if (Failed(s->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return 0xDEADBEEF;
    uint32_t v = 0;
    const auto* row = static_cast<const uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch);
    // The offset is counted in bytes from the depth: column 7 at 16 bits starts at 7 * 16 / 8 =
    // 14. Two bytes are then copied into the low half of v, and the upper half keeps the zero it
    // started with.
    std::memcpy(&v, row + size_t(x) * desc.pixelFormat.rgbBitCount / 8, desc.pixelFormat.rgbBitCount / 8);
    s->Unlock(nullptr);
    return v;
}

// Writes pixels from column 0 of row y. The row is treated as 32-bit values, so the surface must
// be 32 bits deep and at least as wide as the list; neither is checked here. A refused lock leaves
// this helper only, and the calling test runs on.
void WriteRow(IDirectDrawSurface* s, int y, const std::vector<uint32_t>& values)
{
    DDSURFACEDESC desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    auto* row =
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch));
    for (size_t i = 0; i < values.size(); ++i)
        row[i] = values[i];
    s->Unlock(nullptr);
}

TEST(DDrawSurface, EntryPointsAreFoundByNameAndCanGoMissing)
{
    const ModuleHandle module = LoadModule("ddraw.dll");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(GetModuleProc(module, "DirectDrawCreateEx"), nullptr);
    EXPECT_NE(GetModuleProc(module, "DirectDrawCreate"), nullptr);
    RemoveModuleProc("ddraw.dll", "DirectDrawCreateEx");
    EXPECT_EQ(GetModuleProc(module, "DirectDrawCreateEx"), nullptr);
    // Brings the removed entry point back, so the change does not reach later tests. The module is
    // loaded again after this instead of using the handle from before the reset.
    ResetModules();
    EXPECT_NE(GetModuleProc(LoadModule("ddraw.dll"), "DirectDrawCreateEx"), nullptr);
}

TEST(DDrawSurface, InterfacesOfOneObjectShareItsReferences)
{
    Device device;
    // The 3-D side is offered only when it is switched on.
    SetSoftD3DEnabled(false);
    // Starts as a non-null value, so that the null check below proves the refused query cleared
    // the pointer and did not just leave it alone.
    void* d3d = reinterpret_cast<void*>(1);
    EXPECT_EQ(device.dd7->QueryInterface(IID_IDirect3D7, &d3d), E_NOINTERFACE);
    EXPECT_EQ(d3d, nullptr);
    ResetSoftD3DEnabled();
    IDirectDrawSurface* s = device.Plain(4, 4);
    void* seven = nullptr;
    ASSERT_EQ(s->QueryInterface(IID_IDirectDrawSurface7, &seven), DD_OK);
    // The first interface and the seventh are one surface: a pixel written through one shows through the
    // other.
    WriteRow(s, 1, {0x123456});
    DDSURFACEDESC2 desc;
    ASSERT_EQ(static_cast<IDirectDrawSurface7*>(seven)->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Row 1 begins pitch bytes after the start, so the step is made on a byte pointer before the
    // cast to pixels.
    EXPECT_EQ(reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.surface) + desc.pitch)[0], 0x123456u);
    static_cast<IDirectDrawSurface7*>(seven)->Unlock(nullptr);
    // Release returns the references left. The surface has one from its creation and one from the
    // query, so dropping them gives 1 and then 0, whichever interface is used for it.
    EXPECT_EQ(static_cast<IDirectDrawSurface7*>(seven)->Release(), 1u);
    EXPECT_EQ(s->Release(), 0u);
}

TEST(DDrawSurface, LockGivesAPitchWiderThanTheRowAndTheFormat)
{
    Device device;
    struct Case
    {
        uint32_t bits, red, green, blue;
    };
    for (const Case c : {Case{16, 0xF800, 0x07E0, 0x001F}, Case{32, 0xFF0000, 0xFF00, 0xFF}}) {
        IDirectDrawSurface* s = device.Plain(10, 3, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, c.bits);
        DDSURFACEDESC desc;
        ASSERT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        // The pixels of a row take 20 bytes at 16 bits and 40 at 32. The pitch has to be strictly
        // larger, so code that takes rows to be packed goes wrong here at once and not only on
        // some other surface.
        EXPECT_GT(desc.pitch, int32_t(10 * c.bits / 8));
        EXPECT_EQ(desc.width, 10u);
        EXPECT_EQ(desc.height, 3u);
        EXPECT_EQ(desc.pixelFormat.rgbBitCount, c.bits);
        EXPECT_EQ(desc.pixelFormat.redMask, c.red);
        EXPECT_EQ(desc.pixelFormat.greenMask, c.green);
        EXPECT_EQ(desc.pixelFormat.blueMask, c.blue);
        DDSURFACEDESC again;
        // A second lock is refused at once, even with DDLOCK_WAIT: waiting for a lock held by the
        // same thread would never end.
        EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
        EXPECT_EQ(s->Unlock(nullptr), DD_OK);
        // Locks do not nest, so the refused one above left nothing to undo and a single Unlock
        // frees the surface.
        EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
        s->Release();
    }
}

// A surface made uncleared (its creator writes every pixel) still has its row padding cleared; a
// surface made without the flag starts all clear, whatever its memory held before.
TEST(DDrawSurface, AnUnclearedSurfaceClearsItsRowPaddingAndAnyOtherStartsClear)
{
    Device device;
    constexpr int kWidth = 21, kHeight = 9;
    for (const bool uncleared : {true, false}) {
        SCOPED_TRACE(uncleared ? "uncleared" : "plain");
        DDSURFACEDESC2 desc;
        desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.caps.caps2 = uncleared ? DDSCAPS2_UNCLEARED : 0;
        desc.pixelFormat = PixelFormatOfDepth(32);
        // The row's 84 bytes are rounded up to a multiple of 16, which gives 96, and 16 more are
        // added: 112 in all, 28 of them padding. This repeats the surface's own layout, and the
        // assertion on the locked pitch below fails if the two drift apart.
        const size_t pitch = ((kWidth * 4 + 15) & ~15) + 16;
        // Done just before the creation and for the same number of bytes as the surface's nine
        // rows, 1008, so that zeros found later come from the surface's own clearing and not from
        // fresh memory.
        DirtyTheHeap(pitch * kHeight);
        IDirectDrawSurface7* s = nullptr;
        ASSERT_EQ(device.dd7->CreateSurface(&desc, &s, nullptr), DD_OK);
        DDSURFACEDESC2 locked;
        ASSERT_EQ(s->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        ASSERT_EQ(size_t(locked.pitch), pitch);
        EXPECT_EQ(locked.caps.caps2 & DDSCAPS2_UNCLEARED, 0u) << "the flag is a request, not a property";
        const auto* bytes = static_cast<const uint8_t*>(locked.surface);
        size_t dirtyPixels = 0, dirtyPadding = 0;
        // Counts nonzero bytes in two groups by their column: bytes 0 to 83 of a row are pixels,
        // 84 to 111 are padding.
        for (size_t y = 0; y < kHeight; ++y)
            for (size_t x = 0; x < pitch; ++x)
                (x < kWidth * 4 ? dirtyPixels : dirtyPadding) += bytes[y * pitch + x] != 0;
        EXPECT_EQ(dirtyPadding, 0u);
        // The pixels of an uncleared surface may hold anything until they are written, so their
        // count is checked just for the plain one.
        if (!uncleared) {
            EXPECT_EQ(dirtyPixels, 0u);
        }
        s->Unlock(nullptr);
        s->Release();
    }
}

TEST(DDrawSurface, BltStretchesByTheNearestPixel)
{
    Device device;
    IDirectDrawSurface* src = device.Plain(4, 1);
    IDirectDrawSurface* dst = device.Plain(8, 2);
    WriteRow(src, 0, {1, 2, 3, 4});
    // Right and bottom are exclusive, so this covers all 8 columns and both rows.
    const DDRect to{0, 0, 8, 2};
    ASSERT_EQ(dst->Blt(&to, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // Column x of the target reads source column x * 4 / 8, so each source pixel fills two
    // columns: 0 and 1 read column 0, 6 and 7 read column 3. Both rows read the single source row.
    const uint32_t expected[8] = {1, 1, 2, 2, 3, 3, 4, 4};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(ReadPixel(dst, x, y), expected[x]) << x << "," << y;
    // Shrinking takes every other column from the first.
    const DDRect from{0, 0, 8, 1};
    const DDRect half{0, 0, 4, 1};
    IDirectDrawSurface* small = device.Plain(4, 1);
    WriteRow(dst, 0, {10, 11, 12, 13, 14, 15, 16, 17});
    // The step is now two source columns: target column 1 reads column 2, which holds 12, and
    // column 3 reads column 6, which holds 16.
    ASSERT_EQ(small->Blt(&half, dst, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(ReadPixel(small, 1, 0), 12u);
    EXPECT_EQ(ReadPixel(small, 3, 0), 16u);
    small->Release();
    src->Release();
    dst->Release();
}

TEST(DDrawSurface, SourceColourKeyLeavesKeyedPixelsOut)
{
    Device device;
    IDirectDrawSurface* src = device.Plain(3, 1);
    IDirectDrawSurface* dst = device.Plain(3, 1);
    // The key colour, an ordinary colour, and the key colour again with a different top byte,
    // which lies outside the 32-bit format's masks.
    WriteRow(src, 0, {0x00FF00FF, 0x00112233, 0xAAFF00FF});
    WriteRow(dst, 0, {7, 7, 7});
    DDColorKey key;
    // A key is a range from low to high; equal ends make it a single colour.
    key.low = key.high = 0x00FF00FF;
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
    EXPECT_EQ(ReadPixel(dst, 0, 0), 7u);
    EXPECT_EQ(ReadPixel(dst, 1, 0), 0x00112233u);
    // Bits outside the colour masks do not take part in the comparison.
    EXPECT_EQ(ReadPixel(dst, 2, 0), 7u);
    // Without the flag the key is ignored.
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    // The first pixel held 7 after the keyed blit, so finding the key colour here shows that it
    // was copied this time, although the key is still set on the source.
    EXPECT_EQ(ReadPixel(dst, 0, 0), 0x00FF00FFu);
    src->Release();
    dst->Release();
}

TEST(DDrawSurface, BltIsRefusedWhileEitherSurfaceIsLockedOrTheRectangleLeavesIt)
{
    Device device;
    IDirectDrawSurface* src = device.Plain(4, 4);
    IDirectDrawSurface* dst = device.Plain(4, 4);
    DDSURFACEDESC desc;
    // The same blit is tried with first the source and then the target locked. DDBLT_WAIT does not
    // make it wait for the lock to end.
    for (IDirectDrawSurface* locked : {src, dst}) {
        ASSERT_EQ(locked->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
        locked->Unlock(nullptr);
    }
    // Reaches to 6 on a surface 4 pixels wide and high. The blit is refused as a whole instead of
    // being clipped to the part that fits.
    const DDRect outside{2, 2, 6, 6};
    EXPECT_EQ(dst->Blt(&outside, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    // Zero columns wide, from 1 to 1, though two rows high. An empty rectangle counts as an error,
    // not as a blit with nothing to do.
    const DDRect empty{1, 1, 1, 3};
    EXPECT_EQ(dst->Blt(&empty, src, nullptr, DDBLT_WAIT, nullptr), DDERR_INVALIDRECT);
    src->Release();
    dst->Release();
}

TEST(DDrawSurface, DisplayModesAndMonitorFrequencyFollowTheDesktop)
{
    struct Case
    {
        int rate;
        HRESULT result;
    };
    for (const Case c : {Case{0, DDERR_UNSUPPORTED}, Case{75, DD_OK}}) {
        DesktopMode desktop;
        desktop.refreshRate = c.rate;
        SetDesktopModeOverride(&desktop);
        Device device;
        // Starts at 1, so the expected 0 in the unsupported case proves that the call writes its
        // result even when it fails.
        uint32_t hz = 1;
        EXPECT_EQ(device.dd->GetMonitorFrequency(&hz), c.result);
        EXPECT_EQ(hz, uint32_t(c.rate));
        // Dropped at the end of each turn, because the override lives outside the device and would
        // otherwise still apply to the ones made later.
        SetDesktopModeOverride(nullptr);
    }
    Device device;
    NullWindow window;
    window.Create("t", 64, 48, false);
    // The mode can't be changed before the exclusive level is taken; the same size is accepted at
    // 16 bits right after it.
    EXPECT_EQ(device.dd->SetDisplayMode(640, 480, 16), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(device.dd->SetCooperativeLevel(&window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    for (uint32_t bits : {8u, 16u, 24u, 32u})
        EXPECT_EQ(device.dd->SetDisplayMode(640, 480, bits), DD_OK) << bits;
    EXPECT_EQ(device.dd->SetDisplayMode(640, 480, 15), DDERR_UNSUPPORTEDMODE);
}

TEST(DDrawSurface, FlippingPrimaryShowsTheBackBufferThroughThePresenter)
{
    Device device;
    NullWindow window;
    window.Create("t", 64, 48, false);
    ASSERT_EQ(device.dd->SetCooperativeLevel(&window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    ASSERT_EQ(device.dd->SetDisplayMode(8, 4, 16), DD_OK);
    DDSURFACEDESC desc;
    // No size or format is given: the primary takes both from the display mode, which is why the
    // mode is set first. The frame checked below is 8 by 4, and the fill colours are 5-6-5 values.
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.backBufferCount = 1;
    desc.caps.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    IDirectDrawSurface* primary = nullptr;
    ASSERT_EQ(device.dd->CreateSurface(&desc, &primary, nullptr), DD_OK);
    IDirectDrawSurface* second = nullptr;
    // A device has one primary at a time, so the same description that just worked is refused
    // while the first primary lives.
    EXPECT_EQ(device.dd->CreateSurface(&desc, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    DDSurfaceCaps caps;
    caps.caps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface* back = nullptr;
    // The returned back buffer carries a reference of its own, released at the end along with the
    // primary's.
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    DDBLTFX fx;
    fx.fillColor = 0xF800; // red in 5-6-5
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    auto* presenter = dynamic_cast<NullPresenter*>(GetSurfacePresenter(primary));
    ASSERT_NE(presenter, nullptr);
    // Presents are counted from here on, so the checks do not depend on whether setting up the
    // surfaces already showed something.
    const int before = presenter->GetPresentCount();
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(presenter->GetPresentCount(), before + 1);
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = presenter->GetLastFrame(w, h);
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    // The presenter's frame is 32 bits with full alpha. The red field of 0xF800 is 31, its largest
    // value, and widens to 0xFF, not to 0xF8.
    EXPECT_EQ(frame[0], 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(primary, 7, 3), 0xF800u);

    // Held, a flip changes the primary but shows nothing until the pending area is presented.
    HoldPresents(primary, true);
    fx.fillColor = 0x001F; // blue
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(presenter->GetPresentCount(), before + 1);
    EXPECT_EQ(presenter->GetLastFrame(w, h)[0], 0xFFFF0000u);
    EXPECT_EQ(ReadPixel(primary, 7, 3), 0x001Fu);
    // Ending the hold and presenting the pending area add one present between them, and it shows
    // the blue that the primary has held since the flip.
    HoldPresents(primary, false);
    EXPECT_EQ(PresentPendingArea(primary), DD_OK);
    EXPECT_EQ(presenter->GetPresentCount(), before + 2);
    EXPECT_EQ(presenter->GetLastFrame(w, h)[0], 0xFF0000FFu);

    // Stays in force for all the presents after it, so both flips below meet a failing presenter.
    presenter->SetFailPresents(true);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // A held change whose present fails says so when it is presented.
    HoldPresents(primary, true);
    // Succeeds because a held flip does not reach the presenter; the failure comes out of
    // PresentPendingArea instead.
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    HoldPresents(primary, false);
    EXPECT_EQ(PresentPendingArea(primary), DDERR_SURFACELOST);
    back->Release();
    primary->Release();
}

TEST(DDrawSurface, VideoMemoryRunsOut)
{
    DesktopMode desktop;
    desktop.videoMemory = 100000;
    SetDesktopModeOverride(&desktop);
    Device device;
    DDSurfaceCaps2 caps;
    caps.caps = DDSCAPS_VIDEOMEMORY;
    uint32_t total = 0, free = 0;
    ASSERT_EQ(device.dd7->GetAvailableVidMem(&caps, &total, &free), DD_OK);
    EXPECT_EQ(total, 100000u);
    IDirectDrawSurface* s = device.Plain(100, 100, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY);
    ASSERT_EQ(device.dd7->GetAvailableVidMem(&caps, &total, &free), DD_OK);
    // The surface takes 100 * 100 * 4 = 40000 bytes for its pixels and more for the padding of its
    // rows, so less than 60000 must be left.
    EXPECT_LT(free, total - 40000u);
    DDSURFACEDESC desc;
    desc.flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // Even at two bytes a pixel this needs 80000 bytes, more than what the first surface left
    // over.
    desc.width = desc.height = 200;
    desc.caps.caps = DDSCAPS_VIDEOMEMORY;
    IDirectDrawSurface* big = nullptr;
    EXPECT_EQ(device.dd->CreateSurface(&desc, &big, nullptr), DDERR_OUTOFVIDEOMEMORY);
    s->Release();
    SetDesktopModeOverride(nullptr);
}

TEST(DDrawSurface, PresenterFitsTheFrameKeepingItsAspect)
{
    struct Case
    {
        // The frame's size, the window's size, and the rectangle expected. The smaller of the two
        // scales wins: for 1920 by 1080 they are 1.875 and 1.40625, so 1024 by 768 becomes 1440 by
        // 1080, and the 480 columns left over are split into 240 on each side.
        int w, h, ww, wh, x, y, rw, rh;
    };
    const Case cases[] = {
        {1024, 768, 1920, 1080, 240, 0, 1440, 1080}, // bars left and right
        {1024, 768, 1280, 1024, 0, 32, 1280, 960},   // bars above and below
        {1024, 768, 1024, 768, 0, 0, 1024, 768},
    };
    for (const Case& c : cases) {
        int x, y, w, h;
        Sdl2Presenter::FitRect(c.w, c.h, c.ww, c.wh, x, y, w, h);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(w, c.rw);
        EXPECT_EQ(h, c.rh);
    }
}

// Full screen without a blank of its own, a present waits for the next blank of the display's
// rate counted from the presenter's start: never a whole period, and at a blank not at all.
TEST(DDrawSurface, PresentWaitsForTheNextBlankOfTheDisplaysRate)
{
    struct Case
    {
        // Times are in milliseconds and the period is 1000 / rate. At 1055 with 60 Hz, 55 ms have
        // passed; three periods end at 50 and the fourth at 66.67, so 11.67 are left to wait.
        double now, origin;
        int rate;
        double wait;
    } const cases[] = {
        {1000.0, 1000.0, 60, 0.0},            // the first blank itself
        {1001.0, 1000.0, 60, 1000.0 / 60 - 1}, // just after it: the rest of the period
        {1055.0, 1000.0, 60, 200.0 / 3 - 55.0}, // three periods on, in the fourth
        {1050.0, 1000.0, 60, 0.0},             // three periods of 60 Hz, as near as doubles get
        {1040.0, 1000.0, 100, 0.0},           // four periods of 100 Hz exactly
        {1045.0, 1000.0, 100, 5.0},
        {1045.0, 1000.0, 0, 1000.0 - 45.0},   // a rate below 1 counts as 1 Hz
        {990.0, 1000.0, 60, 0.0},             // before the start: no wait
    };
    // At 1050 the elapsed 50 ms are three periods, but 1000 / 60 is not exact in a double. A
    // remainder a hair below a whole period must come out as no wait, not as 16.67 ms, and the
    // narrow tolerance would show the difference.
    for (const Case& c : cases)
        EXPECT_NEAR(Presenter::UntilNextBlank(c.now, c.origin, c.rate), c.wait, 1e-9)
            << c.now << " " << c.rate;
}

// A graphics card shows in the device folder by its driver's nodes; without one the presenter
// makes no renderer at all.
TEST(DDrawSurface, PresenterFindsAGraphicsCardByItsDeviceNodes)
{
    const struct
    {
        std::vector<std::string> nodes;
        bool card;
    } cases[] = {
        {{}, false},
        {{"null", "tty0", "dri/by-path/pci-0000:00:02.0-render"}, false},
        {{"nvidiactl", "nvidia-modeset"}, false},
        {{"dri/renderD128"}, true},
        {{"dri/card0"}, false}, // a display without drawing, such as a virtual machine's frame buffer
        {{"dri/card0", "dri/renderD128"}, true},
        {{"nvidia0", "nvidiactl"}, true},
    };
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("present_devices_" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        // Removes the nodes of the case before, which would otherwise count for this one too.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::string listed;
        for (const std::string& node : c.nodes) {
            // A node such as dri/renderD128 lies in a subfolder, and opening a file for writing
            // does not create the folders above it.
            std::filesystem::create_directories((folder / node).parent_path());
            // The nodes are plain empty files, so the answer can rest on their names and places
            // but not on opening a device.
            std::ofstream(folder / node) << "";
            listed += node + " ";
        }
        EXPECT_EQ(Sdl2Presenter::GraphicsCardPresent(folder.string()), c.card) << listed;
    }
    std::filesystem::remove_all(folder);
    // The folder has just been removed; a missing one has to give a plain no, since an exception
    // would fail the test.
    EXPECT_FALSE(Sdl2Presenter::GraphicsCardPresent(folder.string())) << "no such folder";
}

} // namespace
