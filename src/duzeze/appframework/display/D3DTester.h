// The 3-D capability test: identifies the card, measures video memory, consults the card lists,
// draws five small scenes through a device of its own and compares what it reads back.
#pragma once

#include "duzeze/appframework/display/D3DTestImage.h"

#include "platform/ddraw/DDrawTypes.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

namespace plat {
class IDirect3D7;
class IDirect3DDevice7;
class IDirectDraw7;
class IDirectDrawSurface7;
class Window;
} // namespace plat

namespace Kit {

// True when the test's device offers A8R8G8B8 textures (else its textures are A4R4G4B4).
extern bool gTest3DTextures32;

class D3DTester
{
public:
    // A failure reason to record.
    class TestException : public std::exception
    {
    public:
        explicit TestException(std::string text) : mText(std::move(text)) {}
        const char* what() const noexcept override { return mText.c_str(); }
        const std::string& Text() const { return mText; }

    private:
        std::string mText;
    };

    plat::IDirect3DDevice7* mDevice = nullptr;
    plat::IDirectDraw7* mDD = nullptr;
    plat::IDirectDrawSurface7* mRenderTarget = nullptr;
    plat::IDirectDrawSurface7* mTexture1 = nullptr;
    plat::IDirectDrawSurface7* mTexture2 = nullptr;
    plat::IDirect3D7* mD3D = nullptr;
    plat::DDGuid mCardGuid;
    std::string mDriverName;
    std::string mCardDescription;
    D3DTestImage mPicture;
    std::string mFailureReason;
    std::string mWarning;
    uint32_t mMinVidMemory = 0;
    uint32_t mRecommendedVidMemory = 0;
    uint32_t mDriverYear = 0;

    D3DTester() = default;
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;
    virtual ~D3DTester();

    void SetVidMemoryThresholds(uint32_t minimumMB, uint32_t recommendedMB);
    void Run(plat::Window* window, plat::IDirectDraw7* dd);
    bool PassedWithoutWarning() const { return mFailureReason.empty() && mWarning.empty(); }

    bool Init(plat::Window* window, plat::IDirectDraw7* dd);
    bool RunTests();
    bool TestAlphaBlend();
    bool TestAdditiveBlend();
    bool TestAlphaAddBlend();
    bool TestAlphaModulate();
    bool TestClipping();
    void CopyPrimary();
    bool IsCardSupported(const std::string& description);
    static bool FileListsCard(std::FILE* file, const std::string& description);
    void Cleanup();
    bool Fail(const std::string& text);
    bool Warn(const std::string& text);
    static void CheckHr(plat::HRESULT result, const std::string& step);

private:
    // One blend test of the table.
    bool BlendTest(uint32_t srcBlend, uint32_t destBlend, const char* srcStep, const char* destStep,
                   bool modulate, uint32_t first, uint32_t firstVertex, uint32_t second, uint32_t secondVertex,
                   uint32_t expected, const char* failure, const char* warning);
    // Steps 1 and 2 of every test.
    void BeginTest(uint32_t srcBlend, uint32_t destBlend, const char* srcStep, const char* destStep);
};

// The adapter identity through "d3d8.dll"; false when any step fails.
bool GetD3D8AdapterIdentifier(plat::DDGuid& guid, std::string& driver, std::string& description);

} // namespace Kit
