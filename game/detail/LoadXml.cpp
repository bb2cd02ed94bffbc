#include "game/detail/LoadXml.h"

namespace detail {

// Loose files only for now; the archive-aware file layer replaces this once it is there.
pugi::xml_parse_result LoadXmlFile(pugi::xml_document& document, const std::string& path)
{
    return document.load_file(path.c_str());
}

} // namespace detail
