// Reading a script document through the pak layer and finding images by resource id, until the
// resource layer offers both.
#pragma once

#include <pugixml.hpp>

#include <functional>
#include <string>

namespace Kit {

class Image;

namespace detail {

// Reads the file through the pak layer (archive first, then disk) and parses it with the default
// options; a file found nowhere gives the parser's file-not-found status.
pugi::xml_parse_result LoadScriptDocument(pugi::xml_document& document, const std::string& path);

// Finds a loaded image by resource id; throws "Image resource not found: <id>" when there is none.
using ScriptImageLookup = std::function<Image*(const std::string& id)>;
Image* LookupScriptImage(const std::string& id);
// Installs the lookup (tests and tools); an empty one finds nothing.
void SetScriptImageLookup(ScriptImageLookup lookup);

} // namespace detail
} // namespace Kit
