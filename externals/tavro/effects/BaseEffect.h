// The base of every drawable effect: an optional image drawn at a point with an animated offset,
// scale and alpha, moved by the effect's own tween manager.
#pragma once

#include "duzeze/appframework/core/Transform2D.h"
#include "platform/tween/Tweener.h"
#include "tavro/FPoint.h"

#include <cstdint>

namespace Kit {

class Graphics;
class Image;

// Owners step it with Update and draw it with Draw; nothing runs by itself. Its tweens hold pointers
// into the effect, so an effect is neither copied nor moved: pools keep effects by pointer.
class BaseEffect : public tween::TweenerListener
{
public:
    // Hidden and stopped; the effect listens to its own tween manager.
    BaseEffect();
    ~BaseEffect() override;
    BaseEffect(const BaseEffect&) = delete;
    BaseEffect& operator=(const BaseEffect&) = delete;

    // When visible and an image is set: the image in opaque white at the effect's alpha (clamped to
    // 0..255, then truncated), colourised. The colour and its alpha are restored afterwards and
    // colourised drawing is left off. A non-finite alpha draws nothing.
    virtual void Draw(Graphics* g, float x, float y);
    // Steps the tweens while running; advances the animation time while animated.
    virtual void Update(int elapsedMs);
    virtual void SetImage(Image* image);
    // Visible and running; tweens left in the manager go on.
    virtual void Start();
    // Start, unless running already.
    virtual void EnsureRunning();
    // Hidden and not running; the tweens stay and resume on the next start.
    virtual void Stop();

    // The image through a pure scale by (mScaleX, mScaleY), centred on (x, y) + position + offset: the
    // animation at the animation time when animated, else cel row mCel of column 0. Draws under the
    // colour g has now.
    void DrawImage(Graphics* g, float x, float y);
    // The last cel number of the image's grid (columns x rows - 1), not below 0.
    void SetLastCel();

    Image* mImage = nullptr; // not owned
    int32_t mCel = 0;        // the cel row drawn
    FPoint mPosition;        // fixed offset from the drawing point
    FPoint mOffset;          // animated offset, added to the position
    bool mVisible = false;
    bool mRunning = false;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    float mAlpha = 255.0f;
    bool mAnimated = false;  // draw the image's own animation instead of the fixed cel
    int32_t mAnimTime = 0;   // milliseconds fed to the animated draw
    tween::Tweener mTweener; // this effect's tweens; the effect is its listener
    Transform2D mTransform;  // rebuilt as a pure scale at every draw
};

} // namespace Kit
