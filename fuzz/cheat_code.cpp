// The "CheatCode" setting and typed keys: the first line is the setting, every later byte a key.
#include "duzeze/appframework/app/TypedKeyBuffer.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A malformed code writes a line to the trace files of the current folder: keep them in the
    // target's own scratch folder (removed at exit).
    static const bool moved = (EnterFuzzScratchFolder(), true);
    (void)moved;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find('\n');
    Kit::ApplyCheatCodeSetting(text.substr(0, end));
    Kit::gTypedKeyBuffer.Clear();
    if (end != std::string::npos)
        for (size_t i = end + 1; i < text.size(); ++i)
            (void)Kit::TypeCheatKey(static_cast<unsigned char>(text[i]) | (i % 3 == 0 ? 0x100 : 0));
    return 0;
}
