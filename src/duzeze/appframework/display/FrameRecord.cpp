/*
 * Keeps the draws aimed at a screen image during a frame and, when the frame ends, repeats them
 * where the picture can have changed since the frame before. Between Begin and End each draw call
 * is stored as a command whose arguments lie as bytes in an arena; End matches the list against
 * the previous one, turns the differences into damaged tiles and replays the commands there.
 * Touching the screen itself, or changing an image already in the list, makes DrawAllNow flush
 * everything early, and the next recorded frame is then drawn whole. Damage also gathers in tiles
 * for the presenter until Presented clears them.
 */
#include "duzeze/appframework/display/FrameRecord.h"

#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <cstdlib>

namespace Kit {

namespace {

// QUORVALE_WHOLE_FRAMES=1 draws every frame whole (to compare the two).
bool gEnabled = std::getenv("QUORVALE_WHOLE_FRAMES") == nullptr;
// QUORVALE_CHECK_KEPT_FRAMES=1 also draws every frame drawn in part whole, and says on stderr
// where the two differ (the whole one is then shown).
const bool gCheck = std::getenv("QUORVALE_CHECK_KEPT_FRAMES") != nullptr;
// The screen whose frame is being kept (one at a time: the widget tree draws one screen).
std::atomic<FrameRecord*> gActive{nullptr};

// Sorts the change by what is changing: an image that keeps frames is a screen, so its own record
// is told; any other image concerns whichever record is active, since that may hold draws that
// read it.
void OnImageChanging(Image* image, bool)
{
    if (image->mKeepsFrames) {
        auto* screen = dynamic_cast<DDImage*>(image);
        if (screen && screen->mFrameRecord) screen->mFrameRecord->ScreenTouched(screen->mDrawingCursor);
        return;
    }
    if (FrameRecord* active = gActive.load()) active->ImageChanging(image);
}

// The arguments of each kind, compared byte for byte: every struct is zeroed before it is filled,
// so padding compares equal.
struct FillArgs
{
    Rect rect;
    Color color;
    DrawMode mode;
};
struct LineArgs
{
    double x1, y1, x2, y2;
    Color color;
    DrawMode mode;
};
// The stamp is the image's mContentStamp when the draw was recorded, so a draw from the same
// pointer but with another stamp compares as a different draw and damages its tiles.
struct BlitArgs
{
    Image* image;
    uint64_t stamp;
    int32_t x, y;
    Rect src;
    Color color;
    DrawMode mode;
};
// Serves both BlitAtFloat and BlitRotated. The first leaves angle and centre at zero, and the
// command's kind keeps the two apart when bytes are compared.
struct FloatArgs
{
    Image* image;
    uint64_t stamp;
    float x, y;
    Rect src, clip;
    Color color;
    DrawMode mode;
    double angle;
    float centerX, centerY;
};
struct StretchArgs
{
    Image* image;
    uint64_t stamp;
    Rect dest, src, clip;
    Color color;
    DrawMode mode;
    bool fast;
};
struct TransformArgs
{
    Image* image;
    uint64_t stamp;
    float x, y;
    Matrix3 matrix;
    Rect clip;
    Color color;
    DrawMode mode;
    Rect src;
    bool linear;
};
struct TriangleArgs
{
    Image* image;
    uint64_t stamp;
    int32_t count;
    Rect clip;
    Color color;
    DrawMode mode;
    float tx, ty;
    bool linear;
};

// The memset runs after construction, so default member values are lost too: a field the caller
// does not set is zero bytes, whatever its type declares.
template <typename T> T Zeroed()
{
    T value;
    std::memset(static_cast<void*>(&value), 0, sizeof value);
    return value;
}

FloatArgs FloatArgsOf(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                      DrawMode mode)
{
    auto a = Zeroed<FloatArgs>();
    a.image = image;
    a.stamp = image->mContentStamp;
    a.x = x;
    a.y = y;
    a.src = src;
    a.clip = clip;
    a.color = color;
    a.mode = mode;
    return a;
}

// Copies the struct out instead of pointing into the arena, because records are packed back to
// back and an offset need not suit the alignment of T.
template <typename T> T ArgsOf(const std::vector<uint8_t>& arena, uint32_t offset)
{
    T value;
    std::memcpy(static_cast<void*>(&value), arena.data() + offset, sizeof value);
    return value;
}

// The whole pixels that a box of floating-point corners may touch, with a margin for filters
// and rounding; the given area when a corner is not a number.
Rect AroundBox(double x0, double y0, double x1, double y1, const Rect& within)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return within;
    constexpr double kMargin = 2.0;
    // For example, corners 10.2 and 20.5 give floor 10 less 2 = 8 and ceiling 21 plus 2 = 23, so
    // 15 columns, before the limits of the given area apply. Working in double keeps huge
    // coordinates from overflowing before they are limited.
    const double left = std::max(std::floor(std::min(x0, x1)) - kMargin, double(within.mX));
    const double top = std::max(std::floor(std::min(y0, y1)) - kMargin, double(within.mY));
    const double right = std::min(std::ceil(std::max(x0, x1)) + kMargin, double(within.mX) + within.mWidth);
    const double bottom = std::min(std::ceil(std::max(y0, y1)) + kMargin, double(within.mY) + within.mHeight);
    if (right <= left || bottom <= top) return Rect();
    return Rect(int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top));
}

bool Empty(const Rect& r)
{
    return r.mWidth <= 0 || r.mHeight <= 0;
}

} // namespace

// Begin is where the flag is read, so a frame already being recorded still runs to its End when
// this turns recording off.
void FrameRecord::SetEnabled(bool enabled)
{
    gEnabled = enabled;
}

bool FrameRecord::IsEnabled()
{
    return gEnabled;
}

bool FrameRecord::IsChecking()
{
    return gCheck;
}

// The hook is shared by all images, not tied to this record; the flag set on the screen is what
// lets OnImageChanging tell it from an ordinary picture.
FrameRecord::FrameRecord(DDImage* screen) : mScreen(screen)
{
    Image::SetFrameRecordHook(&OnImageChanging);
    screen->mKeepsFrames = true;
}

