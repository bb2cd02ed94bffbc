// Fuzzes the JPEG decoder: any bytes give an image of a sane size or null.
#include "duzeze/appframework/files/ImageLib.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ImageLib::ImagePtr image = ImageLib::DecodeJPEGImage(data, size);
    if (image && (image->mWidth <= 0 || image->mHeight <= 0 ||
                  image->mBits.size() != size_t(image->mWidth) * size_t(image->mHeight)))
        std::abort();
    return 0;
}
