// Names of DirectX result codes.
#include "duzeze/appframework/display/DirectXErrorString.h"

#include <gtest/gtest.h>

namespace {

// A code without a name comes back as lower-case hexadecimal, with no prefix and no padding: 1
// gives "1" and 0x887602B4 gives "887602b4". Zero counts as such a code.
TEST(DxErrorNames, KnownCodesAndTheRest)
{
    // Some values are shared by several DirectX names, and the table fixes which one is returned:
    // 0x80004002 is also E_NOINTERFACE but must read DSERR_NOINTERFACE.
    const std::pair<uint32_t, const char*> cases[] = {
        {0x887601C2u, "DDERR_SURFACELOST"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x80004002u, "DSERR_NOINTERFACE"},
        {0x80004005u, "DSERR_GENERIC"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        {0x88760091u, "DDERR_INVALIDPIXELFORMAT"},
        {0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887800AAu, "DSERR_UNINITIALIZED"},
        {0u, "0"},
        {1u, "1"},
        {0x887602B4u, "887602b4"},
        {0x88760000u, "88760000"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(Kit::GetDirectXErrorString(int32_t(code)), name) << std::hex << code;
}

} // namespace
