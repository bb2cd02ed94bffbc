// imagegen: the pictures of res/ are exactly what the descriptions give, and a malformed
// description stops it with its line number.
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(QUORVALE_BINARY_DIR) / "tools/imagegen";
const fs::path kSource = QUORVALE_SOURCE_DIR;

std::string RunTool(const std::string& args, int& status)
{
    return testrun::RunCommand(kTool.string() + " " + args + " 2>&1", status);
}

class ImageGen : public testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("imagegen_" + std::to_string(::getpid()));
    ImageGen() { fs::create_directories(folder); }
    ~ImageGen() override { fs::remove_all(folder); }
};

TEST_F(ImageGen, TheContentPicturesAreWhatTheDescriptionsGive)
{
    int status = 0;
    RunTool((kSource / "tools/imagegen/art.txt").string() + " " + folder.string(), status);
    ASSERT_EQ(status, 0);
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++count;
        const fs::path committed = kSource / "res" / fs::relative(entry.path(), folder);
        EXPECT_EQ(testrun::ReadText(entry.path()), testrun::ReadText(committed)) << committed << " is not what imagegen makes";
    }
    EXPECT_GT(count, 0);
}

TEST_F(ImageGen, AMalformedLineStopsWithItsNumber)
{
    struct Case
    {
        const char* script;
        const char* message;
    } cases[] = {
        {"image a.png 4 4\nrect 0 0 2\n", "line 2"},
        {"image a.png 4 4\nfill #12345\n", "line 2: bad colour"},
        {"# a comment\nrect 0 0 1 1 #FFFFFF\n", "line 2: rect before any image"},
        {"image ../a.png 4 4\n", "line 1"},
        {"image a.png 4 4\nspiral 1 2\n", "line 2: unknown command"},
    };
    for (const Case& c : cases) {
        const fs::path script = folder / "art.txt";
        std::ofstream(script) << c.script;
        int status = 0;
        const std::string out = RunTool(script.string() + " " + (folder / "out").string(), status);
        EXPECT_NE(status, 0) << c.script;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(folder / "a.png"));
    }
}

} // namespace