FrameRecord::~FrameRecord()
{
    if (gCheck)
        std::fprintf(stderr, "kept frames: %lld drawn in part, %lld whole\n", static_cast<long long>(mPartialFrames),
                     static_cast<long long>(mWholeFrames));
    // The screen goes with it: what is kept is dropped.
    ReleaseImages(mCommands);
    // Another record may have become active since this one began, so the pointer is cleared only
    // while it still names this one.
    if (gActive == this) gActive = nullptr;
}

// Returns false, changing nothing, when a recording is already running or recording is off. The
// previous frame's list stays untouched here, because End needs it for the comparison.
bool FrameRecord::Begin()
{
    if (mRecording || !gEnabled) return false;
    mRecording = true;
    mThread = std::this_thread::get_id();
    gActive = this;
    mCommands.clear();
    mArena.clear();
    return true;
}

// Stores the arguments and, right behind them, the extra bytes as one run, so a single comparison
// over command.size covers both. Commands hold an offset and not a pointer, since the arena may
// move as it grows.
void FrameRecord::Add(Kind kind, const void* args, size_t size, const void* extra, size_t extraSize, Image* image,
                      const Rect& bounds, bool clippable, bool mayCover)
{
    Command command;
    command.kind = kind;
    command.clippable = clippable;
    command.mayCover = mayCover;
    command.offset = uint32_t(mArena.size());
    command.size = uint32_t(size + extraSize);
    // Clipping to the screen is what keeps later tile indexes in range: the tile loops divide
    // these bounds by kTile without checking them again.
    command.bounds = bounds.Intersection(Rect(0, 0, mScreen->mWidth, mScreen->mHeight));
    command.image = image;
    const auto* bytes = static_cast<const uint8_t*>(args);
    mArena.insert(mArena.end(), bytes, bytes + size);
    if (extraSize > 0) {
        const auto* more = static_cast<const uint8_t*>(extra);
        mArena.insert(mArena.end(), more, more + extraSize);
    }
    // The mInFrameRecord mark makes ImageChanging flush the list before the image's pixels change;
    // ReleaseImages takes it off again.
    if (image) {
        image->mDrawn = true;
        image->mInFrameRecord = true;
    }
    mCommands.push_back(command);
}

// Decides for the image draws whether to store them. The callers turn DrawNow into false, so that
// the draw is made directly, and Skip into true, which counts a draw without its needed image as
// dealt with. Replayed draws get DrawNow, so they cannot be recorded a second time.
FrameRecord::Admission FrameRecord::Admit(Image* image, bool needsImage)
{
    if (!mRecording || mReplaying) return Admission::DrawNow;
    if (needsImage && !image) return Admission::Skip;
    // The screen read by a draw of its own: what is kept so far is drawn first.
    if (image == mScreen) {
        // This also ends the recording, so the draws that follow in this frame are refused as well
        // and go straight to the surface until the next Begin.
        DrawAllNow();
        return Admission::DrawNow;
    }
    return Admission::Keep;
}

// Like the other recording methods, returns true when the draw has been taken over and false when
// the caller has to make it at once.
bool FrameRecord::Fill(const Rect& rect, const Color& color, DrawMode mode)
{
    if (!mRecording || mReplaying) return false;
    auto a = Zeroed<FillArgs>();
    a.rect = rect;
    a.color = color;
    a.mode = mode;
    // An opaque fill in mode 0 replaces what lies below it, so it may hide earlier draws. With
    // alpha 254 it would let them through and must not count as cover.
    Add(Kind::FillRect, &a, sizeof a, nullptr, 0, nullptr, rect, true, mode == 0 && color.mAlpha == 255);
    return true;
}

bool FrameRecord::Line(Kind kind, double x1, double y1, double x2, double y2, const Color& color, DrawMode mode)
{
    if (!mRecording || mReplaying) return false;
    auto a = Zeroed<LineArgs>();
    a.x1 = x1;
    a.y1 = y1;
    a.x2 = x2;
    a.y2 = y2;
    a.color = color;
    a.mode = mode;
    const Rect screen(0, 0, mScreen->mWidth, mScreen->mHeight);
    // Marked as not clippable, so a line is replayed at full length or left out, and
    // GrowOverUnclippable widens the damage to suit.
    Add(kind, &a, sizeof a, nullptr, 0, nullptr, AroundBox(x1, y1, x2, y2, screen), false, false);
    return true;
}

bool FrameRecord::Blit(Kind kind, Image* image, int32_t x, int32_t y, const Rect& src, const Color& color,
                       DrawMode mode)
{
    if (const Admission admit = Admit(image, true); admit != Admission::Keep) return admit == Admission::Skip;
    auto a = Zeroed<BlitArgs>();
    a.image = image;
    a.stamp = image->mContentStamp;
    a.x = x;
    a.y = y;
    a.src = src;
    a.color = color;
    a.mode = mode;
    // A plain blit can be cut to a part by shifting its source rectangle, which Replay does; a
    // mirrored one is repeated whole. The cover flag is only a first filter here, as AddCover
    // still looks at the picture's own opacity.
    const bool plain = kind == Kind::Blit;
    Add(kind, &a, sizeof a, nullptr, 0, image, Rect(x, y, src.mWidth, src.mHeight), plain,
        plain && mode == 0 && color.IsWhite());
    return true;
}

bool FrameRecord::BlitAtFloat(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                              DrawMode mode)
{
    if (const Admission admit = Admit(image, true); admit != Admission::Keep) return admit == Admission::Skip;
    FloatArgs a = FloatArgsOf(image, x, y, src, clip, color, mode);
    // The sums are done in double so that a large position does not lose the width to float
    // rounding. A position that is not finite makes the bounds the whole clip.
    const Rect bounds = AroundBox(x, y, double(x) + src.mWidth, double(y) + src.mHeight, clip);
    Add(Kind::BlitAtFloat, &a, sizeof a, nullptr, 0, image, bounds, false, false);
    return true;
}

