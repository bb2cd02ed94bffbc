// The drawing of the blast field: the grid layer, the bottom row, the bar and the effects.
#include "game/blast/BlastField.h"

#include "duzeze/appframework/core/DrawMode.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

namespace Kit {

// Paints the blast field from back to front, so the order of the calls decides what covers what.
// The grid layer is drawn in field coordinates, with the origin moved to screen position 372,150,
// and its fades, elements, highlight, explosions and crosses are clipped. The shift, clip, colour
// and colourise flag are then undone, because the bottom row, bar and later effects work from
// screen positions. The helpers that shift the origin themselves shift it back before they return.
void BlastField::OnDraw(Graphics* g)
{
    // 1. The grid layer.
    g->Translate(372, 150);
    // Twelve columns of 32 pixels are 384 wide, so this leaves 8 pixels of overhang left, right
    // and above. The bottom edge is at 448 with no overhang, so a row rising into the field
    // appears from behind that line.
    g->SetClipRect(-8, -8, 400, 456);
    const Color savedColour = g->GetColor();
    const bool savedColourise = g->GetColorizeImages();
    g->SetColor(Color(255, 255, 255, 255));
    g->SetColorizeImages(true);
    // 2. Removal fades.
    for (const sRemovedElement& fade : removalFades.cells) {
        if (!fade.active) continue;
        // A life of 10 gives alpha 255 and a life of 4 gives 102; the last remains of a fade
        // truncate to 0 and are skipped.
        const int32_t alpha = int32_t(fade.life * 255.0f * 0.1f);
        if (alpha <= 0) continue;
        g->SetColorAlpha(alpha);
        DrawElementImage(fade.image, g, fade.x, fade.y + riseOffset, nullptr, true);
    }
    // 3. The elements.
    g->SetColorAlpha(255);
    g->SetColorizeImages(false);
    g->SetDrawMode(DRAWMODE_NORMAL);
    DrawElements(g);
    // 4. The hover highlight.
    g->SetColor(Color(255, 255, 255, 255));
    g->SetColorizeImages(true);
    // The elements are already painted, so this second, additive pass at alpha 80 brightens them.
    // It must use the same riseOffset as DrawElements or the glow would slip off the pictures.
    if (running && hoverGroup) {
        g->SetColorAlpha(80);
        const DrawMode previous = g->GetDrawMode();
        g->SetDrawMode(DRAWMODE_ADDITIVE);
        for (size_t i = 0; i < grid.cells.size(); ++i) {
            const Element* element = grid.cells[i];
            if (!element || checker.highlight.cells[i] <= 0) continue;
            DrawElementImage(GetBlastTableImage(element->kind), g, element->x, element->y + riseOffset, nullptr, true);
        }
        g->SetDrawMode(previous);
    }
    // 5. Explosions and crosses.
    g->SetColor(Color(255, 255, 255, 255));
    g->SetColorizeImages(false);
    g->SetDrawMode(DRAWMODE_NORMAL);
    explosions.Draw(g);
    crosses.Draw(g, 0.0f, 0.0f);
    // 6. Back to the screen.
    g->SetColor(savedColour);
    g->SetColorizeImages(savedColourise);
    g->ClearClipRect();
    g->Translate(-372, -150);
    // 7. The bottom row and the bar.
    g->SetColorAlpha(255);
    g->SetColorizeImages(false);
    g->SetDrawMode(DRAWMODE_NORMAL);
    DrawBottomRow(g);
    DrawResultBar(g);
    // 8. Score texts.
    scoreTexts.Draw(g, 372.0f, 150.0f);
    // 9. The dimming.
    if (dimmingStarted) {
        const Color saved = g->GetColor();
        // The dimming stops at alpha 80: a factor of 0.5 gives 40 and a factor of 1 gives 80.
        g->SetColor(Color(0, 0, 0, int32_t(dimFactor * 80.0f + 0.5f)));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(saved);
    }
    // 10.-13. The win effect, burst particles, comets and fireworks.
    winEffect.Draw(g, float(mWidth / 2), float(mHeight / 2));
    movingItems.Draw(g);
    comets.Draw(g);
    // OnSignal loads a firework when its turn comes, so entries still waiting are passed over
    // here.
    for (auto& firework : fireworks)
        if (firework->loaded && firework->active) firework->DrawEmitters(g);
}

void BlastField::DrawElements(Graphics* g)
{
    for (const Element* element : grid.cells) {
        if (!element) continue;
        const float y = element->y + riseOffset;
        // Leaving the loop, not just skipping the cell, relies on the cells being stored from the
        // top row down.
        if (y > 448.0f) return;
        DrawElementImage(GetBlastTableImage(element->kind), g, element->x, y, element->effect, true);
    }
}

// Places each element by its slot number, because its own y is the waiting position below the grid
// (480), not a place on this strip.
void BlastField::DrawBottomRow(Graphics* g)
{
    g->Translate(372, 691);
    for (size_t i = 0; i < bottomRow.elements.size(); ++i) {
        const Element* element = bottomRow.elements[i];
        if (!element) continue;
        DrawElementImage(GetBlastTableImage(element->kind), g, float(32 * i), 0.0f, element->effect, false);
    }
    g->Translate(-372, -691);
}

// Centres the picture in its 32-pixel cell: at x 64 a 40-pixel-wide image starts at 64 + 16 - 20 =
// 60, and the grid flag moves it to 61. x is rounded but y keeps its fraction, so a rising row can
// move smoothly. The effect is drawn even when there is no image.
void BlastField::DrawElementImage(Image* image, Graphics* g, float x, float y, NPyroEffect* effect, bool gridFlag)
{
    // With rows 32 pixels high, row 13 at y 416 gets the half-pixel shift and row 12 at 384 does
    // not.
    const bool lower = gridFlag && y >= 415.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    if (image) {
        x1 = x + 16.0f - float(image->GetCelWidth() / 2);
        y1 = y + 16.0f - float(image->GetCelHeight() / 2);
        if (gridFlag) {
            x1 += 1.0f;
            y1 -= 1.0f;
        }
        x1 = float(int32_t(x1 + 0.5f));
        if (lower) {
            x1 += 0.5f;
            y1 += 0.5f;
        }
        // The float blit samples pixel centres, which moves a picture at a whole-number position
        // by a pixel; whole-number positions go through the exact integer blit.
        if (x1 == float(int32_t(x1)) && y1 == float(int32_t(y1)))
            g->DrawImage(image, int32_t(x1), int32_t(y1));
        else
            g->DrawImageF(image, x1, y1);
    } else {
        x1 = float(int32_t(x + 0.5f));
        y1 = y;
    }
    if (effect) {
        const int32_t tx = int32_t(x1 + 17.0f);
        const int32_t ty = int32_t(y1 + 17.0f);
        g->Translate(tx, ty);
        // The translation already carries the position, so the effect's own coordinates must be
        // zero or it would be shifted twice.
        effect->x = 0.0f;
        effect->y = 0.0f;
        effect->DrawEmitters(g);
        g->Translate(-tx, -ty);
    }
}

void BlastField::DrawResultBar(Graphics* g)
{
    Image* bar = resultRow->barImage;
    g->Translate(kBarX, kBarY);
    if (bar) {
        const int32_t celW = bar->GetCelWidth();
        const int32_t celH = bar->GetCelHeight();
        // The bar fills from the bottom: a cel 400 high at fraction 0.25 shows its lowest 100
        // pixels, starting at y 300.
        const int32_t h = int32_t(resultRow->Fraction() * float(celH));
        if (h > 0) {
            g->DrawImageCelPart(bar, Rect(0, celH - h, celW, h), Rect(1, celH - h, celW - 1, h), resultRow->barCel, 0);
            if (blinking && barLight) {
                g->ClipRect(0, celH - h, celW, h - 1);
                g->SetDrawMode(DRAWMODE_ADDITIVE);
                const float lightH = float(barLight->GetHeight());
                // The light travels upwards: at phase 0 its top edge is at 448, and at phase 1 it
                // is at -lightH, just above the bar. The clip keeps it inside the filled part.
                g->DrawImageF(barLight, -1.0f, (1.0f - blinkPhase) * (448.0f + lightH) - lightH);
                g->SetDrawMode(DRAWMODE_NORMAL);
                g->ClearClipRect();
            }
        }
    }
    g->Translate(-kBarX, -kBarY);
}

} // namespace Kit
