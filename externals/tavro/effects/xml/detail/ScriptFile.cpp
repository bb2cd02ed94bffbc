/*
 * Reads a script through the pak layer completely into memory before pugixml parses it, and finds
 * images through one process-wide lookup, which has to be installed before LookupScriptImage can
 * succeed.
 */
#include "tavro/effects/xml/detail/ScriptFile.h"

#include "duzeze/appframework/PakFile.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace Kit::detail {

pugi::xml_parse_result LoadScriptDocument(pugi::xml_document& document, const std::string& path)
{
    PakFileHandle* file = PakOpen(path, "rb");
    if (!file) {
        // Drops earlier content, so a failed open does not leave the previous script in the
        // document.
        document.reset();
        pugi::xml_parse_result result;
        result.status = pugi::status_file_not_found;
        return result;
    }
    std::vector<char> bytes;
    char chunk[16384];
    size_t got;
    while ((got = PakRead(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    PakClose(file);
    return document.load_buffer(bytes.data(), bytes.size());
}

namespace {
ScriptImageLookup& LookupSlot()
{
    // Built on first use, so a lookup can be installed even during static initialisation.
    static ScriptImageLookup lookup;
    return lookup;
}
} // namespace

Image* LookupScriptImage(const std::string& id)
{
    Image* image = LookupSlot() ? LookupSlot()(id) : nullptr;
    if (!image) throw std::runtime_error("Image resource not found: " + id);
    return image;
}

void SetScriptImageLookup(ScriptImageLookup lookup)
{
    LookupSlot() = std::move(lookup);
}

} // namespace Kit::detail