bool FrameRecord::BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip, const Color& color,
                              DrawMode mode, double angle, float centerX, float centerY)
{
    if (const Admission admit = Admit(image, true); admit != Admission::Keep) return admit == Admission::Skip;
    FloatArgs a = FloatArgsOf(image, x, y, src, clip, color, mode);
    a.angle = angle;
    a.centerX = centerX;
    a.centerY = centerY;
    // Begins with the whole clip as the cautious answer. A reported area narrows it; no area with
    // finite inputs means nothing shows, so the bounds become empty; no area with a non-finite
    // input keeps the clip. The position is copied first because the call takes pointers to it,
    // and the recorded arguments must stay as given.
    Rect bounds = clip;
    float bx = x, by = y;
    DRect area;
    if (MemoryImage::GetRotatedClipBounds(&bx, &by, src, clip, angle, area, centerX, centerY))
        bounds = AroundBox(area.mX, area.mY, area.mX + area.mWidth, area.mY + area.mHeight, clip);
    else if (std::isfinite(angle) && std::isfinite(x) && std::isfinite(y))
        bounds = Rect();
    Add(Kind::BlitRotated, &a, sizeof a, nullptr, 0, image, bounds, false, false);
    return true;
}

bool FrameRecord::Stretch(Kind kind, Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                          const Color& color, DrawMode mode, bool fast)
{
    if (const Admission admit = Admit(image, true); admit != Admission::Keep) return admit == Admission::Skip;
    auto a = Zeroed<StretchArgs>();
    a.image = image;
    a.stamp = image->mContentStamp;
    a.dest = dest;
    a.src = src;
    a.clip = clip;
    a.color = color;
    a.mode = mode;
    a.fast = fast;
    // The stretch is never offered as cover, so tiles beneath it keep their earlier draws even
    // when the picture is opaque.
    const Rect bounds = AroundBox(dest.mX, dest.mY, double(dest.mX) + dest.mWidth, double(dest.mY) + dest.mHeight, clip);
    // The filtered stretch can draw any part of itself alone, with the whole stretch's pixels there.
    const bool clippable = kind == Kind::StretchBlit && !fast && mScreen->StretchesSmoothInParts(image);
    Add(kind, &a, sizeof a, nullptr, 0, image, bounds, clippable, false);
    return true;
}

// A null image is let through here and recorded with stamp 0. The bounds are simply the clip, not
// the transformed shape, so damage touching any part of the clip repeats this draw and spreads
// over all of it.
bool FrameRecord::Transformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clip,
                              const Color& color, DrawMode mode, const Rect& src, bool linear)
{
    if (const Admission admit = Admit(image, false); admit != Admission::Keep) return admit == Admission::Skip;
    auto a = Zeroed<TransformArgs>();
    a.image = image;
    a.stamp = image ? image->mContentStamp : 0;
    a.x = x;
    a.y = y;
    a.matrix = matrix;
    a.clip = clip;
    a.color = color;
    a.mode = mode;
    a.src = src;
    a.linear = linear;
    Add(Kind::BlitTransformed, &a, sizeof a, nullptr, 0, image, clip, false, false);
    return true;
}

// The vertices are copied into the arena behind the arguments, so the caller's array may change or
// go away once this returns, and moving one vertex is enough to make the draw differ from last
// frame's.
bool FrameRecord::Triangles(Image* image, const TriVertex* vertices, int32_t triangleCount, const Rect& clip,
                            const Color& color, DrawMode mode, float tx, float ty, bool linear)
{
    if (const Admission admit = Admit(image, false); admit != Admission::Keep) return admit == Admission::Skip;
    auto a = Zeroed<TriangleArgs>();
    a.image = image;
    a.stamp = image ? image->mContentStamp : 0;
    a.count = std::max(triangleCount, 0);
    a.clip = clip;
    a.color = color;
    a.mode = mode;
    a.tx = tx;
    a.ty = ty;
    a.linear = linear;
    Rect bounds;
    // The bounds are the box around all vertices, moved by tx and ty and limited to the clip. Two
    // triangles, for example, read vertices 0 to 5.
    if (a.count > 0 && vertices) {
        double x0 = vertices[0].x, x1 = x0, y0 = vertices[0].y, y1 = y0;
        for (int32_t i = 1; i < a.count * 3; ++i) {
            x0 = std::min(x0, double(vertices[i].x));
            x1 = std::max(x1, double(vertices[i].x));
            y0 = std::min(y0, double(vertices[i].y));
            y1 = std::max(y1, double(vertices[i].y));
        }
        bounds = AroundBox(x0 + tx, y0 + ty, x1 + tx, y1 + ty, clip);
    } else {
        // With no vertices to copy the count must be zero as well, since Replay sizes its read
        // from the arena by this count.
        a.count = 0;
    }
    // A vertex is five 32-bit fields with no padding: its bytes compare as they are.
    static_assert(sizeof(TriVertex) == 5 * sizeof(uint32_t));
    Add(Kind::Triangles, &a, sizeof a, vertices, size_t(a.count) * 3 * sizeof(TriVertex), image, bounds, false, false);
    return true;
}

// False means the tiles cannot tell what to present, as before the first End or after a whole
// frame. True with an empty list means that nothing has changed since the last present.
bool FrameRecord::GetPresentAreas(std::vector<Rect>& areas) const
{
    if (!mPresentReliable || mPresentTiles.empty()) return false;
    RectsOfTiles(mPresentTiles, areas);
    return true;
}

// Starts a new gathering of changed tiles. They can be relied on again only if the present showed
// the frame as drawn and the record still describes the screen.
void FrameRecord::Presented(bool shownAsDrawn)
{
    std::fill(mPresentTiles.begin(), mPresentTiles.end(), uint8_t(0));
    mPresentReliable = shownAsDrawn && mValid;
}

// Called when something other than a replay draws on the screen. Pending draws are made first so
// that the new one lands on top of them in its proper order; the kept frame is then given up
// unless the touched area will be restored.
void FrameRecord::ScreenTouched(bool restored)
{
    if (mReplaying) return;
    if (mRecording) DrawAllNow();
    // Put back before the next frame: the screen still holds what the last frame drew.
    if (restored) return;
    mValid = false;
    mPresentReliable = false;
}

