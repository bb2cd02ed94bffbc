// Fuzzes the animation script reader and its playback: any document is parsed into an effect, and
// every block is bound and played for a while. Fatal data errors (a missing block or action) end
// the input, as they end the program.
#include "tavro/FatalDataError.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    Kit::XmlEffect effect;
    effect.Parse(doc);
    // Pictures come from the application's resources, which this target does not have.
    for (auto& [id, action] : effect.actions)
        action->imageId.clear();
    std::vector<std::string> ids;
    for (const auto& [id, block] : effect.blocks)
        ids.push_back(id);
    try {
        for (const std::string& id : ids) {
            effect.Reset();
            effect.RunBlock(id);
            // A block that runs itself twice on completion doubles its tweens: keep the input bounded.
            for (int i = 0; i < 50 && effect.mTweener.GetTweenCount() < 1000; ++i)
                effect.Update(10);
        }
    } catch (const Kit::FatalDataException&) {
    }
    return 0;
}
