// Names of DirectX result codes for error texts: "DDERR_SURFACELOST" and the like.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

// The macro name of a known code, else the code in lower-case hexadecimal ("%x").
std::string GetDirectXErrorString(int32_t code);

} // namespace Kit
