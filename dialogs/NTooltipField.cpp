// The tooltip field of the world map.
#include "dialogs/NTooltipField.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"

namespace Kit {

// Passes each call on to the one tooltip it hosts, which gets its area, font and background in the
// constructor and is then stepped by a fixed 10 ms.
NTooltipField::NTooltipField(IDialog* owner, const std::string& id) : NControl(SharedPtr<XmlControl>(), owner)
{
    mName = id;
    mHasTransparentParts = true;
    mClip = false;
    mMouseVisible = false;
    SetBounds(0, 0, 1024, 768);
    // The tooltip's area is copied from the control's size, so SetBounds has to run first.
    tooltip.areaWidth = mWidth;
    tooltip.areaHeight = mHeight;
    ResourceManager* resources = gApp->mResourceManager;
    tooltip.font = resources->GetFontThrow("FONT_INGAME_TASK_10");
    tooltip.backgroundImage = resources->GetImageThrow("IMG_II_TIPS_BG").GetImage();
}

void NTooltipField::ShowTooltip(const Rect& area, const std::wstring& text) { tooltip.ShowAtRect(area, 0, text); }

void NTooltipField::OnUpdate() { tooltip.Update(10); }

void NTooltipField::OnDraw(Graphics* g) { tooltip.Draw(g); }

} // namespace Kit
