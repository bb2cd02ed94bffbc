// The 3-D capability test: identity, video memory, card lists, the device of its own and the five
// drawn scenes.
#include "duzeze/appframework/display/D3DTester.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/D3DInterface.h"
#include "duzeze/appframework/display/DirectXErrorString.h"

#include "platform/d3d/IDirect3D7.h"
#include "platform/d3d/IDirect3D8.h"
#include "platform/d3d/IDirect3DDevice7.h"
#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/DirectDraw.h"
#include "platform/ddraw/Presenter.h"
#include "platform/sys/Files.h"
#include "platform/sys/ModuleTable.h"

#include <cstring>
#include <ctime>

namespace Kit {

// Set by Init from the formats the device offers and read by every scene. It must keep matching
// the format of the textures Init created, because it selects the upload routine.
bool gTest3DTextures32 = false;

namespace detail {

// Taking the pointer by reference lets it be nulled here, so releasing twice is harmless.
template <typename T> void ReleaseTest(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

plat::HRESULT OnTestTextureFormat(plat::DDPixelFormat* format, void* context)
{
    // Each offered format is ORed as one bit into the caller's word, and returning D3DENUMRET_OK
    // keeps the enumeration going to the next format.
    if (format && context) *static_cast<uint32_t*>(context) |= uint32_t(TextureFormatFromPixelFormat(*format));
    return plat::D3DENUMRET_OK;
}

// The year of a file's last write; 0 when it cannot be read.
uint32_t FileYear(const std::string& path)
{
    const int64_t seconds = GetFileDate(path);
    if (seconds <= 0) return 0;
    const std::time_t t = std::time_t(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts)) return 0;
    // tm_year counts from 1900.
    return uint32_t(parts.tm_year + 1900);
}

} // namespace detail

// The three outputs are written only on success, so after false the caller still has its old
// values and can ask DirectDraw instead.
bool GetD3D8AdapterIdentifier(plat::DDGuid& guid, std::string& driver, std::string& description)
{
    const plat::ModuleHandle module = plat::LoadModule("d3d8.dll");
    if (!module) return false;
    auto create = reinterpret_cast<plat::Direct3DCreate8Proc>(plat::GetModuleProc(module, "Direct3DCreate8"));
    bool ok = false;
    plat::IDirect3D8* d3d = create ? create(plat::D3D_SDK_VERSION_8) : nullptr;
    if (d3d) {
        plat::D3DADAPTER_IDENTIFIER8 identifier;
        if (!plat::Failed(d3d->GetAdapterIdentifier(plat::D3DADAPTER_DEFAULT, plat::D3DENUM_NO_WHQL_LEVEL,
                                                     &identifier))) {
            guid = identifier.DeviceIdentifier;
            // The fixed arrays are terminated by force, since the string assignments below read up
            // to the first zero byte.
            identifier.Driver[sizeof(identifier.Driver) - 1] = 0;
            identifier.Description[sizeof(identifier.Description) - 1] = 0;
            driver = identifier.Driver;
            description = identifier.Description;
            ok = true;
        }
        // The interface must be released before the module goes, as its code lives in that module.
        d3d->Release();
    }
    plat::FreeModule(module);
    return ok;
}

D3DTester::~D3DTester()
{
    Cleanup();
}

// Both limits are in megabytes and are read during Init, so they have to be set before Run.
void D3DTester::SetVidMemoryThresholds(uint32_t minimumMB, uint32_t recommendedMB)
{
    mMinVidMemory = minimumMB;
    mRecommendedVidMemory = recommendedMB;
}

// Turns a failed call into a TestException that names the step. Init, BlendTest and TestClipping
// catch it and store its text as the failure reason, so calls to this belong inside their try
// blocks or in helpers they call.
void D3DTester::CheckHr(plat::HRESULT result, const std::string& step)
{
    if (plat::Failed(result)) throw TestException("DXError - " + step + ": " + GetDirectXErrorString(result));
}

// The fixed false lets a caller stop with one return statement. A later failure replaces the text
// of an earlier one.
bool D3DTester::Fail(const std::string& text)
{
    mFailureReason = text;
    return false;
}

// Returns true because a warning does not stop the test; only the last warning text is kept.
bool D3DTester::Warn(const std::string& text)
{
    mWarning = text;
    return true;
}

void D3DTester::Run(plat::Window* window, plat::IDirectDraw7* dd)
{
    // Cleanup runs whether or not Init succeeded, which matters because a failing Init leaves the
    // objects it had already made. The failure and warning texts outlive it.
    if (Init(window, dd)) RunTests();
    Cleanup();
}

bool D3DTester::Init(plat::Window* window, plat::IDirectDraw7* dd)
{
    try {
        Cleanup();
        mDriverYear = 0;
        if (dd) {
            // Cleanup releases mDD in either case, so a borrowed interface needs a reference of
            // its own here or the caller would lose theirs.
            dd->AddRef();
            mDD = dd;
        } else {
            const plat::ModuleHandle module = plat::LoadModule("ddraw.dll");
            auto create = reinterpret_cast<plat::DirectDrawCreateExProc>(
                plat::GetModuleProc(module, "DirectDrawCreateEx"));
            if (!create) return Fail("No DirectDrawCreateEx");
            void* object = nullptr;
            CheckHr(create(nullptr, &object, plat::IID_IDirectDraw7, nullptr), "DirectDrawCreateEx");
            mDD = static_cast<plat::IDirectDraw7*>(object);
        }

        // The Direct3D 8 identity is preferred; DirectDraw's own is the fallback when that module
        // or its adapter query is not available.
        if (!GetD3D8AdapterIdentifier(mCardGuid, mDriverName, mCardDescription)) {
            plat::DDDEVICEIDENTIFIER2 identifier;
            CheckHr(mDD->GetDeviceIdentifier(&identifier, 0), "GetDeviceIdentifier");
            identifier.szDriver[sizeof(identifier.szDriver) - 1] = 0;
            identifier.szDescription[sizeof(identifier.szDescription) - 1] = 0;
            mCardGuid = identifier.guidDeviceIdentifier;
            mDriverName = identifier.szDriver;
            mCardDescription = identifier.szDescription;
        }

        // The desktop's own frame buffer counts in.
        const plat::DesktopMode desktop = plat::GetDesktopMode();
        plat::DDSurfaceCaps2 caps;
        caps.caps = plat::DDSCAPS_VIDEOMEMORY;
        uint32_t total = 0;
        const plat::HRESULT memory = mDD->GetAvailableVidMem(&caps, &total, nullptr);
        if (plat::Failed(memory)) {
            Warn("GetAvailableVidMem failed: " + GetDirectXErrorString(memory));
        } else {
            // Bytes are shifted by 20 to get megabytes. A 1024 x 768 desktop at 32 bits is 4 *
            // 1024 * 768 = 3145728 bytes; with 13631488 bytes free the sum is 16777216, or 16 MB.
            const uint32_t megabytes =
                (uint32_t(desktop.bitsPerPixel) / 8 * uint32_t(desktop.width) * uint32_t(desktop.height) + total) >>
                20;
            if (megabytes < mMinVidMemory) return Fail("Not enough video memory.");
            if (megabytes < mRecommendedVidMemory) Warn("Low video memory.");
        }
        // These two warnings never reach the verdict.
        mFailureReason.clear();
        mWarning.clear();

        std::string driverPath = mDriverName;
        // A bare file name is looked up in the system directory, while a name that already has a
        // separator is used as it stands. It also stays bare if the directory is empty or has 260
        // characters or more.
        if (driverPath.find('/') == std::string::npos && driverPath.find('\\') == std::string::npos) {
            const std::string system = plat::GetSystemDirectoryPath();
            if (!system.empty() && system.size() < 260) driverPath = AddTrailingSlash(system) + driverPath;
        }
        // This has to come before IsCardSupported, which falls back on the year when no accepting
        // list exists.
        mDriverYear = detail::FileYear(driverPath);

        // An unlisted card only earns a warning; the drawn scenes still decide.
        if (!IsCardSupported(mCardDescription))
            Warn(FormatString("Unsupported video card: %s", mCardDescription.c_str()));

        void* object = nullptr;
        CheckHr(mDD->QueryInterface(plat::IID_IDirect3D7, &object), "QueryInterface IID_IDirect3D7");
        mD3D = static_cast<plat::IDirect3D7*>(object);
        // DirectDraw wants the cooperative level set before surfaces are created. The normal level
        // leaves the display mode alone.
        CheckHr(mDD->SetCooperativeLevel(window, plat::DDSCL_NORMAL), "SetCooperativeLevel");

        plat::DDSURFACEDESC2 desc;
        desc.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT;
        // 100 x 100 is enough: the scenes draw one 64 x 64 piece and compare at most 62 x 62
        // pixels.
        desc.width = 100;
        desc.height = 100;
        desc.caps.caps = plat::DDSCAPS_OFFSCREENPLAIN | plat::DDSCAPS_3DDEVICE;
        CheckHr(mDD->CreateSurface(&desc, &mRenderTarget, nullptr), "CreateSurface (Primary)");
        // The picture takes the size of the surface actually made, so the read-back covers the
        // whole render target.
        plat::DDSURFACEDESC2 made;
        if (!plat::Failed(mRenderTarget->GetSurfaceDesc(&made)))
            mPicture.Create(int32_t(made.width), int32_t(made.height));

        // Only the hardware device is asked for; if it cannot be created, the test ends here as
        // failed.
        CheckHr(mD3D->CreateDevice(plat::IID_IDirect3DHALDevice, mRenderTarget, &mDevice), "CreateDevice");

        uint32_t formats = 0;
        CheckHr(mDevice->EnumTextureFormats(&detail::OnTestTextureFormat, &formats), "EnumTextureFormats");
        // 32-bit textures are preferred. Without them the test warns and goes on with 4444, and it
        // fails only when both are absent.
        if (formats & uint32_t(TextureFormat::A8R8G8B8)) {
            gTest3DTextures32 = true;
        } else {
            Warn("A8R8G8B8 texture format not supported.");
            if (!(formats & uint32_t(TextureFormat::A4R4G4B4)))
                return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
            gTest3DTextures32 = false;
        }

        plat::DDSURFACEDESC2 tex;
        tex.flags = plat::DDSD_CAPS | plat::DDSD_WIDTH | plat::DDSD_HEIGHT | plat::DDSD_PIXELFORMAT;
        // The side must stay 64, the piece size that Draw steps by and DrawPiece divides its
        // texture coordinates by.
        tex.width = 64;
        tex.height = 64;
        tex.caps.caps = plat::DDSCAPS_TEXTURE;
        // Managed textures let Direct3D move them into video memory as needed.
        tex.caps.caps2 = plat::DDSCAPS2_TEXTUREMANAGE;
        PixelFormatForTexture(gTest3DTextures32 ? TextureFormat::A8R8G8B8 : TextureFormat::A4R4G4B4, tex.pixelFormat);
        CheckHr(mDD->CreateSurface(&tex, &mTexture1, nullptr), "CreateSurface (TextureSurface1)");
        CheckHr(mDD->CreateSurface(&tex, &mTexture2, nullptr), "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        // What was created so far stays in the members until Cleanup.
        return Fail(e.Text());
    }
}

// The rejecting list is asked first and wins. If the accepting list exists its answer is final,
// even when it is no; only without it do the driver's year and then the maker's name decide.
bool D3DTester::IsCardSupported(const std::string& description)
{
    // Regular files only: a FIFO or a device in a list's place is never waited on or read.
    if (std::FILE* refused = plat::OpenFile("vhwb.dat", "r")) {
        const bool listed = FileListsCard(refused, description);
        std::fclose(refused);
        if (listed) return false;
    }
    if (std::FILE* accepted = plat::OpenFile("vhw.dat", "r")) {
        const bool listed = FileListsCard(accepted, description);
        std::fclose(accepted);
        return listed;
    }
    // An unreadable driver file has year 0 and so falls through to the name check.
    if (mDriverYear >= 2002) return true;
    // The search gives a position, so 0 is a match at the start. The space after "ati" keeps words
    // such as "compatible" from matching.
    return StringFindNoCase(description, "nvidia") >= 0 || StringFindNoCase(description, "radeon") >= 0 ||
           StringFindNoCase(description, "ati ") >= 0;
}

// Each line is one entry, and it matches when it occurs anywhere in the card's description,
// regardless of case.
bool D3DTester::FileListsCard(std::FILE* file, const std::string& description)
{
    char line[4000];
    for (;;) {
        if (std::feof(file)) return false;
        // fgets returns at most 3999 characters, so a longer line is looked up in parts, each as
        // an entry of its own.
        if (!std::fgets(line, sizeof(line), file)) return false;
        // fgets keeps the line end, which would stop an entry from being found in the description.
        const std::string entry = Trim(std::string(line));
        if (!entry.empty() && StringFindNoCase(description, entry) >= 0) return true;
    }
}

// Serves Init, Run and the destructor, so it must cope with members that are already null. The
// card's identity, the driver year, the texts and the picture are kept.
void D3DTester::Cleanup()
{
    detail::ReleaseTest(mDD);
    detail::ReleaseTest(mD3D);
    detail::ReleaseTest(mDevice);
    detail::ReleaseTest(mRenderTarget);
    detail::ReleaseTest(mTexture1);
    detail::ReleaseTest(mTexture2);
}

bool D3DTester::RunTests()
{
    // The chain stops at the first scene that returns false. Scenes that only warn return true, so
    // the later ones still run.
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() && TestAlphaModulate() && TestClipping();
}

// Opens the scene, which the caller must close with EndScene. Render states persist on the device,
// so each scene sets its own blend factors again.
void D3DTester::BeginTest(uint32_t srcBlend, uint32_t destBlend, const char* srcStep, const char* destStep)
{
    mDevice->BeginScene();
    // Opaque black gives the blends a known starting value: in the additive scene, 0 + 0x40 + 0x40
    // makes the expected 0x80.
    CheckHr(mDevice->Clear(0, nullptr, plat::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), "Clear");
    CheckHr(mDevice->SetRenderState(plat::D3DRENDERSTATE_ALPHABLENDENABLE, 1), "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    CheckHr(mDevice->SetRenderState(plat::D3DRENDERSTATE_SRCBLEND, srcBlend), srcStep);
    CheckHr(mDevice->SetRenderState(plat::D3DRENDERSTATE_DESTBLEND, destBlend), destStep);
    // Without culling, the winding of the quad's triangles does not matter.
    CheckHr(mDevice->SetRenderState(plat::D3DRENDERSTATE_CULLMODE, plat::D3DCULL_NONE), "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
}

// Draws two plain squares on the same spot, the second blended over the first, then reads the
// target back and compares its corner with the expected colour. A wrong colour fails the test; an
// uneven but close one only warns.
bool D3DTester::BlendTest(uint32_t srcBlend, uint32_t destBlend, const char* srcStep, const char* destStep,
                          bool modulate, uint32_t first, uint32_t firstVertex, uint32_t second,
                          uint32_t secondVertex, uint32_t expected, const char* failure, const char* warning)
{
    try {
        BeginTest(srcBlend, destBlend, srcStep, destStep);
        // This state is not put back, so TestClipping runs with it too. Its texels and vertices
        // are fully opaque, so the product is the same alpha.
        if (modulate)
            CheckHr(mDevice->SetTextureStageState(0, plat::D3DTSS_ALPHAOP, plat::D3DTOP_MODULATE),
                    "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
        D3DTestImage piece;
        piece.Create(64, 64);
        piece.FillRect(0, 0, 64, 64, first);
        piece.Draw(mDevice, mTexture1, 0, 0, firstVertex, gTest3DTextures32);
        // Draw has already copied the first colour into the texture and issued the quad, so the
        // same buffer can be refilled.
        piece.FillRect(0, 0, 64, 64, second);
        piece.Draw(mDevice, mTexture1, 0, 0, secondVertex, gTest3DTextures32);
        // The scene is closed before the target is locked for reading, so the drawing is complete.
        mDevice->EndScene();
        CopyPrimary();
        int32_t count = 0;
        const bool uniform = mPicture.CheckUniformColor(expected, count, 10, 10);
        if (count > 0) return Fail(failure);
        if (!uniform) return Warn(warning);
        return true;
    } catch (const TestException& e) {
        // A throw in the middle of drawing leaves the scene open, so it is closed here.
        mDevice->EndScene();
        return Fail(e.Text());
    }
}

bool D3DTester::TestAlphaBlend()
{
    // Half-transparent red over blue gives about 0x80007F. With 4444 texels alpha 0x80 becomes
    // 8/15, which gives about 0x880077: 9 and 8 off, a squared distance of 145, still accepted.
    // Unblended red would be at 32513.
    return BlendTest(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                     "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", false, 0xFF0000FFu, 0xFFFFFFFFu, 0x80FF0000u,
                     0xFFFFFFFFu, 0x7F007Fu, "Alpha blend Not Supported", "Alpha blend test not uniform.");
}

bool D3DTester::TestAdditiveBlend()
{
    // 0x40 + 0x40 gives 0x80 in each channel. If the second square merely replaced the first, each
    // channel would be 64 short, a squared distance of 12288.
    return BlendTest(plat::D3DBLEND_ONE, plat::D3DBLEND_ONE, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE",
                     "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false, 0xFF404040u, 0xFFFFFFFFu, 0xFF404040u,
                     0xFFFFFFFFu, 0x808080u, "Additive blend not supported.", "Additive blend test not uniform.");
}

bool D3DTester::TestAlphaAddBlend()
{
    // The second square's 0x80 is halved by its alpha to about 0x40 and added to the first 0x40. A
    // device that ignored the alpha would reach 0xC0.
    return BlendTest(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_ONE, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                     "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false, 0xFF404040u, 0xFFFFFFFFu, 0x80808080u,
                     0xFFFFFFFFu, 0x808080u, "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.");
}

bool D3DTester::TestAlphaModulate()
{
    // The second texel is opaque red and the half alpha sits in the vertex colour, so the expected
    // mix appears only if the two alphas are multiplied: 0xFF times 0x80 gives 0x80.
    return BlendTest(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                     "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", true, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u,
                     0x80FFFFFFu, 0x7F007Fu, "AlphaModulated blend not supported.",
                     "AlphaModulated blend test not uniform.");
}

bool D3DTester::TestClipping()
{
    try {
        BeginTest(plat::D3DBLEND_SRCALPHA, plat::D3DBLEND_INVSRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                  "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
        D3DTestImage piece;
        piece.Create(64, 64);
        piece.FillStripes();
        // The square hangs 2 pixels over the left and top edges. Column 0 then shows texel 2; the
        // shift is even, so the stripes keep their parity for the check.
        piece.Draw(mDevice, mTexture1, -2, -2, 0xFFFFFFFFu, gTest3DTextures32);
        mDevice->EndScene();
        CopyPrimary();
        // 64 - 2 = 62 rows and columns remain visible. Wrong stripes only warn, whereas a failed
        // device call fails the test.
        if (mPicture.CountStripeErrors(62, 62, 0, 0) > 0) Warn("Clip problem detected.");
        return true;
    } catch (const TestException& e) {
        mDevice->EndScene();
        return Fail(e.Text());
    }
}

// Reads mRenderTarget back into mPicture, which the scene's comparison then uses. A failure
// throws, so it must be called inside a try block.
void D3DTester::CopyPrimary()
{
    plat::DDSURFACEDESC2 desc;
    CheckHr(mRenderTarget->Lock(nullptr, &desc, plat::DDLOCK_WAIT, nullptr), "CopyPrimary Lock");
    // The depth selects the word size for the copy; the channel layout is taken from the surface's
    // masks.
    switch (desc.pixelFormat.rgbBitCount) {
    case 32:
        CopySurface32ToTestImage(mPicture, desc);
        break;
    case 16:
        CopySurface16ToTestImage(mPicture, desc);
        break;
    case 24:
        // Both throwing cases unlock first, since the exception skips the Unlock at the end and
        // the target would stay locked.
        mRenderTarget->Unlock(nullptr);
        throw TestException("Can't test 24-bit mode.");
    default:
        mRenderTarget->Unlock(nullptr);
        throw TestException("Invalid Color Depth");
    }
    mRenderTarget->Unlock(nullptr);
}

} // namespace Kit
