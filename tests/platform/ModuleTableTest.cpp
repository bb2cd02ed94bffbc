/*
 * Checks name-based lookup in a table of modules: a module is loaded by name, an entry is fetched
 * from it by name, and both can be removed or replaced. The table outlives a single test, so the
 * fixture resets it after each one.
 */
#include "platform/audio/DirectSound.h"
#include "platform/sys/ModuleTable.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct ModuleTable : ::testing::Test
{
    void TearDown() override { ResetModules(); }
};

TEST_F(ModuleTable, DirectSoundIsBuiltIn)
{
    ModuleHandle m = LoadModule("DSound.DLL");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetModuleProc(m, "DirectSoundCreate"), reinterpret_cast<ModuleProc>(&DirectSoundCreate));
    // The module was found under mixed case, but an entry name must match in exact case.
    EXPECT_EQ(GetModuleProc(m, "directsoundcreate"), nullptr);
    EXPECT_EQ(LoadModule("nosuch.dll"), nullptr);
    EXPECT_EQ(GetModuleProc(nullptr, "DirectSoundCreate"), nullptr);
    FreeModule(m);
}

TEST_F(ModuleTable, RemovedModulesAndEntriesAreMissing)
{
    // The handle is taken before the removal, so the null below shows that removing an entry
    // reaches handles already given out.
    ModuleHandle before = LoadModule("dsound.dll");
    RemoveModuleProc("dsound.dll", "DirectSoundCreate");
    EXPECT_EQ(GetModuleProc(before, "DirectSoundCreate"), nullptr);
    RemoveModule("dsound.dll");
    EXPECT_EQ(LoadModule("dsound.dll"), nullptr);
    ResetModules();
    EXPECT_NE(GetModuleProc(LoadModule("dsound.dll"), "DirectSoundCreate"), nullptr);
}

int gFakeCalls = 0;
HRESULT FakeCreate(const void*, IDirectSound** out, void*)
{
    ++gFakeCalls;
    *out = nullptr;
    return DSERR_NODRIVER;
}

TEST_F(ModuleTable, InstalledFakeReplacesTheModule)
{
    InstallModule("dsound.dll", {{"DirectSoundCreate", reinterpret_cast<ModuleProc>(&FakeCreate)}});
    auto create = reinterpret_cast<HRESULT (*)(const void*, IDirectSound**, void*)>(
        GetModuleProc(LoadModule("dsound.dll"), "DirectSoundCreate"));
    ASSERT_NE(create, nullptr);
    IDirectSound* ds = nullptr;
    EXPECT_EQ(create(nullptr, &ds, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(gFakeCalls, 1);
}

} // namespace
