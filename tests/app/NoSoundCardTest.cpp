// A start on a machine without a sound card, in a window on a virtual X server with the real audio
// output: the program says once that there is no audio device, and the sound library under it
// prints none of its own errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";
const std::string kOnVirtualX = "'" + (fs::path(QUORVALE_SOURCE_DIR) / "tests" / "xvfb-run.sh").string() + "' ";

size_t Count(const std::string& text, const std::string& part)
{
    size_t times = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++times;
    return times;
}

// The sound library is made to find no device whatever the machine has: its configuration is an
// empty file, so it knows no card and no default device, and SDL is held to that library (no
// sound server in between).
TEST(NoSoundCard, the_start_says_so_once_without_the_librarys_own_lines_xvfb)
{
    ASSERT_EQ(std::system("command -v Xvfb xauth >/dev/null 2>&1"), 0)
        << "Xvfb or xauth is not installed (scripts/deps.sh installs them)";
    const fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" / ("NoSoundCard_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(folder / "empty.conf").close();
    fs::create_directories(folder / "data" / "Quorvale");
    std::ofstream(folder / "data" / "Quorvale" / "config.ini") << "ScreenMode=0\r\n";
    const fs::path log = folder / "stderr.txt";
    const std::string cmd =
        "cd '" + std::string(QUORVALE_SOURCE_DIR) +
        "' && QUORVALE_HEADLESS=0 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" SDL_AUDIODRIVER=alsa AUDIODEV=default "
        "ALSA_CONFIG_PATH='" + (folder / "empty.conf").string() + "' XDG_DATA_HOME='" + (folder / "data").string() +
        "' XDG_RUNTIME_DIR='" + (folder / "runtime").string() + "' " + kOnVirtualX + "'" + kProgram.string() +
        "' --frames 30 2>'" + log.string() + "'";
    const int status = std::system(cmd.c_str());
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    const std::string errors = text.str();
    fs::remove_all(folder);
    ASSERT_TRUE(WIFEXITED(status)) << errors;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(Count(errors, "No audio device ("), 1u) << errors;
    EXPECT_NE(errors.find("); sound and music are off\n"), std::string::npos) << errors;
    // The library's printer starts each of its lines so.
    EXPECT_EQ(Count(errors, "ALSA lib "), 0u) << errors;
}

} // namespace
