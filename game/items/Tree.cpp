// Trees: the sway, the fall at the end of the chopping, and the drawing turned about the trunk.
#include "game/items/Tree.h"

#include "game/LevelBoard.h"

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace Kit {

Tree::Tree()
{
    kind = "TREE";
    // The end of the fall script comes back through OnEffectComplete, which completes the tree.
    fallEffect.listener = this;
}

Tree::~Tree() = default;

void Tree::Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(templates, itemRecord);
    swayOn = true;
    celHeight = kTrunkHeight;
    alpha = 255;
    fallEffect.Load("tree_fall");
    fallAction = fallEffect.GetAction("fade_out");
    fallTime = fallAction->time;
}

void Tree::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    fallEffect.Update(elapsedMs);
    // A fall that is already running must not be started again by the next update.
    if (!actionRunning || fallEffect.mRunning) return;
    // With an action of 3000 ms and a fall of 1000 ms, the fall starts once progress reaches 2000
    // ms.
    if (float(actionProgressMs) >= float(actionTimeMs) - fallTime) fallEffect.Start();
}

void Tree::CompleteAction()
{
    LevelItem::CompleteAction();
    if (board) board->QueueItemRemoval(this);
    swayOn = false;
}

void Tree::OnEffectComplete(std::string effectName, std::string /*onComplete*/, std::string /*actionId*/)
{
    if (effectName == "tree_fall") CompleteAction();
}

void Tree::DrawStretched(Graphics& g, Image* img, float atX, float atY, int32_t cel, float sway, bool shade)
{
    if (!img || img->GetHeight() <= 0) return;
    g.PushState();
    const int32_t current = g.GetColorAlpha();
    // The stump stays while the tree falls.
    if (fallEffect.mRunning && image2) {
        g.PushState();
        if (shade) {
            // The shadow takes half the current alpha, capped at 32: 50 gives 25, 200 gives 32.
            g.SetColor(Color(0, 0, 0, current > 64 ? 32 : current / 2));
            g.SetColorizeImages(true);
        }
        g.DrawImageCel(image2, x + imageOffsetX, y + imageOffsetY, frame2);
        g.PopState();
    }
    TriVertex triangles[6];
    SwayTriangles(img, atX, atY, cel, sway, triangles);
    // The whole picture turns about the foot of the trunk.
    float angle = fallEffect.angle * 3.14159265358979323846f / 180.0f;
    // The script only describes a fall to one side; negating the angle mirrors it.
    if (!fallSide) angle = -angle;
    // The pivot is the middle of the cel's width and the foot of the trunk, both scaled, so the
    // tree turns about its base and not its centre.
    const float px = atX + drawScale * float(img->GetCelWidth()) / 2.0f;
    const float py = atY + drawScale * kTrunkHeight;
    const float c = std::cos(angle);
    const float sn = std::sin(angle);
    // At 90 degrees a point 88 pixels straight above the pivot (dx 0, dy -88) lands 88 pixels to
    // its right, level with the foot.
    for (TriVertex& v : triangles) {
        const float dx = v.x - px, dy = v.y - py;
        v.x = px + dx * c - dy * sn;
        v.y = py + dx * sn + dy * c;
    }
    // The member keeps the minimum, so a tree that has faded does not become opaque again if the
    // script's alpha rises; Init sets it back to 255.
    alpha = std::min(alpha, int32_t(fallEffect.alpha));
    g.SetColorizeImages(true);
    if (shade)
        g.SetColor(Color(0, 0, 0, alpha > 64 ? 32 : alpha / 2));
    else
        g.SetColor(Color(255, 255, 255, std::min(alpha, current)));
    g.DrawTrianglesTex(img, triangles, 2);
    g.PopState();
}

} // namespace Kit