void FrameRecord::ImageChanging(Image* image)
{
    // Pictures made or changed by another thread (the loader's) are not this frame's.
    if (!mRecording || mReplaying || !image || !image->mInFrameRecord || std::this_thread::get_id() != mThread) return;
    // The stored draws hold a pointer to the image, not its pixels, so they have to be made while
    // it still looks as it did when they were recorded.
    DrawAllNow();
}

// Commands without a picture, such as fills and lines, have a null image and are passed over.
void FrameRecord::ReleaseImages(std::vector<Command>& commands)
{
    for (const Command& command : commands)
        if (command.image) command.image->mInFrameRecord = false;
}

// Makes the pending draws whole, in order, and abandons the recording. Does nothing outside a
// recording, so repeated calls are harmless to the frame.
void FrameRecord::DrawAllNow()
{
    if (!mRecording) return;
    mRecording = false;
    if (gActive == this) gActive = nullptr;
    ReleaseImages(mCommands);
    // From here the draw calls made by Replay are refused by the recording methods; were they
    // stored instead, they would grow mCommands while it is being walked.
    mReplaying = true;
    for (const Command& command : mCommands)
        Replay(command, nullptr);
    mReplaying = false;
    // What was drawn is no frame of its own: the next one is drawn whole.
    mCommands.clear();
    mArena.clear();
    // The old list goes too: after this the surface holds a mix of recorded and direct draws that
    // no list describes, so there is nothing to compare the next frame with.
    mPrevious.clear();
    mPreviousArena.clear();
    mValid = false;
    mPresentReliable = false;
    mLastPartial = false;
    mDamageRects.clear();
    ++mWholeFrames;
}

bool FrameRecord::SameCommand(const Command& a, const std::vector<uint8_t>& arenaA, const Command& b,
                              const std::vector<uint8_t>& arenaB) const
{
    return a.kind == b.kind && a.size == b.size &&
           std::memcmp(arenaA.data() + a.offset, arenaB.data() + b.offset, a.size) == 0;
}

// Needs bounds already clipped to the screen. The last pixel decides the last tile: if kTile were
// 32, x 30 with width 4 covers pixels 30 to 33 and so marks tiles 0 and 1.
void FrameRecord::MarkTiles(const Rect& bounds, uint8_t mark)
{
    if (Empty(bounds)) return;
    const int32_t tx0 = bounds.mX / kTile, tx1 = (bounds.mX + bounds.mWidth - 1) / kTile;
    const int32_t ty0 = bounds.mY / kTile, ty1 = (bounds.mY + bounds.mHeight - 1) / kTile;
    for (int32_t ty = ty0; ty <= ty1; ++ty)
        for (int32_t tx = tx0; tx <= tx1; ++tx)
            mTileDamage[size_t(ty) * size_t(mTilesX) + size_t(tx)] = mark;
}

// Marks the rows of every tile that `area` spans from side to side as covered.
void FrameRecord::CoverRows(const Rect& area)
{
    if (Empty(area)) return;
    // Rounds up to the first tile starting at or right of the area's left edge. With kTile taken
    // as 32, columns 10 to 99 give tile 1 as the first; tile 2 ends at 96 and counts, tile 3 ends
    // at 128 and stops the loop.
    const int32_t tx0 = (area.mX + kTile - 1) / kTile;
    const int32_t right = area.mX + area.mWidth;
    const int32_t ty0 = area.mY / kTile, ty1 = (area.mY + area.mHeight - 1) / kTile;
    for (int32_t tx = tx0; tx < mTilesX; ++tx) {
        // The last column of tiles may be cut by the screen edge, and reaching that edge is then
        // enough to span it.
        const int32_t tileRight = std::min((tx + 1) * kTile, mWidth);
        if (tileRight > right) break;
        for (int32_t ty = ty0; ty <= ty1; ++ty) {
            const int32_t top = std::max(area.mY, ty * kTile) - ty * kTile;
            const int32_t bottom = std::min(area.mY + area.mHeight, (ty + 1) * kTile) - ty * kTile;
            // One bit stands for one row of the tile, so kTile must not exceed 32. Rows 4 to 9
            // give top 4 and bottom 10, hence 63 shifted by 4, or 0x3F0. The full height is
            // handled apart because shifting a 32-bit value by 32 is undefined.
            const uint32_t bits = bottom - top >= 32 ? 0xFFFFFFFFu : ((1u << (bottom - top)) - 1u) << top;
            mTileCover[size_t(ty) * size_t(mTilesX) + size_t(tx)] |= bits;
        }
    }
}

