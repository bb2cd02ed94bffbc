// The list box of the XML dialogs: the framework list with a background image, an optional image
// for the selected line, optional scroll marks ("image_scroll"), margins, a font and the six list
// colours from the description.
#pragma once

#include "duzeze/appframework/widgets/ListWidget.h"
#include "tavro/NControl.h"

#include <string>

namespace Kit {

class Image;

class NList : public ListWidget, public NControl
{
public:
    // Drawn under the lines; a resource, not owned.
    Image* mBackgroundImage = nullptr;

    NList(const SharedPtr<XmlControl>& description, IDialog* parent);

    // The selected line, or "" when none is selected (or the index is past the last line).
    std::wstring GetSelectedLine();

    // Without a font the list draws nothing.
    void OnDraw(Graphics* g) override;

private:
    void SetUp();
};

} // namespace Kit
