// The screen's drawing of a whole frame, kept until the frame ends: what differs from the frame
// before is worked out from the draws themselves, and only the tiles of the screen where a draw
// differs are drawn again, every draw clipped to them. The pixels come out exactly as drawing the
// whole frame would leave them.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/DrawMode.h"
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/core/TriVertex.h"

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace Kit {

class DDImage;
class Image;

class FrameRecord
{
public:
    enum class Kind : uint8_t
    {
        FillRect,
        DrawLine,
        DrawLineSmooth,
        Blit,
        BlitMirrored,
        BlitAtFloat,
        BlitRotated,
        StretchBlit,
        StretchBlitMirrored,
        BlitTransformed,
        Triangles,
    };

    // The side of a tile: damage is kept per tile.
    static constexpr int32_t kTile = 32;

    // Whether screens keep their frames (on by default); off draws every frame whole.
    static void SetEnabled(bool enabled);
    static bool IsEnabled();
    // Whether kept frames are checked against the whole draw (QUORVALE_CHECK_KEPT_FRAMES=1).
    static bool IsChecking();

    explicit FrameRecord(DDImage* screen);
    ~FrameRecord();
    FrameRecord(const FrameRecord&) = delete;
    FrameRecord& operator=(const FrameRecord&) = delete;

    // Starts keeping a frame that draws the whole widget tree; false when the screen cannot.
    bool Begin();
    // Ends the frame: works out the damage and draws it.
    void End();
    bool IsRecording() const { return mRecording; }
    bool IsReplaying() const { return mReplaying; }

    // The screen's own draws while recording: kept, and true; false when the caller draws now.
    bool Fill(const Rect& rect, const Color& color, DrawMode mode);
    bool Line(Kind kind, double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    bool Blit(Kind kind, Image* image, int32_t x, int32_t y, const Rect& src, const Color& color, DrawMode mode);
    bool BlitAtFloat(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode);
    bool BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                     DrawMode mode, double angle, float centerX, float centerY);
    bool Stretch(Kind kind, Image* image, const Rect& dest, const Rect& src, const Rect& clip, const Color& color,
                 DrawMode mode, bool fast);
    bool Transformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip, const Color& color,
                     DrawMode mode, const Rect& src, bool linear);
    bool Triangles(Image* image, const TriVertex* vertices, int32_t triangleCount, const Rect& clip,
                   const Color& color, DrawMode mode, float tx, float ty, bool linear);

    // The screen is drawn on, read or changed outside the kept frame: a frame being kept is drawn
    // at once, and the next one is drawn whole. `restored` says the change is undone before the
    // next frame (the cursor drawn for a present and put back).
    void ScreenTouched(bool restored = false);
    // An image that the kept frame draws changes or goes away: the frame is drawn now.
    void ImageChanging(Image* image);

    // The parts of the screen drawn since the last present, as rectangles that do not overlap,
    // when every other pixel is known to be shown already; false when the whole screen may have
    // changed. Presented says the present was made and whether the primary now shows every pixel
    // of the screen (apart from what the present put back).
    bool GetPresentAreas(std::vector<Rect>& areas) const;
    void Presented(bool shownAsDrawn);

    // Tiles drawn by the last End (for the present: nothing outside them changed), and whether
    // the last frame was drawn only there.
    const std::vector<Rect>& GetDamage() const { return mDamageRects; }
    // The pixels the last End drew again, summed over its draws (a draw that later opaque draws
    // hide in a tile is not drawn there).
    int64_t GetLastDrawnArea() const { return mLastDrawnArea; }
    bool LastFrameWasPartial() const { return mLastPartial; }
    // Frames kept and drawn only where they differ / drawn whole, since the start.
    int64_t GetPartialFrames() const { return mPartialFrames; }
    int64_t GetWholeFrames() const { return mWholeFrames; }

private:
    struct Command
    {
        Kind kind;
        bool clippable = false; // drawing it clipped to a tile gives its pixels there
        bool mayCover = false;  // its opaque pixels replace what is under them
        uint32_t offset = 0;    // of its arguments in the arena
        uint32_t size = 0;
        Rect bounds;            // every pixel it may change, within the screen
        Image* image = nullptr; // the image it reads, if any
    };

    enum class Admission
    {
        DrawNow, // not keeping: the caller draws
        Skip,    // nothing to draw
        Keep,
    };
    Admission Admit(Image* image, bool needsImage);
    void Add(Kind kind, const void* args, size_t size, const void* extra, size_t extraSize, Image* image,
             const Rect& bounds, bool clippable, bool mayCover);
    bool SameCommand(const Command& a, const std::vector<uint8_t>& arenaA, const Command& b,
                     const std::vector<uint8_t>& arenaB) const;
    void MarkTiles(const Rect& bounds, uint8_t mark);
    // Tiles that the draws from `from` on (the same as the last frame's last ones) cover are clean.
    void ClearCoveredByTail(size_t from);
    void MarkUncovered(size_t coveredFrom);
    void AddCover(const Command& command);
    void CoverRows(const Rect& area);
    // The cover bits of every row of tile row ty (the last tile row may be short).
    uint32_t FullRows(int32_t ty) const;
    void GrowOverUnclippable();
    // Fills mHiddenBefore from the covers of every draw, last to first.
    void FindHiddenTiles();
    // Draws command `index` within `part` (a clippable draw), leaving out the tiles later draws hide.
    void ReplayUnhidden(const Command& command, size_t index, const Rect& part);
    void BuildDamageRects();
    void RectsOfTiles(const std::vector<uint8_t>& tiles, std::vector<Rect>& rects) const;
    // Draws one kept command, clipped to `clip` when given.
    void Replay(const Command& command, const Rect* clip);
    // Draws everything kept so far as it was asked, and stops keeping.
    void DrawAllNow();
    void ReleaseImages(std::vector<Command>& commands);

    DDImage* mScreen;
    std::thread::id mThread; // the thread whose frame is kept
    bool mRecording = false;
    bool mReplaying = false;
    bool mValid = false;           // the screen holds exactly what mPrevious draws
    bool mLastPartial = false;
    int64_t mPartialFrames = 0;
    int64_t mWholeFrames = 0;
    int32_t mWidth = 0, mHeight = 0;
    int32_t mTilesX = 0, mTilesY = 0;
    std::vector<Command> mCommands, mPrevious;
    std::vector<uint8_t> mArena, mPreviousArena;
    std::vector<uint8_t> mTileDamage;   // per tile: 0 clean, 1 damaged
    std::vector<uint8_t> mTileTouched;  // per tile: some command draws there
    std::vector<uint32_t> mTileCover;   // per tile: a bit per row covered opaquely across the tile
    std::vector<Rect> mDamageRects;
    // Per tile: the draws before this index are hidden there by the opaque pixels of later ones.
    std::vector<uint32_t> mHiddenBefore;
    int64_t mLastDrawnArea = 0;
    std::vector<uint8_t> mPresentTiles; // per tile: drawn since the last present
    bool mPresentReliable = false;      // the primary showed the screen at the last present
};

} // namespace Kit
