// Font metrics in a descriptor lie within -4096 .. 4096 where they are read: a value outside is a
// descriptor error naming the file, the line and the value, and the font does not load.
#include "duzeze/appframework/graphics/FontData.h"

#include "appframework/FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fonttest::ErrorTexts;
using fonttest::WriteSolidPng;
using fonttest::WriteText;
using testfiles::ScratchFolder;

// Both ends of the range are accepted and the next value on either side is refused. The extreme
// 32-bit values must come through reading unchanged, because the error quotes them in full. In a
// list each number is checked by itself: for (5 2147483647) the error names the second.
TEST(ContentRanges, FontMetricsOutsideTheirRangeAreDescriptorErrors)
{
    const struct
    {
        const char* command;
        const char* error; // empty: the font loads
    } cases[] = {
        {"LayerSetAscent Main 4096", ""},
        {"LayerSetAscent Main -4096", ""},
        {"LayerSetAscent Main 2147483647", "Value Out of Range (-4096 .. 4096): 2147483647"},
        {"LayerSetAscent Main 4097", "Value Out of Range (-4096 .. 4096): 4097"},
        {"LayerSetAscentPadding Main -4097", "Value Out of Range (-4096 .. 4096): -4097"},
        {"LayerSetLineSpacingOffset Main -2147483648", "Value Out of Range (-4096 .. 4096): -2147483648"},
        {"LayerSetHeight Main 100000", "Value Out of Range (-4096 .. 4096): 100000"},
        {"LayerSetPointSize Main 99999", "Value Out of Range (-4096 .. 4096): 99999"},
        {"LayerSetSpacing Main 5000", "Value Out of Range (-4096 .. 4096): 5000"},
        {"LayerSetOffset Main (0 70000)", "Value Out of Range (-4096 .. 4096): 70000"},
        {"LayerSetCharWidths Main ('a' 'b') (5 2147483647)", "Value Out of Range (-4096 .. 4096): 2147483647"},
        {"LayerSetCharOffsets Main ('a') ((-9000 0))", "Value Out of Range (-4096 .. 4096): -9000"},
        {"LayerSetBaseOrder Main 2147483647", ""}, // an order, not a metric
    };
    // Each row gets its own folder, services and data, so an error left by one row cannot be
    // counted in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        ScratchFolder folder{"fontranges"};
        WriteSolidPng(folder / "glyphs.png", 8, 4);
        WriteText(folder / "font.txt", std::string("CreateLayer Main;\n") + c.command + ";\n");
        Kit::StandaloneAppServices app;
        auto* data = new Kit::FontData();
        data->AddRef();
        const bool loaded = data->LoadDescriptor(&app, folder / "font.txt");
        EXPECT_EQ(loaded, c.error[0] == '\0');
        if (c.error[0] == '\0') {
            EXPECT_TRUE(ErrorTexts(app).empty());
        } else {
            // Exactly one text is expected: the range error must not bring a second, more general
            // error along.
            EXPECT_EQ(ErrorTexts(app), std::vector<std::string>{c.error});
            ASSERT_EQ(app.GetFatalErrors().size(), 1u);
            // rfind with start position 0 can match only at the very beginning, so this tests for
            // a prefix.
            EXPECT_EQ(app.GetFatalErrors()[0].rfind("Font Descriptor Error in " + (folder / "font.txt") + "\r\n", 0),
                      0u);
            EXPECT_NE(app.GetFatalErrors()[0].find("on Line 2"), std::string::npos) << app.GetFatalErrors()[0];
        }
        data->Release();
    }
}

} // namespace