// The pixels of `command` that replace whatever lies under them, as rows across tiles.
void FrameRecord::AddCover(const Command& command)
{
    if (!command.mayCover || Empty(command.bounds)) return;
    if (command.kind == Kind::FillRect) {
        CoverRows(command.bounds);
        return;
    }
    const auto a = ArgsOf<BlitArgs>(mArena, command.offset);
    auto* source = dynamic_cast<MemoryImage*>(a.image);
    // The routes whose opaque pixels are copied as they are: no hint rows, no palette.
    if (!source || source->mBlitHint || source->mColorTable || source->mColorIndices) return;
    // The blit picks its route by these flags: without alpha or clear pixels it copies.
    source->RescanAlpha();
    // Neither kind of see-through pixel exists, so the whole rectangle replaces what is below it.
    if (!source->mHasAlpha && !source->mHasTrans) {
        CoverRows(command.bounds);
        return;
    }
    // Clear pixels without an alpha channel leave holes that no row spans describe, so such a
    // picture is not counted as cover.
    if (!source->mHasAlpha) return;
    const MemoryImage::AlphaRowSpan* spans = source->GetNativeAlphaRowSpans(*mScreen->mDisplay);
    if (!spans || source->mNativeIsPalette) return;
    // Each row is copied as it is where it is drawn and opaque: between its first drawn pixel and
    // its see-through part, and between that part and its last drawn pixel. A tile's row is
    // covered when the tile's columns lie within one of those.
    const Rect& b = command.bounds;
    // For example, a source starting at column 5 drawn at screen column 100 gives an offset of
    // -95; source column 20 then lies at 20 + 95 = 115 on the screen.
    const int32_t offset = a.src.mX - a.x; // source column of a screen column
    // A tile's columns, within the drawn part of the screen, in one opaque run [from, to) of a row
    // (in screen columns): the tiles from the first that starts at or after `from` up to the last
    // that ends at or before `to` (the screen's last tile ends at its edge).
    auto coverRun = [&](int32_t from, int32_t to, int32_t y) {
        // Spans describe full source rows, while the blit may draw only a part of them, so the run
        // is cut to what is really drawn.
        from = std::max(from, b.mX);
        to = std::min(to, b.mX + b.mWidth);
        if (to <= from) return;
        // With kTile taken as 32, the run [40, 130) gives tx0 = 71 / 32 = 2 and tx1 = 130 / 32 =
        // 4, so tiles 2 and 3, columns 64 to 127, are covered in this row.
        const int32_t tx0 = (from + kTile - 1) / kTile;
        const int32_t tx1 = to >= mWidth ? mTilesX : to / kTile; // one past the last
        uint32_t* row = mTileCover.data() + size_t(y / kTile) * size_t(mTilesX);
        const uint32_t bit = 1u << (y % kTile);
        for (int32_t tx = tx0; tx < tx1; ++tx)
            row[tx] |= bit;
    };
    for (int32_t y = b.mY; y < b.mY + b.mHeight; ++y) {
        const int32_t sy = a.src.mY + (y - a.y);
        // Rows outside the picture have no span to read and add no cover.
        if (sy < 0 || sy >= source->mHeight) continue;
        const MemoryImage::AlphaRowSpan& span = spans[sy];
        if (span.drawnBegin >= span.drawnEnd) continue;
        // The drawn pixels that are opaque: left of the see-through part and right of it.
        if (span.seeThroughBegin < span.seeThroughEnd) {
            // Drawn [0, 100) with see-through [40, 60) gives the runs [0, 40) and [60, 100). A
            // side with nothing opaque comes out empty or reversed, and coverRun drops it.
            coverRun(span.drawnBegin - offset, std::min(span.drawnEnd, span.seeThroughBegin) - offset, y);
            coverRun(std::max(span.drawnBegin, span.seeThroughEnd) - offset, span.drawnEnd - offset, y);
        } else {
            coverRun(span.drawnBegin - offset, span.drawnEnd - offset, y);
        }
    }
}

// The mask a tile in this row must reach to count as wholly covered. The bottom row may be short:
// at height 600 and kTile taken as 32, row 18 starts at 576 and has 24 rows, so its mask is
// 0x00FFFFFF.
uint32_t FrameRecord::FullRows(int32_t ty) const
{
    const int32_t rows = std::min(kTile, mHeight - ty * kTile);
    return rows >= 32 ? 0xFFFFFFFFu : (1u << rows) - 1u;
}

// The draws from this index on are the same in both frames. A tile they wholly replace ends up
// with the same pixels whatever changed beneath, so its damage is taken back. The cover they leave
// in mTileCover is used next by MarkUncovered, which is why it is zeroed even when there is no
// such tail.
void FrameRecord::ClearCoveredByTail(size_t from)
{
    std::fill(mTileCover.begin(), mTileCover.end(), 0u);
    if (from >= mCommands.size()) return;
    for (size_t i = from; i < mCommands.size(); ++i)
        AddCover(mCommands[i]);
    for (int32_t ty = 0; ty < mTilesY; ++ty) {
        const uint32_t full = FullRows(ty);
        for (int32_t tx = 0; tx < mTilesX; ++tx) {
            const size_t i = size_t(ty) * size_t(mTilesX) + size_t(tx);
            if ((mTileCover[i] & full) == full) mTileDamage[i] = 0;
        }
    }
}

// The covers of the draws from `coveredFrom` on are in mTileCover already.
void FrameRecord::MarkUncovered(size_t coveredFrom)
{
    std::fill(mTileTouched.begin(), mTileTouched.end(), uint8_t(0));
    for (size_t c = 0; c < mCommands.size(); ++c) {
        const Command& command = mCommands[c];
        const Rect& r = command.bounds;
        if (Empty(r)) continue;
        for (int32_t ty = r.mY / kTile; ty <= (r.mY + r.mHeight - 1) / kTile; ++ty)
            for (int32_t tx = r.mX / kTile; tx <= (r.mX + r.mWidth - 1) / kTile; ++tx)
                mTileTouched[size_t(ty) * size_t(mTilesX) + size_t(tx)] = 1;
        // Only the earlier draws still have to be added; the tail's cover was counted by
        // ClearCoveredByTail.
        if (c < coveredFrom) AddCover(command);
    }
    // A tile that is drawn on but not wholly replaced: what it shows depends on what it showed
    // before, so it is drawn again as the whole frame would.
    for (int32_t ty = 0; ty < mTilesY; ++ty) {
        const uint32_t full = FullRows(ty);
        for (int32_t tx = 0; tx < mTilesX; ++tx) {
            const size_t i = size_t(ty) * size_t(mTilesX) + size_t(tx);
            // Without this, a translucent draw over a tile with no opaque base would be missing
            // its blend onto the last frame's pixels, which drawing the whole frame would perform.
            if (mTileTouched[i] && (mTileCover[i] & full) != full) mTileDamage[i] = 1;
        }
    }
}

