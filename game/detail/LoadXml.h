// Loading a content file into a pugixml document (default parse options).
#pragma once

#include <pugixml.hpp>

#include <string>

namespace detail {

// Reads the file at the relative path and parses it; the result's status says whether it worked.
pugi::xml_parse_result LoadXmlFile(pugi::xml_document& document, const std::string& path);

} // namespace detail
