/*
 * Gives each field element its colour group, image and bomb effect, and turns its pixel position
 * into a cell. The images sit in one table shared by all elements, which the first element
 * constructed after a reset fills. SetKind relies on that table and on the element's position,
 * which it hands to a new effect.
 */
#include "game/blast/Element.h"

#include "game/blast/BlastLevel.h"

#include "effects/NPyroEffect.h"

namespace Kit {

namespace {
std::vector<Image*> gImageTable;
bool gImageTableFilled = false;
int32_t gImageTableFills = 0;
} // namespace

void LoadBlastElementImages()
{
    if (gImageTableFilled) return;
    gImageTable.assign(BLAST_KIND_COUNT, nullptr);
    for (int32_t k = 0; k < BLAST_KIND_COUNT; ++k)
        gImageTable[size_t(k)] = GetBlastElementImage(k);
    gImageTableFilled = true;
    ++gImageTableFills;
}

void ResetBlastElementImages()
{
    // Lookups return null from here until the next element is constructed; images already held by
    // elements are not touched.
    gImageTable.clear();
    gImageTableFilled = false;
}

Image* GetBlastTableImage(int32_t kind)
{
    if (kind < 0 || size_t(kind) >= gImageTable.size()) return nullptr;
    return gImageTable[size_t(kind)];
}

int32_t GetBlastImageTableFills() { return gImageTableFills; }

Element::Element() { LoadBlastElementImages(); }

Element::~Element() { delete effect; }

void Element::OnRelease()
{
    if (effect) {
        effect->Stop();
        delete effect;
        effect = nullptr;
    }
    inUse = false;
}

void Element::SetKind(int32_t newKind)
{
    kind = newKind;
    // Kinds without a colour of their own get group 0, which never joins a group, so an element
    // taken from the pool does not keep the colour of its previous kind.
    if (kind >= 1 && kind <= 6)
        colourGroup = kind;
    else if (kind == BLAST_UNBREAKABLE)
        colourGroup = 7;
    else
        colourGroup = 0;
    if (kind == BLAST_SUPER_BOMB) {
        if (!effect) effect = new NPyroEffect();
        // The effect starts at the current x and y, so set the position first or call SyncEffect
        // afterwards.
        effect->Init("MG_Bomb_Static", x, y);
        if (!effect->loaded) effect->LoadFile();
        effect->Start();
    } else if (effect) {
        effect->Stop();
        delete effect;
        effect = nullptr;
    }
    image = GetBlastTableImage(kind);
}

std::pair<int32_t, int32_t> Element::GetCellFromPosition(Rounding mode) const
{
    const int32_t ix = int32_t(x);
    const int32_t iy = int32_t(y);
    if (mode == Rounding::Down) {
        int32_t r = iy / 32;
        // Integer division rounds toward zero: y = -20 would give row 0, so it is lowered to -1.
        if (iy < 0) r -= 1;
        return {r, ix / 32};
    }
    // Rounds the column up: x = 160 gives 5, but x = 161 already gives 6.
    return {iy / 32, (ix + 31) / 32};
}

void Element::SyncEffect()
{
    if (effect) {
        effect->x = x;
        effect->y = y;
    }
}

} // namespace Kit
