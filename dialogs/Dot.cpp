// One level point of the world map.
#include "dialogs/Dot.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"

namespace Kit {

// Places one map point and answers drawing and hit tests for it. The constructor runs
// InitGeometry, which loads the pictures first because the box is sized from the checks picture's
// cel; centre and half sizes then follow from the box. Draw and Hits share the open flag, so a
// closed point is neither seen nor hit.
Dot::Dot(int32_t pointNumber, int32_t atX, int32_t atY) : number(pointNumber), pointX(atX), pointY(atY)
{
    InitGeometry();
}

void Dot::LoadImages()
{
    ResourceManager* resources = gApp->mResourceManager;
    selectionImage = resources->GetImageThrow("IMAGE_II_SEL_SMALL").GetImage();
    selectionCel = 2;
    checksImage = resources->GetImageThrow("IMAGE_MAP_CHECKS").GetImage();
}

void Dot::InitGeometry()
{
    LoadImages();
    x = pointX - 28;
    y = pointY - 48;
    width = checksImage->GetCelWidth() - 19;
    height = checksImage->GetCelHeight() + 10;
    halfWidth = width / 2;
    halfHeight = height / 2;
    centerX = x + halfWidth;
    centerY = y + halfHeight;
    // Hits compares squares, which spares it the sign of the distance: with a half width of 20, a
    // distance of 19 hits (361 < 400) and 20 misses.
    halfWidthSquared = halfWidth * halfWidth;
    halfHeightSquared = halfHeight * halfHeight;
}

bool Dot::Hits(int32_t atX, int32_t atY) const
{
    if (!open)
        return false;
    // 64-bit squares: a position far outside the screen must not wrap into the area.
    const int64_t dx = int64_t(atX) - centerX;
    const int64_t dy = int64_t(atY) - centerY;
    return dx * dx < int64_t(halfWidthSquared) && dy * dy < int64_t(halfHeightSquared);
}

void Dot::Draw(Graphics* g)
{
    if (!open)
        return;
    g->DrawImageCel(checksImage, x - 29, y, cel);
    if (blink.IsVisible()) {
        blink.BeginDraw(g);
        g->SetColorizeImages(true);
        g->DrawImageCel(checksImage, x - 29, y, cel);
        // Switched off again so that the ring below is drawn untinted.
        g->SetColorizeImages(false);
        blink.EndDraw(g);
    }
    if (hovered)
        g->DrawImageCel(selectionImage, x - 7, y + 15, selectionCel);
}

} // namespace Kit
