// Loading a content file into a pugixml document through the pak-aware file layer.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace Kit {

// Reads the file (from "main.pak" first, then from the folder tree) and parses it with pugixml's
// default options. A file found in neither gives pugi::status_file_not_found; the document is
// emptied either way before anything is read.
pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::string& path);

} // namespace Kit
