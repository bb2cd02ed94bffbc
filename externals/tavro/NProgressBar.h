// A bar of the XML dialogs: a foreground image revealed from the left over a background image by
// a value from 0 to 1, with a centred caption that stands beside it in the widget manager.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NControl.h"
#include "tavro/NText.h"

#include <cstdint>
#include <memory>

namespace Kit {

class Font;
class Image;

class NProgressBar : public Widget, public NControl
{
public:
    int32_t mVerTextShift = 0;
    int32_t mHorTextShift = 0;
    // Resources, not owned.
    Image* mForeground = nullptr;
    Image* mBackground = nullptr;
    // Negative: that part is not drawn.
    int32_t mForegroundCel = 0;
    int32_t mBackgroundCel = 0;
    // Drawn clamped to 0..1, stored as given.
    float mProgress = 0.0f;

    // A plain bar: no description, no parent, no images; the owner sets images and bounds.
    NProgressBar();
    NProgressBar(const SharedPtr<XmlControl>& description, IDialog* parent);
    ~NProgressBar() override;

    // Stores the value and invalidates.
    void SetProgress(float progress);
    // One image for both parts: the background its cel 0, the foreground its cel 1.
    void SetMultiImage(Image* image);
    void SetLabelFont(Font* font);
    void SetLabelColor(const Color& colour);
    NText& GetCaption() { return *mCaption; }

    void OnAttached(WidgetManager* manager) override;
    void OnDetached(WidgetManager* manager) override;
    void OnDraw(Graphics* g) override;
    using Widget::SetBounds;
    // Moves the caption by the same change of position.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;

private:
    void SetUp();

    std::unique_ptr<NText> mCaption;
};

} // namespace Kit
