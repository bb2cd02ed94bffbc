// raster_demo writes a PNG of textured images drawn turned into a memory image.
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(RasterDemo, WritesTheTurnedImagesAsPng)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/raster_demo";
    const fs::path out =
        fs::temp_directory_path() / ("quorvale_raster_" + std::to_string(::getpid()) + ".png");
    const std::string cmd = tool.string() + " " + out.string() + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(out);
    const ImageLib::ImagePtr image = ImageLib::DecodePNGImage(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->mWidth, 400);
    ASSERT_EQ(image->mHeight, 300);
    // The background is opaque (24, 28, 40); the drawings cover a good part of it, and every
    // pixel stays opaque (everything is laid over the opaque background).
    const uint32_t background = 0xFF181C28u;
    EXPECT_EQ(image->mBits[size_t(299) * 400], background);
    size_t drawn = 0;
    for (uint32_t p : image->mBits) {
        EXPECT_EQ(p >> 24, 0xFFu);
        drawn += p != background;
    }
    EXPECT_GT(drawn, size_t(400 * 300 / 5));
}

TEST(RasterDemo, RefusesAMissingFileName)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/raster_demo";
    const std::string cmd = tool.string() + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}