// Walks from the last draw back, gathering cover, and notes for each tile the draw at which it
// first becomes whole. If draw 3 of 0 to 4 completes a tile, draws 0 to 2 are hidden there while 3
// and 4 are still made. Zero means nothing is hidden, and draw 0 is not visited because nothing
// comes before it.
void FrameRecord::FindHiddenTiles()
{
    mHiddenBefore.assign(mTileDamage.size(), 0);
    std::fill(mTileCover.begin(), mTileCover.end(), 0u);
    for (size_t c = mCommands.size(); c-- > 1;) {
        const Command& command = mCommands[c];
        if (!command.mayCover || Empty(command.bounds)) continue;
        const Rect& r = command.bounds;
        // Cover matters only where something will be redrawn, so draws clear of all damage skip
        // the costlier work of AddCover.
        bool damaged = false;
        for (const Rect& damage : mDamageRects)
            damaged = damaged || !Empty(r.Intersection(damage));
        if (!damaged) continue;
        AddCover(command);
        // A tile first wholly covered here: every draw before this one is hidden there.
        for (int32_t ty = r.mY / kTile; ty <= (r.mY + r.mHeight - 1) / kTile; ++ty) {
            const uint32_t full = FullRows(ty);
            for (int32_t tx = r.mX / kTile; tx <= (r.mX + r.mWidth - 1) / kTile; ++tx) {
                const size_t i = size_t(ty) * size_t(mTilesX) + size_t(tx);
                if (mHiddenBefore[i] == 0 && (mTileCover[i] & full) == full) mHiddenBefore[i] = uint32_t(c);
            }
        }
    }
}

// The part must lie inside the screen and not be empty, and FindHiddenTiles must have run for this
// list.
void FrameRecord::ReplayUnhidden(const Command& command, size_t index, const Rect& part)
{
    const int32_t tx0 = part.mX / kTile, tx1 = (part.mX + part.mWidth - 1) / kTile;
    const int32_t ty0 = part.mY / kTile, ty1 = (part.mY + part.mHeight - 1) / kTile;
    auto hidden = [&](int32_t tx, int32_t ty) { return index < mHiddenBefore[size_t(ty) * size_t(mTilesX) + size_t(tx)]; };
    bool any = false;
    for (int32_t ty = ty0; ty <= ty1 && !any; ++ty)
        for (int32_t tx = tx0; tx <= tx1 && !any; ++tx)
            any = hidden(tx, ty);
    // With no hidden tile the part goes out as one draw instead of one for each row of tiles.
    if (!any) {
        mLastDrawnArea += int64_t(part.mWidth) * part.mHeight;
        Replay(command, &part);
        return;
    }
    // Runs of tiles left to draw, a row of tiles at a time.
    for (int32_t ty = ty0; ty <= ty1; ++ty)
        for (int32_t tx = tx0; tx <= tx1;) {
            if (hidden(tx, ty)) {
                ++tx;
                continue;
            }
            const int32_t start = tx;
            while (tx <= tx1 && !hidden(tx, ty))
                ++tx;
            // The run is in whole tiles, so it is cut back to the part; otherwise the draw would
            // spill into tiles that are not damaged.
            const Rect run = part.Intersection(Rect(start * kTile, ty * kTile, (tx - start) * kTile, kTile));
            if (Empty(run)) continue;
            mLastDrawnArea += int64_t(run.mWidth) * run.mHeight;
            Replay(command, &run);
        }
}

// A draw that cannot be clipped to tiles is drawn whole: every tile it touches is drawn again.
void FrameRecord::GrowOverUnclippable()
{
    // Repeats until nothing changes, because widening the damage for one draw can bring part of
    // another under it. It ends since tiles only go from clean to damaged here.
    bool grown = true;
    while (grown) {
        grown = false;
        for (const Command& command : mCommands) {
            if (command.clippable || Empty(command.bounds)) continue;
            const Rect& r = command.bounds;
            bool any = false, all = true;
            for (int32_t ty = r.mY / kTile; ty <= (r.mY + r.mHeight - 1) / kTile; ++ty)
                for (int32_t tx = r.mX / kTile; tx <= (r.mX + r.mWidth - 1) / kTile; ++tx) {
                    const bool d = mTileDamage[size_t(ty) * size_t(mTilesX) + size_t(tx)] != 0;
                    any = any || d;
                    all = all && d;
                }
            // A draw with some tiles damaged and some not would, replayed whole, paint over
            // finished pixels in the clean ones. Afterwards the tiles of each such draw are all
            // damaged or all clean, and End relies on that.
            if (any && !all) {
                MarkTiles(r, 1);
                grown = true;
            }
        }
    }
}

// The damaged tiles as rectangles that do not overlap: runs along each row of tiles, joined
// downwards while the run below is the same.
void FrameRecord::BuildDamageRects()
{
    RectsOfTiles(mTileDamage, mDamageRects);
}

void FrameRecord::RectsOfTiles(const std::vector<uint8_t>& tiles, std::vector<Rect>& rects) const
{
    rects.clear();
    // Holds the rectangles that reach down to the row just handled and may still grow. Equal runs
    // at tiles 1 to 2 in two rows become one rectangle; a run at tiles 1 to 3 below them starts a
    // new one.
    std::vector<Rect> open;
    for (int32_t ty = 0; ty < mTilesY; ++ty) {
        std::vector<Rect> runs;
        for (int32_t tx = 0; tx < mTilesX;) {
            if (!tiles[size_t(ty) * size_t(mTilesX) + size_t(tx)]) {
                ++tx;
                continue;
            }
            const int32_t start = tx;
            while (tx < mTilesX && tiles[size_t(ty) * size_t(mTilesX) + size_t(tx)])
                ++tx;
            const int32_t x = start * kTile, right = std::min(tx * kTile, mWidth);
            const int32_t y = ty * kTile, bottom = std::min((ty + 1) * kTile, mHeight);
            runs.push_back(Rect(x, y, right - x, bottom - y));
        }
        std::vector<Rect> next;
        for (Rect run : runs) {
            auto above = std::find_if(open.begin(), open.end(), [&](const Rect& r) {
                return r.mX == run.mX && r.mWidth == run.mWidth && r.mY + r.mHeight == run.mY;
            });
            if (above != open.end()) {
                run = Rect(above->mX, above->mY, above->mWidth, above->mHeight + run.mHeight);
                // Taken out here so that what remains in the list after the row are the rectangles
                // with no matching run below, which are then finished.
                open.erase(above);
            }
            next.push_back(run);
        }
        rects.insert(rects.end(), open.begin(), open.end());
        open = std::move(next);
    }
    // Rectangles reaching the bottom row have no row after them to close them, so they are added
    // here.
    rects.insert(rects.end(), open.begin(), open.end());
}

