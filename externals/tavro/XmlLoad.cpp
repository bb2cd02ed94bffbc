/*
 * Reads a content file whole through the pak layer, parses it with pugixml and words a failure as
 * one line of text. LoadOptionalXmlDocument sits on top: it loads, and passes a failure other than
 * a missing file through XmlLoadErrorText to NoteContentLeftOut. The only state kept here between
 * calls is that last function's set of messages already told, guarded by a mutex.
 */
#include "tavro/XmlLoad.h"

#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/files/PakFile.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

namespace Kit {

pugi::xml_parse_result LoadXmlDocument(pugi::xml_document& document, const std::string& path)
{
    document.reset();
    PakFileHandle* file = PakOpen(path, "rb");
    if (!file) {
        pugi::xml_parse_result result;
        // A file that is there but was refused (a FIFO, a device, too long) cannot be read.
        result.status = PakOpenRefusal(path).empty() ? pugi::status_file_not_found : pugi::status_io_error;
        result.offset = 0;
        result.encoding = pugi::encoding_auto;
        return result;
    }
    std::vector<char> data;
    char block[16384];
    size_t n;
    while ((n = PakRead(block, 1, sizeof block, file)) > 0)
        data.insert(data.end(), block, block + n);
    PakClose(file);
    // load_buffer parses its own copy of the bytes, so the document does not depend on data, which
    // ends with this function.
    return document.load_buffer(data.data(), data.size(), pugi::parse_default, pugi::encoding_auto);
}

std::string XmlLoadErrorText(const std::string& path, const pugi::xml_parse_result& result)
{
    if (result.status == pugi::status_file_not_found) {
        // It would have come from the content's archive.
        const std::string leftOut = ArchiveLeftOut();
        return path + ": file not found" + (leftOut.empty() ? std::string() : " (" + leftOut + ")");
    }
    // The result carries no reason for a refusal, so the pak layer is asked again by path. An I/O
    // error without one falls through to pugixml's description.
    if (const std::string refused = PakOpenRefusal(path); result.status == pugi::status_io_error && !refused.empty())
        return path + ": " + refused;
    return path + ": " + result.description() + " at byte " + std::to_string(result.offset);
}

bool LoadOptionalXmlDocument(pugi::xml_document& document, const std::string& path)
{
    const pugi::xml_parse_result result = LoadXmlDocument(document, path);
    if (result)
        return true;
    // A missing file is an ordinary case for optional content and stays silent.
    if (result.status != pugi::status_file_not_found)
        NoteContentLeftOut(XmlLoadErrorText(path, result) + "; the file is left out");
    return false;
}

void NoteContentLeftOut(const std::string& text)
{
    // A file read again (the breakdowns at each level's start) is told once per run.
    static std::mutex lock;
    static std::set<std::string> told;
    bool first = false;
    {
        // The lock covers only the set; the message is written after it is released. The whole
        // text is the key, so the same file failing in another way is told again.
        std::lock_guard<std::mutex> guard(lock);
        first = told.insert(text).second;
    }
    if (first)
        TellAndTrace(text);
    else
        TraceToFile(text);
}

} // namespace Kit
