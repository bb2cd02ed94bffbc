// The particle engine and device that test programs install for the effects they play, reading the
// shipped effect files of the source folder. The previous pair comes back when it goes.
#pragma once

#include "platform/particles/ParticleLibrary.h"
#include "platform/sys/Files.h"
#include "pyro/ApplicationParticles.h"
#include "pyro/CGraphics_DuzEze.h"

#include <gtest/gtest.h>

#include <string>

namespace testparticles {

class Installed
{
public:
    Installed()
        : mPreviousLibrary(PyroParticles::GetApplicationParticleLibrary()),
          mPreviousDevice(PyroParticles::GetApplicationParticleDevice())
    {
        mLibrary = PyroParticles::CreateParticleLibrary(0x1010A);
        mLibrary->Init(&mDevice);
        mLibrary->SetFileReader([](const std::string& path, std::string& bytes, std::string&) {
            return plat::ReadWholeFile(std::string(QUORVALE_SOURCE_DIR) + "/" + path, bytes);
        });
        PyroParticles::SetApplicationParticles(mLibrary, &mDevice);
    }
    ~Installed()
    {
        PyroParticles::SetApplicationParticles(mPreviousLibrary, mPreviousDevice);
        PyroParticles::DestroyParticleLibrary(mLibrary);
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

private:
    PyroParticles::IPyroParticleLibrary* mPreviousLibrary;
    PyroParticles::CGraphics_DuzEze* mPreviousDevice;
    PyroParticles::CGraphics_DuzEze mDevice{nullptr};
    PyroParticles::IPyroParticleLibrary* mLibrary = nullptr;
};

// For a whole test program: installed before the first test, while no application object made its
// own (an application sets and clears the pair itself).
class Environment : public ::testing::Environment
{
public:
    void SetUp() override { mInstalled = new Installed(); }
    void TearDown() override
    {
        delete mInstalled;
        mInstalled = nullptr;
    }

private:
    Installed* mInstalled = nullptr;
};

} // namespace testparticles
