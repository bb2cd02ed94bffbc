/*
 * Turns a time into a cel in two steps: the time selects a frame, then the optional frame map
 * turns the frame into a cel. SetUp has to run once the type and delays are known, because it
 * fixes the frame count and the total time that GetCel relies on.
 */
#include "duzeze/appframework/graphics/ImageAnimInfo.h"

#include <cstddef>

namespace Kit {

void ImageAnimInfo::SetUp(int32_t cels, int32_t beginDelay, int32_t endDelay)
{
    mNumCels = cels < 1 ? 1 : cels;
    if (mFrameDelay < 1) mFrameDelay = 1;
    if (mAnimType == AnimType_PingPong && mNumCels > 1) {
        mFrameMap.clear();
        for (int32_t i = 0; i < mNumCels; ++i)
            mFrameMap.push_back(i);
        // The way back leaves out both ends so they do not show twice in a row: 4 cels give 0, 1,
        // 2, 3, 2, 1.
        for (int32_t i = mNumCels - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    // From here on the count is in frames, not cels, so the end delay below lands on the last
    // frame of the map.
    if (!mFrameMap.empty()) mNumCels = int32_t(mFrameMap.size());
    if (beginDelay > 0) SetPerFrameDelay(0, beginDelay);
    if (endDelay > 0) SetPerFrameDelay(mNumCels - 1, endDelay);
    if (mPerFrameDelay.empty()) {
        mTotalAnimTime = mFrameDelay * mNumCels;
    } else {
        mPerFrameDelay.resize(size_t(mNumCels), 0);
        mTotalAnimTime = 0;
        for (int32_t& d : mPerFrameDelay) {
            // Frames without a delay of their own, including the zeros filled in by growing the
            // list, take the common one.
            if (d < 1) d = mFrameDelay;
            mTotalAnimTime += d;
        }
    }
    if (!mFrameMap.empty()) mFrameMap.resize(size_t(mNumCels), 0);
}

void ImageAnimInfo::SetPerFrameDelay(int32_t frame, int32_t delay)
{
    if (frame < 0) return;
    if (int32_t(mPerFrameDelay.size()) < frame + 1) mPerFrameDelay.resize(size_t(frame) + 1, 0);
    mPerFrameDelay[size_t(frame)] = delay;
}

int32_t ImageAnimInfo::GetPerFrameCel(int32_t t) const
{
    for (size_t i = 0; i < mPerFrameDelay.size(); ++i) {
        // Each delay is taken off until the time runs out: with delays 100 and 50, t = 120 leaves
        // 20, then -30, so frame 1 shows.
        t -= mPerFrameDelay[i];
        if (t < 0) return int32_t(i);
    }
    return mNumCels - 1;
}

int32_t ImageAnimInfo::GetCel(int32_t t) const
{
    // A one-time animation stays on its last frame; the other types wrap around below.
    if (mAnimType == AnimType_Once && t >= mTotalAnimTime)
        return mFrameMap.empty() ? mNumCels - 1 : mFrameMap.back();
    if (mTotalAnimTime > 0) t %= mTotalAnimTime;
    int32_t frame;
    if (mPerFrameDelay.empty()) {
        int32_t step = mFrameDelay > 0 ? t / mFrameDelay : t;
        int32_t count =
            (mAnimType == AnimType_Manual || mAnimType == AnimType_Sequence) ? mFramesPerSequence : mNumCels;
        frame = count > 0 ? step % count : 0;
    } else {
        frame = GetPerFrameCel(t);
    }
    if (!mFrameMap.empty() && frame >= 0 && frame < int32_t(mFrameMap.size()))
        return mFrameMap[size_t(frame)];
    return frame;
}

} // namespace Kit
