// Headless output: mixes with the program's clock and discards the result.
#include "platform/audio/ClockedAudioBackend.h"

namespace plat {
namespace {

class NullAudioBackend final : public ClockedAudioBackend
{
protected:
    void Consume(const int16_t*, uint32_t) override {}
};

} // namespace

std::unique_ptr<AudioBackend> CreateNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

} // namespace plat
