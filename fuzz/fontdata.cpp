// Fuzzes font descriptors: the commands run on a file of any bytes, then the font that results
// (if any) measures and draws text at its own and at other point sizes and scales.
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"

#include "FuzzFile.h"

namespace {

// Errors are dropped rather than written out for every input.
class QuietServices : public Kit::StandaloneAppServices
{
public:
    void ShowFatalError(const std::string&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietServices services;
    Kit::ImageFont font(&services, FuzzInputFile(data, size, ".txt"));
    Kit::MemoryImage target(&services);
    target.CreateBlank(64, 32);
    Kit::Graphics g(&target);
    g.SetFont(&font);
    const std::wstring text = L"Ab^FF0000^c xy\n\x0401";
    for (int32_t pointSize : {font.GetPointSize(), 1, 7, 300}) {
        font.SetPointSize(pointSize);
        font.MeasureString(text);
        font.MeasureWidestLine(text);
        g.DrawString(text, 2, 20);
        g.DrawWrappedText(Kit::Rect(0, 0, 40, 0), text);
    }
    font.SetScale(0.5);
    font.AddTag("bold");
    g.DrawString(text, 0, 10);
    return 0;
}