// Finishes the frame: finds the damaged tiles, replays the commands there and makes this list the
// one that the next frame is compared with. Does nothing if the recording was already flushed.
void FrameRecord::End()
{
    if (!mRecording) return;
    mRecording = false;
    if (gActive == this) gActive = nullptr;
    ReleaseImages(mCommands);
    // All tile arrays share one size and must follow the screen's. A new size also makes the old
    // commands' clipped bounds meaningless, so this frame is drawn whole.
    if (mWidth != mScreen->mWidth || mHeight != mScreen->mHeight) {
        mWidth = mScreen->mWidth;
        mHeight = mScreen->mHeight;
        mTilesX = (mWidth + kTile - 1) / kTile;
        mTilesY = (mHeight + kTile - 1) / kTile;
        mTileDamage.assign(size_t(mTilesX) * size_t(mTilesY), 0);
        mTileTouched.assign(mTileDamage.size(), 0);
        mTileCover.assign(mTileDamage.size(), 0);
        mPresentTiles.assign(mTileDamage.size(), 0);
        mValid = false;
    }
    const bool partial = mValid;
    if (!partial) {
        std::fill(mTileDamage.begin(), mTileDamage.end(), uint8_t(1));
    } else {
        std::fill(mTileDamage.begin(), mTileDamage.end(), uint8_t(0));
        // The draws that differ from the frame before, matched from both ends.
        size_t head = 0;
        const size_t shorter = std::min(mCommands.size(), mPrevious.size());
        while (head < shorter && SameCommand(mCommands[head], mArena, mPrevious[head], mPreviousArena))
            ++head;
        size_t tail = 0;
        // The limit keeps the tail from reusing draws already matched by the head. For A B C D
        // followed by A X C D, the head is 1 and the tail 2, leaving one draw in each middle.
        while (tail < shorter - head &&
               SameCommand(mCommands[mCommands.size() - 1 - tail], mArena, mPrevious[mPrevious.size() - 1 - tail],
                           mPreviousArena))
            ++tail;
        const size_t newMiddle = mCommands.size() - head - tail, oldMiddle = mPrevious.size() - head - tail;
        for (size_t i = 0; i < std::max(newMiddle, oldMiddle); ++i) {
            const bool both = i < newMiddle && i < oldMiddle;
            // Comparing the middles pair by pair makes sense only when they have equal length;
            // after an insertion or removal the positions no longer correspond, and every draw in
            // both middles is marked.
            if (both && newMiddle == oldMiddle &&
                SameCommand(mCommands[head + i], mArena, mPrevious[head + i], mPreviousArena))
                continue;
            // Both the new and the old place are damaged, because something that moved must appear
            // in one and vanish from the other.
            if (i < newMiddle) MarkTiles(mCommands[head + i].bounds, 1);
            if (i < oldMiddle) MarkTiles(mPrevious[head + i].bounds, 1);
        }
        // The order matters: this call fills mTileCover for MarkUncovered, and GrowOverUnclippable
        // comes last because it has to see the final damage of both.
        ClearCoveredByTail(mCommands.size() - tail);
        MarkUncovered(mCommands.size() - tail);
        GrowOverUnclippable();
    }
    BuildDamageRects();
    // The whole draw, for the check: the screen as it was, then as drawing every draw leaves it.
    std::vector<uint8_t> before, whole;
    auto* surface = static_cast<uint8_t*>(mScreen->mLockedDesc.surface);
    const size_t pitch = size_t(mScreen->mLockedDesc.pitch), rowBytes = size_t(mWidth) * 4;
    // The comparison reads the pixels directly, so it is made only while the surface is locked;
    // whole frames have nothing to compare.
    const bool check = gCheck && partial && surface && mScreen->mLockCount > 0;
    auto copyOut = [&](std::vector<uint8_t>& to) {
        to.resize(rowBytes * size_t(mHeight));
        for (int32_t y = 0; y < mHeight; ++y)
            std::memcpy(to.data() + size_t(y) * rowBytes, surface + size_t(y) * pitch, rowBytes);
    };
    auto copyIn = [&](const std::vector<uint8_t>& from) {
        for (int32_t y = 0; y < mHeight; ++y)
            std::memcpy(surface + size_t(y) * pitch, from.data() + size_t(y) * rowBytes, rowBytes);
    };
    // After the trial draw the old pixels are put back, so that the partial replay starts from the
    // same screen as the whole one did.
    if (check) {
        copyOut(before);
        mReplaying = true;
        for (const Command& command : mCommands)
            Replay(command, nullptr);
        mReplaying = false;
        copyOut(whole);
        copyIn(before);
    }
    // Every draw again, in order, only where the tiles are damaged and not hidden by later draws.
    if (partial) FindHiddenTiles();
    mLastDrawnArea = 0;
    mReplaying = true;
    for (size_t index = 0; index < mCommands.size(); ++index) {
        const Command& command = mCommands[index];
        // A draw with nothing on the screen cannot affect a tile, and its empty bounds would give
        // no valid tile to look up below.
        if (Empty(command.bounds)) {
            if (!partial) Replay(command, nullptr);
            continue;
        }
        if (!partial) {
            mLastDrawnArea += int64_t(command.bounds.mWidth) * command.bounds.mHeight;
            Replay(command, nullptr);
            continue;
        }
        if (!command.clippable) {
            const Rect& r = command.bounds;
            // Looking at the first tile is enough, since GrowOverUnclippable left all tiles of
            // this draw alike.
            if (mTileDamage[size_t(r.mY / kTile) * size_t(mTilesX) + size_t(r.mX / kTile)]) {
                mLastDrawnArea += int64_t(r.mWidth) * r.mHeight;
                Replay(command, nullptr);
            }
            continue;
        }
        // The damage rectangles do not overlap, so no pixel receives the same translucent draw
        // twice.
        for (const Rect& damage : mDamageRects) {
            const Rect part = command.bounds.Intersection(damage);
            if (!Empty(part)) ReplayUnhidden(command, index, part);
        }
    }
    mReplaying = false;
    if (check) {
        std::vector<uint8_t> kept;
        copyOut(kept);
        // Compares the first three of the four bytes of each pixel, so a difference in the fourth
        // alone is not reported. The first mismatch ends the search.
        for (size_t i = 0; i < kept.size(); i += 4)
            if (std::memcmp(kept.data() + i, whole.data() + i, 3) != 0) {
                std::fprintf(stderr, "kept frame %lld differs from the whole draw at %d,%d\n",
                             static_cast<long long>(mPartialFrames + mWholeFrames), int(i % rowBytes / 4),
                             int(i / rowBytes));
                copyIn(whole);
                break;
            }
    }
    mLastPartial = partial;
    ++(partial ? mPartialFrames : mWholeFrames);
    // Tiles are added to those already waiting, because several frames may be drawn before one is
    // presented.
    if (partial)
        for (size_t i = 0; i < mTileDamage.size(); ++i)
            mPresentTiles[i] |= mTileDamage[i];
    else
        mPresentReliable = false;
    // The finished list becomes the one to compare with, together with its arena, as offsets are
    // meaningless without it. Its image pointers are from now on compared as bytes and not
    // followed, so those images may go away.
    std::swap(mCommands, mPrevious);
    std::swap(mArena, mPreviousArena);
    mCommands.clear();
    mArena.clear();
    mValid = true;
}

