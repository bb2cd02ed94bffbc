// Runs a test with the working folder at a content root: the fixture one, or a fresh folder the
// test writes its own files into.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testing_content {

class ContentRoot
{
public:
    // Switches to an existing folder.
    explicit ContentRoot(const std::filesystem::path& folder) : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    // A fresh, empty folder below the build folder, named after the running test.
    static std::filesystem::path Fresh()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::filesystem::path folder =
            std::filesystem::path(QUORVALE_BINARY_DIR) / "test_content" /
            (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }
    ~ContentRoot() { std::filesystem::current_path(mPrevious); }

    // Writes a file below the current root, making its folders.
    static void Write(const std::string& relative, const std::string& text)
    {
        std::filesystem::path path(relative);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    static std::filesystem::path Fixture() { return std::filesystem::path(QUORVALE_TEST_DATA) / "levels"; }

private:
    std::filesystem::path mPrevious;
};

} // namespace testing_content
