// The animation record of an image: which cel shows at which time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kit {

enum ImageAnimType : int32_t
{
    AnimType_None = 0,
    AnimType_Once = 1,
    AnimType_PingPong = 2,
    AnimType_Loop = 3,
    AnimType_Manual = 4,
    AnimType_Sequence = 5,
};

class ImageAnimInfo
{
public:
    ImageAnimType mAnimType = AnimType_None;
    int32_t mFrameDelay = 1;             // milliseconds per frame
    int32_t mNumCels = 1;                // frame count
    std::vector<int32_t> mPerFrameDelay; // empty: every frame uses the frame delay
    std::vector<int32_t> mFrameMap;      // empty: frame i shows cel i
    int32_t mTotalAnimTime = 0;          // milliseconds of one pass
    int32_t mFramesPerSequence = 0;
    int32_t mCurrentSequence = 0;

    ImageAnimInfo() = default;
    ImageAnimInfo(const ImageAnimInfo&) = default;
    ImageAnimInfo& operator=(const ImageAnimInfo&) = default;

    // Finishes the record after its attributes were read: frame count, ping-pong map, the begin
    // and end delays, total time.
    void SetUp(int32_t cels, int32_t beginDelay, int32_t endDelay);
    // Grows the per-frame delays with zeros as needed and stores one.
    void SetPerFrameDelay(int32_t frame, int32_t delay);
    // The frame that shows at time t by the per-frame delays.
    int32_t GetPerFrameCel(int32_t t) const;
    // The cel that shows at time t (milliseconds).
    int32_t GetCel(int32_t t) const;
};

} // namespace Kit
