// Loading a content file into a pugixml document through the pak-aware file layer.
#pragma once

#include <pugixml.hpp>

#include <string>

namespace Kit {

// Reads the file (from "main.pak" first, then from the folder tree) and parses it with pugixml's
// default options. A file found in neither gives pugi::status_file_not_found, one the pak layer
// refused (no regular file, too long) pugi::status_io_error; the document is emptied either way
// before anything is read.
pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::string& path);

// The parser's message for a file that did not load: "<path>: <message> at byte <offset>",
// "<path>: file not found", or "<path>: <why the pak layer refused it>".
std::string XmlLoadErrorText(const std::string& path, const pugi::xml_parse_result& result);

// For a file the program can do without: loads it as LoadXmlDocument does; a file that is there
// but does not parse is left out with one message (NoteContentLeftOut) holding XmlLoadErrorText.
// True when it loaded.
bool LoadOptionalXmlDocument(pugi::xml_document& document, const std::string& path);

// A content file the program can do without did not load and is left out: the text (which names
// the file and ends with what is left out) goes to the trace, and the first time in the run to
// stderr as well.
void NoteContentLeftOut(const std::string& text);

} // namespace Kit
