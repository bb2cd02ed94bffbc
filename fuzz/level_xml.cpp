// Feeds arbitrary bytes to the level, templates and tutorial readers as each of their files, then
// walks what was read: bounds, upgrade chains, offsets and task texts.
#include "game/BaseElement.h"
#include "game/LevelData.h"

#include "tavro/FatalDataError.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The valid files that stand beside the fuzzed one. They fit together: item 'a' of the level has a
// template 'a' below, whose next_level 'b' gives FindBaseLevel a chain of two to follow.
const char* const kLevel = "<root><settings episode_section='EP01' food='5'/><items><item name='a'/></items>"
                           "<road><point x='1' y='2' type='bridge'/></road></root>";
const char* const kTemplates = "<root><templates><buildings><template name='a'><gamevalues next_level='b'/>"
                               "</template><template name='b'/></buildings></templates></root>";
const char* const kTutorial =
    "<tutorials><level index='1'><t text='x'><condition type='on_start'/></t></level>"
    "</tutorials>";

// The stream closes on return, so the text is on disk before a loader opens the file. Truncation
// keeps the tail of a longer earlier input from surviving.
void Write(const char* path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

void Walk(LevelData& data)
{
    // The bounds are copied into an element and probed at the template's own left and top values,
    // so extreme numbers from the file reach the hit test's arithmetic.
    for (const auto& entry : data.templates) {
        const ItemTemplate& t = *entry.second;
        Kit::BaseElement e;
        e.centerX = t.centerX;
        e.centerY = t.centerY;
        e.halfWidthSq = t.halfWidthSq;
        e.halfHeightSq = t.halfHeightSq;
        (void)e.HitTest(t.left, t.top);
        (void)TemplateMap::FindBaseLevel(data, entry.first);
        (void)GetImageOffset(t.attributes, t.name, data);
    }
    for (const auto& record : data.itemRecords)
        (void)GetAnimOffset(record->attributes, record->name, data);
    // Each setting is read as all three number types, whatever its text.
    for (const auto& setting : data.settings) {
        (void)setting.second->GetInt();
        (void)setting.second->GetUInt();
        (void)setting.second->GetFloat();
    }
    (void)data.GetTasksText();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Must come before the first Write: an output stream doesn't create missing folders, and Write
    // reports no failure. The later relative paths count on the folder change.
    std::filesystem::create_directories(std::filesystem::path(FuzzScratchFolder()) / "res/xml/levels");
    EnterFuzzScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string text(reinterpret_cast<const char*>(bytes), size);
    // One input plays each role in turn: level in round 0, templates in round 1, tutorial in round
    // 2. All three files are rewritten every round, so the previous round's bytes are replaced by
    // valid text.
    for (int which = 0; which < 3; ++which) {
        Write("res/xml/levels/level01.xml", which == 0 ? text : std::string(kLevel));
        Write("res/xml/levels/templates.xml", which == 1 ? text : std::string(kTemplates));
        Write("res/xml/tutorial.xml", which == 2 ? text : std::string(kTutorial));
        // Fresh for each round. The loaders' results are ignored, so Walk also runs on whatever a
        // refused file left behind.
        LevelData data;
        (void)LoadLevelData(data, 1, "01");
        (void)LoadTemplates(data);
        Walk(data);
    }
    return 0;
}
