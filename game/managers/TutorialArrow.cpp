/*
 * Places a scripted animation beside a target and plays it in and out. Both show methods choose
 * the picture, find an anchor, shift it by the side and restart the block "show". Retire starts
 * the block "hide", and the owner must keep calling Update afterwards until the effect's callback
 * sets finished.
 */
#include "game/managers/TutorialArrow.h"

#include "game/items/LevelItem.h"
#include "game/road/Road.h"
#include "game/road/RoadSection.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/effects/xml/XmlEffect.h"

namespace Kit {

TutorialArrow::TutorialArrow() : animation(std::make_unique<XmlEffect>())
{
    animation->Load("arrow");
    animation->listener = this;
}

TutorialArrow::~TutorialArrow()
{
    // The animation goes first, so that nothing reaches the arrow from it any more.
    animation.reset();
}

std::string TutorialArrow::ImageIdOfSide(const std::string& side)
{
    if (side == "right") return "TUT_ARROW_RIGHT";
    if (side == "left") return "TUT_ARROW_LEFT";
    if (side == "bottom") return "TUT_ARROW_BOTTOM";
    return std::string();
}

Image* TutorialArrow::SetPicture(const std::string& side)
{
    const std::string id = ImageIdOfSide(side);
    // The script must contain an action "img". Its picture id is replaced even by an empty one, so
    // no earlier picture remains.
    animation->GetAction("img")->imageId = id;
    // A side without a picture leaves the arrow hidden rather than asking for an empty id.
    return id.empty() ? nullptr : LookupImage(id, true);
}

// With a picture of 41 by 30 the halves are 20 and 15, so "right" moves (100, 50) to (120, 35).
// For "bottom" the anchor is the top of the box and twice the extent its height: extent 25 moves y
// from 50 to 115. A null picture counts as size 0.
void TutorialArrow::PlaceBySide(FPoint& anchor, const Image* image, const std::string& side, float extent)
{
    const int32_t halfWidth = image ? image->GetCelWidth() / 2 : 0;
    const int32_t halfHeight = image ? image->GetCelHeight() / 2 : 0;
    if (side == "right") {
        anchor.x += float(halfWidth);
        anchor.y -= float(halfHeight);
    } else if (side == "left") {
        anchor.x -= float(halfWidth);
        anchor.y -= float(halfHeight);
    } else if (side == "bottom") {
        anchor.y += 2.0f * extent + float(halfHeight);
    }
}

void TutorialArrow::Play(FPoint anchor)
{
    // Stopped and reset first, so that "show" starts afresh even if a block is still playing.
    animation->Stop();
    animation->Reset();
    animation->RunBlock("show");
    x = anchor.x;
    y = anchor.y;
}

void TutorialArrow::ShowAtItem(const std::string& side, const LevelItem* item)
{
    Image* image = SetPicture(side);
    if (!item || !image) return;
    FPoint anchor(float(item->centerX), float(item->centerY - item->halfHeight));
    PlaceBySide(anchor, image, side, float(item->halfHeight));
    Play(anchor);
}

void TutorialArrow::ShowAtRoad(const std::string& side, const Road& road)
{
    Image* image = SetPicture(side);
    const SharedPtr<RoadSection> section = road.GetFirstEmptySection();
    if (!section || !image) return;
    FPoint anchor = section->center;
    // The anchor is already the section's centre, so with extent 0 "bottom" goes down by just half
    // the picture's height.
    PlaceBySide(anchor, image, side, 0.0f);
    Play(anchor);
}

void TutorialArrow::Retire()
{
    animation->Stop();
    animation->Reset();
    animation->RunBlock("hide");
}

void TutorialArrow::Update(int32_t elapsedMs)
{
    animation->Update(elapsedMs);
}

void TutorialArrow::Draw(Graphics& g)
{
    animation->Draw(&g, x, y);
}

void TutorialArrow::OnEffectComplete(std::string /*effectName*/, std::string /*onComplete*/, std::string actionId)
{
    // Other actions of the script leave the flag as it is.
    if (actionId == "fade_out")
        finished = true;
    else if (actionId == "fade_in")
        finished = false;
}

} // namespace Kit
