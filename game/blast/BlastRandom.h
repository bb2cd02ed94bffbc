// The random numbers and sounds of the blast game, behind hooks that tests replace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Kit {

// The program-wide RandomInt (both ends included) unless a hook is installed.
int32_t BlastRandomInt(int32_t low, int32_t high);
// The program-wide RandomFloat unless a hook is installed.
float BlastRandomFloat(float low, float high);
// Plays a sound by name through the game's player unless a hook is installed.
void BlastPlaySound(const std::string& name);

// Empty functions restore the defaults.
void SetBlastRandomIntHook(std::function<int32_t(int32_t, int32_t)> hook);
void SetBlastRandomFloatHook(std::function<float(float, float)> hook);
void SetBlastSoundHook(std::function<void(const std::string&)> hook);

} // namespace Kit