// Reads the arguments from mArena, so it must run before End swaps the arenas. The calls name
// DDImage explicitly and thus bypass any override in a class derived from it. The clip has an
// effect for fills, plain blits and smooth stretches; End passes null for commands that are not
// clippable.
void FrameRecord::Replay(const Command& command, const Rect* clip)
{
    DDImage& s = *mScreen;
    const uint32_t at = command.offset;
    switch (command.kind) {
    case Kind::FillRect: {
        const auto a = ArgsOf<FillArgs>(mArena, at);
        s.DDImage::FillRect(clip ? a.rect.Intersection(*clip) : a.rect, a.color, a.mode);
        break;
    }
    case Kind::DrawLine:
    case Kind::DrawLineSmooth: {
        const auto a = ArgsOf<LineArgs>(mArena, at);
        if (command.kind == Kind::DrawLine)
            s.DDImage::DrawLine(a.x1, a.y1, a.x2, a.y2, a.color, a.mode);
        else
            s.DDImage::DrawLineSmooth(a.x1, a.y1, a.x2, a.y2, a.color, a.mode);
        break;
    }
    case Kind::Blit:
    case Kind::BlitMirrored: {
        const auto a = ArgsOf<BlitArgs>(mArena, at);
        if (command.kind == Kind::BlitMirrored) {
            s.DDImage::BlitMirrored(a.image, a.x, a.y, a.src, a.color, a.mode);
        } else if (!clip) {
            s.DDImage::Blit(a.image, a.x, a.y, a.src, a.color, a.mode);
        } else {
            const Rect part = Rect(a.x, a.y, a.src.mWidth, a.src.mHeight).Intersection(*clip);
            if (Empty(part)) break;
            // The source moves by as much as the left and top edges were cut. A 40 wide blit at x
            // 10 from source column 5, clipped to start at 32, draws 18 columns from source column
            // 5 + 22 = 27.
            const Rect src(a.src.mX + (part.mX - a.x), a.src.mY + (part.mY - a.y), part.mWidth, part.mHeight);
            s.DDImage::Blit(a.image, part.mX, part.mY, src, a.color, a.mode);
        }
        break;
    }
    case Kind::BlitAtFloat: {
        const auto a = ArgsOf<FloatArgs>(mArena, at);
        s.DDImage::BlitAtFloat(a.image, a.x, a.y, a.src, a.clip, a.color, a.mode);
        break;
    }
    case Kind::BlitRotated: {
        const auto a = ArgsOf<FloatArgs>(mArena, at);
        s.DDImage::BlitRotated(a.image, a.x, a.y, a.src, a.clip, a.color, a.mode, a.angle, a.centerX, a.centerY);
        break;
    }
    case Kind::StretchBlit:
    case Kind::StretchBlitMirrored: {
        const auto a = ArgsOf<StretchArgs>(mArena, at);
        // The part is passed beside the full destination and source instead of shrinking them,
        // because changing those would change the scale and so the filtered pixels.
        if (command.kind == Kind::StretchBlit && clip)
            s.DDImage::StretchBlitPart(a.image, a.dest, a.src, a.clip, a.color, a.mode, *clip);
        else if (command.kind == Kind::StretchBlit)
            s.DDImage::StretchBlit(a.image, a.dest, a.src, a.clip, a.color, a.mode, a.fast);
        else
            s.DDImage::StretchBlitMirrored(a.image, a.dest, a.src, a.clip, a.color, a.mode, a.fast);
        break;
    }
    case Kind::BlitTransformed: {
        const auto a = ArgsOf<TransformArgs>(mArena, at);
        s.DDImage::BlitTransformed(a.image, a.x, a.y, a.matrix, a.clip, a.color, a.mode, a.src, a.linear);
        break;
    }
    case Kind::Triangles: {
        const auto a = ArgsOf<TriangleArgs>(mArena, at);
        // The vertices begin directly after the arguments in the arena. They are copied into a
        // vector to be properly aligned, and with a count of zero nothing is read.
        std::vector<TriVertex> vertices(size_t(a.count) * 3);
        if (!vertices.empty())
            std::memcpy(static_cast<void*>(vertices.data()), mArena.data() + at + sizeof a,
                        vertices.size() * sizeof(TriVertex));
        s.DDImage::DrawTexturedTriangles(a.image, vertices.data(), a.count, a.clip, a.color, a.mode, a.tx, a.ty,
                                         a.linear);
        break;
    }
    }
}

} // namespace Kit
