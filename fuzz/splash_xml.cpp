// Fuzzes the splash list reader: any document gives a list of frames (picture paths and times).
#include "dialogs/LogoDlg.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pugi::xml_document document;
    if (!document.load_buffer(data, size))
        return 0;
    const std::vector<Kit::SplashFrame> frames = Kit::LogoDlg::ReadSplash(document);
    for (const Kit::SplashFrame& frame : frames)
        if (frame.imagePath.size() > size)
            __builtin_trap(); // a path can only come from the input
    return 0;
}
