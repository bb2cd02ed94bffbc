// Runs script tests in the fixture content root (tests/data/effects), with fatal data errors thrown
// as exceptions and the script cache emptied, so every test reads its files afresh.
#pragma once

#include "tavro/FatalDataError.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testing_effects {

class ScriptFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(std::filesystem::path(QUORVALE_TEST_DATA) / "effects");
        mHook = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
        Kit::XmlEffect::ClearScriptCache();
    }
    void TearDown() override
    {
        Kit::XmlEffect::ClearScriptCache();
        Kit::SetFatalDataErrorHook(mHook);
        std::filesystem::current_path(mPrevious);
    }

    // The message of the fatal data error that call raises ("" when none).
    template <class Call> static std::string FatalMessage(Call call)
    {
        try {
            call();
        } catch (const Kit::FatalDataException& e) {
            return e.what();
        }
        return "";
    }

private:
    std::filesystem::path mPrevious;
    Kit::FatalDataErrorHook mHook = nullptr;
};

} // namespace testing_effects
