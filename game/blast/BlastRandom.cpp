/*
 * Gives the blast game one place to draw random numbers and play sounds. Each call first looks for
 * an installed hook and otherwise goes to the program-wide generator or the player, so an
 * installed hook replaces the default completely.
 */
#include "game/blast/BlastRandom.h"

#include "game/NPlayer.h"

#include "duzeze/appframework/core/Random.h"

namespace Kit {

namespace {
// A function-local static is built on first use, so a hook can be set during start-up regardless
// of the order in which other globals are initialised.
std::function<int32_t(int32_t, int32_t)>& IntHook()
{
    static std::function<int32_t(int32_t, int32_t)> hook;
    return hook;
}
std::function<float(float, float)>& FloatHook()
{
    static std::function<float(float, float)> hook;
    return hook;
}
std::function<void(const std::string&)>& SoundHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}
} // namespace

int32_t BlastRandomInt(int32_t low, int32_t high)
{
    if (IntHook()) return IntHook()(low, high);
    return ::RandomInt(low, high);
}

float BlastRandomFloat(float low, float high)
{
    if (FloatHook()) return FloatHook()(low, high);
    return ::RandomFloat(low, high);
}

void BlastPlaySound(const std::string& name)
{
    if (SoundHook()) {
        SoundHook()(name);
        return;
    }
    NPlayer::Instance()->PlaySound(name);
}

void SetBlastRandomIntHook(std::function<int32_t(int32_t, int32_t)> hook) { IntHook() = std::move(hook); }
void SetBlastRandomFloatHook(std::function<float(float, float)> hook) { FloatHook() = std::move(hook); }
void SetBlastSoundHook(std::function<void(const std::string&)> hook) { SoundHook() = std::move(hook); }

} // namespace Kit
