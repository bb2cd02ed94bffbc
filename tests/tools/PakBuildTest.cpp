/*
 * Packs a folder with the pakbuild tool and checks the archive from two sides: the listing printed
 * by pakls, and the bytes that PakInterface reads back. PackAndCompare does the shared work, and
 * the two tests give it a small folder written on the spot and the source tree's res folder. It
 * walks the loose files rather than the archive, so a file left out of the archive fails by name.
 * Scratch paths are relative to the working directory and carry the process id, which keeps
 * parallel runs apart.
 */
#include "duzeze/appframework/files/PakInterface.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const std::string kTools = std::string(QUORVALE_BINARY_DIR) + "/tools/";

Bytes Read(const fs::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using testrun::RunCommand;

// Packs the folder with the tool and checks that every file reads back the same from the archive.
void PackAndCompare(const fs::path& folder, const std::string& archive, const std::string& prefix)
{
    int status = 0;
    RunCommand(kTools + "pakbuild " + folder.string() + " " + archive, status);
    ASSERT_EQ(status, 0);
    const std::string listing = RunCommand(kTools + "pakls " + archive, status);
    ASSERT_EQ(status, 0);

    PakInterface pak;
    ASSERT_TRUE(pak.AddPakFile(archive));
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::string name = prefix;
        // Archive names start with the prefix and join the parts with backslashes whatever the
        // host uses: sub/b.bin under the prefix content becomes content\sub\b.bin.
        for (const auto& part : entry.path().lexically_relative(folder))
            name += "\\" + part.string();
        EXPECT_NE(listing.find(name), std::string::npos) << name;
        ASSERT_TRUE(pak.HasPackedFile(name)) << name;
        PakFileHandle* h = pak.FOpen(name, "rb");
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h->record, nullptr) << name;
        Bytes packed(static_cast<size_t>(h->record->size));
        // One byte more than the record holds is asked for, so the count returned shows that the
        // read stops at the record's end. For the empty file this asks for 1 byte and expects 0.
        EXPECT_EQ(pak.FRead(packed.data(), 1, packed.size() + 1, h), packed.size());
        pak.FClose(h);
        EXPECT_EQ(packed, Read(entry.path())) << name;
        ++files;
    }
    EXPECT_NE(listing.find(std::to_string(files) + " files"), std::string::npos) << listing;
}

TEST(PakBuild, PackedFilesReadTheSameAsLooseOnes)
{
    const fs::path root = "scratch_pakbuild_" + std::to_string(::getpid());
    fs::remove_all(root);
    Bytes binary(256);
    for (size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<uint8_t>(i);
    // The CR LF pairs would show a newline translation, and the 256 byte values below a change to
    // any single value.
    Write(root / "content/a.txt", Bytes{'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\r', '\n'});
    Write(root / "content/sub/b.bin", binary);
    Write(root / "content/sub/Deep/C.PNG", Bytes{0x89, 'P', 'N', 'G'});
    Write(root / "content/empty.dat", Bytes{});
    PackAndCompare(root / "content", (root / "out.pak").string(), "content");

    int status = 0;
    RunCommand(kTools + "pakls " + (root / "content/a.txt").string() + " 2>/dev/null", status);
    EXPECT_NE(status, 0); // not an archive
    fs::remove_all(root);
}

// The whole content folder packed runs once, in the release build; the sanitizer build keeps the
// small folder above.
TEST(PakBuildWholeRun, ContentFolderPacksWhole)
{
    const fs::path res = fs::path(QUORVALE_SOURCE_DIR) / "res";
    ASSERT_TRUE(fs::is_directory(res));
    const std::string archive = "scratch_res_" + std::to_string(::getpid()) + ".pak";
    PackAndCompare(res, archive, "res");
    fs::remove(archive);
}

} // namespace
