// The empty bands of a dialog: the stretches across it, from its left edge to its right, that
// nothing it shows reaches into. A popup as tall as what it holds has none taller than a quarter of
// its height.
#pragma once

#include "dialogs/NDialog.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/NControl.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace popuptest {

// A band across the dialog, from its top (dialog coordinates) for its height.
struct Band
{
    int32_t top = 0;
    int32_t height = 0;
};

// The tallest band across the dialog that nothing shown reaches into: the dialog's top and bottom
// edges bound it, and every shown control does, a picture by its cel (none without a picture), a
// text by the lines it draws (none when empty; its lines must fit its box), a button, a panel or a
// bar by its rectangle.
inline Band TallestEmptyBand(Kit::NDialog& dialog)
{
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const auto& control : dialog.GetControls()) {
        Kit::Widget* widget = control->GetControlWidget();
        if (!widget || !widget->mVisible)
            continue;
        int32_t top = widget->mY - dialog.mY;
        int32_t height = widget->mHeight;
        if (auto* text = dynamic_cast<Kit::NText*>(widget)) {
            if (text->mText.empty())
                continue;
            EXPECT_NE(text->mFont, nullptr) << text->mId;
            if (!text->mFont)
                continue;
            Kit::Graphics measure(nullptr);
            measure.SetFont(text->mFont);
            const int32_t lines = measure.MeasureWrappedHeight(text->mWidth, text->mText, -1);
            EXPECT_LE(lines, text->mHeight) << dialog.mName << " " << text->mId << ": its lines overflow it";
            if (text->mVAlign == 0)
                top += (text->mHeight - lines) / 2;
            else if (text->mVAlign == 1)
                top += text->mHeight - lines;
            height = lines;
        } else if (auto* image = dynamic_cast<Kit::NImage*>(widget)) {
            if (!image->mImage)
                continue;
            top += (image->mHeight - image->mImage->GetCelHeight()) / 2;
            height = image->mImage->GetCelHeight();
        }
        spans.emplace_back(top, top + height);
    }
    std::sort(spans.begin(), spans.end());
    Band tallest;
    int32_t reached = 0;
    for (const auto& [top, bottom] : spans) {
        if (top - reached > tallest.height)
            tallest = {reached, top - reached};
        reached = std::max(reached, bottom);
    }
    if (dialog.mHeight - reached > tallest.height)
        tallest = {reached, dialog.mHeight - reached};
    return tallest;
}

} // namespace popuptest
