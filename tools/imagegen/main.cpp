// imagegen: draws the placeholder pictures of res/ from art.txt.
//   imagegen [art.txt] [output folder]
// Defaults: the descriptions beside this source and res/ of the source tree. The same
// descriptions always give the same files.
#include "ArtPainter.h"
#include "ArtScript.h"

#include "duzeze/appframework/files/ImageLib.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const std::string script = argc > 1 ? argv[1] : IMAGEGEN_SOURCE_DIR "/art.txt";
    const std::string outDir = argc > 2 ? argv[2] : IMAGEGEN_ROOT_DIR "/res";
    try {
        const auto pictures = imagegen::ReadArtScript(script);
        for (const auto& picture : pictures) {
            const std::filesystem::path path = std::filesystem::path(outDir) / picture.file;
            std::filesystem::create_directories(path.parent_path());
            ImageLib::ImagePtr image = imagegen::Paint(picture);
            if (!ImageLib::WritePNGImage(path.string(), *image)) {
                std::fprintf(stderr, "imagegen: cannot write %s\n", path.string().c_str());
                return 1;
            }
        }
        std::printf("imagegen: %zu pictures in %s\n", pictures.size(), outDir.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "imagegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
