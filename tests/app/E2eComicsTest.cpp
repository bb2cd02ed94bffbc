// The real program's first start with a fresh player: Play brings the opening comics, which plays
// through its pages without a click and hands over to the world map; the next start of the program
// with the same data goes from Play straight to the map. The runs are driven by step files
// (`quorvale --steps`).
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";

class QuorvaleRun : public ::testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" / ("ComicsRun_" + std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path runtime = folder / "runtime";
    fs::path log = folder / "stderr.txt";

    QuorvaleRun()
    {
        fs::remove_all(folder);
        fs::create_directories(data);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~QuorvaleRun() override { fs::remove_all(folder); }

    // The step runner of the program arrives with the main road's steps.
    static bool HasStepRunner() { return fs::exists(fs::path(QUORVALE_TEST_DATA) / "app" / "main_road.steps"); }

    int Run(const std::string& steps)
    {
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                                "' --frames 30000 --steps '" + (fs::path(QUORVALE_TEST_DATA) / "app" / steps).string() +
                                "' 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() { return testrun::ReadText(log); }
};

TEST_F(QuorvaleRun, e2e_first_start_comics)
{
    if (!HasStepRunner())
        GTEST_SKIP() << "quorvale --steps is not there yet";
    ASSERT_EQ(Run("first_start_comics.steps"), 0) << Log();
    const std::string first = Log();
    const size_t comics = first.find("screen: ComicsMenu");
    const size_t map = first.find("screen: MapMenu");
    ASSERT_NE(comics, std::string::npos) << first;
    ASSERT_NE(map, std::string::npos) << "the map follows the last page: " << first;
    EXPECT_LT(comics, map);
    EXPECT_EQ(first.find("screen: ComicsMenu", comics + 1), std::string::npos) << "one comics";
    const std::string profile = testrun::ReadText(data / "Quorvale" / "profile_ABC.dat");
    ASSERT_GT(profile.size(), 1173u);
    EXPECT_EQ(profile[1173], 1) << "the comics-seen flag";

    ASSERT_EQ(Run("second_start.steps"), 0) << Log();
    const std::string second = Log();
    EXPECT_EQ(second.find("screen: ComicsMenu"), std::string::npos) << second;
    EXPECT_NE(second.find("screen: MapMenu"), std::string::npos) << second;
}

} // namespace
