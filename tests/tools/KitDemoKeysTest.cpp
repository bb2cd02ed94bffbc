// kitdemo with scripted keys: the debug keys write a screenshot of the demo's frame and the
// image-list dump into the per-user folder.
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs kitdemo once as a child process, with its per-user data folder redirected into the build
// tree, and then checks the files it left there. The demo picks the subfolders itself, so the
// outputs are searched for by the tail of their path. The screenshot is compared with the source
// picture, the dump only by its markup and the files beside it.
const fs::path kTools = fs::path(QUORVALE_BINARY_DIR) / "tools";
const fs::path kSource = QUORVALE_SOURCE_DIR;

// The first file of that name below the folder (empty when there is none).
fs::path FindBelow(const fs::path& folder, const std::string& relative)
{
    // The iterator below yields only what lies inside the folder, so the folder itself is tried
    // first.
    if (fs::exists(folder / relative))
        return folder / relative;
    std::error_code error;
    // With the error code a folder that cannot be read ends the search instead of throwing.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path candidate = it->path() / relative;
        if (fs::exists(candidate))
            return candidate;
    }
    return {};
}

TEST(ScreenshotKitDemo, ScriptedDebugKeysWriteTheFrameAndTheImageList)
{
    const fs::path data = fs::path(QUORVALE_BINARY_DIR) / ("kitdemo_keys_" + std::to_string(::getpid()));
    // A process id can come round again; old output left here would satisfy the search even if
    // this run wrote nothing.
    fs::remove_all(data);
    fs::create_directories(data / "runtime");
    // The demo finds res/ through its working folder, hence the cd.
    const std::string cmd = "cd '" + kSource.string() + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" + data.string() +
                            "' XDG_RUNTIME_DIR='" + (data / "runtime").string() + "' '" +
                            (kTools / "kitdemo").string() +
                            "' --frames 200 --keys Ctrl+Alt+D,F11,Shift+F11 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    const fs::path shotPath = FindBelow(data, "_screenshots/image1.png");
    ASSERT_FALSE(shotPath.empty());
    ImageLib::ImagePtr shot = ImageLib::ReadPNGImage(shotPath.string());
    ImageLib::ImagePtr back = ImageLib::ReadPNGImage((kSource / "res/images/loading_back.png").string());
    ASSERT_TRUE(shot && back);
    EXPECT_EQ(shot->mWidth, 1024);
    // Only the colour comes from the source picture, as the frame must be opaque: 0x80123456 would
    // be expected as 0xFF123456.
    EXPECT_EQ(shot->mHeight, 768);
    // The loading picture covers the frame's corner.
    EXPECT_EQ(shot->mBits[0], back->mBits[0] | 0xFF000000u);

    const fs::path page = FindBelow(data, "_dump/imagelist.html");
    ASSERT_FALSE(page.empty());
    std::ifstream in(page);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("<TR>\n"), std::string::npos);
    // The closing tags show that the page was written to its end.
    EXPECT_NE(text.str().find("</TABLE></CENTER></BODY></HTML>"), std::string::npos);
    EXPECT_TRUE(fs::exists(page.parent_path() / "img0000.png"));
    EXPECT_TRUE(fs::exists(page.parent_path() / "thumb0000.jpg"));
    fs::remove_all(data);
}

} // namespace
