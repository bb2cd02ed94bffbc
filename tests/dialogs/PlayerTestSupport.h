// Helpers for the player-data tests: a fresh per-user data folder with a sentinel file beside it,
// an application that records error boxes, and whole-file byte access.
#pragma once

#include "tests/appframework/AppTestSupport.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace playertest {

using Bytes = std::vector<uint8_t>;

inline Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes Fixture(const std::string& name)
{
    return ReadBytes(std::filesystem::path(QUORVALE_TEST_DATA) / "player" / name);
}

// A fresh folder below the build folder holding "data/" (the per-user data folder for the test's
// life) and "sentinel.dat" beside it.
class DataFolder
{
public:
    DataFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mRoot = std::filesystem::path(QUORVALE_BINARY_DIR) / "test_player" /
                (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(::getpid()));
        std::filesystem::remove_all(mRoot);
        std::filesystem::create_directories(mRoot / "data");
        WriteBytes(mRoot / "sentinel.dat", {1, 2, 3});
        mPrevious = GetAppDataFolder();
        SetAppDataFolder((mRoot / "data").string() + "/");
    }
    ~DataFolder() { SetAppDataFolder(mPrevious); }
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    std::filesystem::path Root() const { return mRoot; }
    std::filesystem::path Data() const { return mRoot / "data"; }
    std::filesystem::path operator/(const std::string& name) const { return Data() / std::filesystem::u8path(name); }
    // Every entry below the root except the data folder's contents, with sizes.
    std::vector<std::string> OutsideEntries() const
    {
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(mRoot))
            entries.push_back(entry.path().filename().string() + ":" +
                              (entry.is_regular_file() ? std::to_string(entry.file_size()) : "dir"));
        std::sort(entries.begin(), entries.end());
        return entries;
    }

private:
    std::filesystem::path mRoot;
    std::string mPrevious;
};

// The application object the player code reports through, with its error boxes recorded.
struct RecordingApp
{
    Kit::AppBase app;
    apptest::BoxRecorder boxes;

    // The texts of the boxes shown so far.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const std::string& box : boxes.boxes)
            texts.push_back(box.substr(box.find('|') + 1));
        return texts;
    }
};

} // namespace playertest
