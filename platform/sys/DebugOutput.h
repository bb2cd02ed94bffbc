// The debugger output channel: diagnostic text that is invisible in a normal run.
#pragma once

#include <string_view>

namespace plat {

// Sends program text (code page 1251) to the debugger output. It reaches stderr (as UTF-8) only
// when QUORVALE_DEBUG_OUTPUT is set to a non-empty value other than "0", and every installed
// sink. No line end is added.
void DebugOutput(std::string_view text);

// A receiver of everything sent to the debugger output (tests install one). Null removes it.
using DebugOutputSink = void (*)(std::string_view text, void* context);
void SetDebugOutputSink(DebugOutputSink sink, void* context);

} // namespace plat
