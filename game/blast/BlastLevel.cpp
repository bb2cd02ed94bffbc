/*
 * Turns the level file into BlastLevel records and maps element kinds between names, codes and
 * image ids. Loading runs from LoadBlastLevels, which opens the XML, to ReadBlastLevel, which
 * finds the level and builds the record; ReadBlastLevelFromBytes enters the same path from memory.
 * The caller's record is written only after a level has been read completely, so a failed load
 * leaves its previous values in place.
 */
#include "game/blast/BlastLevel.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/XmlLoad.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace Kit {

namespace {

struct KindName
{
    const char* name;
    int32_t kind;
    const char* imageId;
};

// Searched from the top by name or by code. A null image id marks a kind that has no picture, and
// the lookups pass that null on to their callers.
constexpr KindName kKinds[] = {
    {"no_color", BLAST_NO_COLOR, nullptr},
    {"yellow", BLAST_YELLOW, "IMG_B_E_YELLOW"},
    {"red", BLAST_RED, "IMG_B_E_RED"},
    {"blue", BLAST_BLUE, "IMG_B_E_BLUE"},
    {"green", BLAST_GREEN, "IMG_B_E_GREEN"},
    {"orange", BLAST_ORANGE, nullptr},
    {"super_bomb", BLAST_SUPER_BOMB, "IMG_B_E_BOMB"},
    {"yellow_bomb", BLAST_YELLOW_BOMB, nullptr},
    {"red_bomb", BLAST_RED_BOMB, nullptr},
    {"blue_bomb", BLAST_BLUE_BOMB, nullptr},
    {"green_bomb", BLAST_GREEN_BOMB, nullptr},
    {"orange_bomb", BLAST_ORANGE_BOMB, nullptr},
    {"remove_line", BLAST_REMOVE_LINE, nullptr},
    {"cross", BLAST_CROSS, nullptr},
    {"unbreakable", BLAST_UNBREAKABLE, "IMG_B_E_UNBREAKABLE"},
};

} // namespace

int32_t GetBlastElementKind(const std::string& name)
{
    for (const KindName& k : kKinds)
        if (name == k.name) return k.kind;
    // An unknown or missing name ends up here too, so a misspelt kind in the file becomes
    // BLAST_NO_COLOR without an error.
    return BLAST_NO_COLOR;
}

const char* GetBlastElementImageId(int32_t kind)
{
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.imageId;
    return nullptr;
}

Image* GetBlastElementImage(int32_t kind)
{
    const char* id = GetBlastElementImageId(kind);
    // Covers kinds without a picture and calls made before the application or its resource manager
    // exists.
    if (!id || !gApp || !gApp->mResourceManager) return nullptr;
    return gApp->mResourceManager->GetImageThrow(id).GetImage();
}

// Base 0 lets the prefix choose the number system: "0x10" is 16 and "010" is 8, so leading zeros
// change a value.
int32_t BlastAttributeInt(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) return 0;
    errno = 0;
    const long value = std::strtol(attribute.value(), nullptr, 0);
    // Matters where long is wider than 32 bits; without the limits the cast could turn a huge
    // number into an unrelated one.
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

// Compares the index as text, so "07" does not match level 7, and the first match wins. An
// attribute missing from the file is read as 0 and replaces the default in BlastLevel. A "line_ms"
// of 6000 gives a step time of 500, as a line takes twelve steps.
bool ReadBlastLevel(const pugi::xml_document& document, int32_t index, BlastLevel& out)
{
    const std::string wanted = std::to_string(index);
    for (pugi::xml_node level = document.child("levels").child("level"); level; level = level.next_sibling("level")) {
        if (wanted != level.attribute("index").value()) continue;
        BlastLevel record;
        // Weights and the step time stay far from overflow: a negative weight counts as 0 and
        // the sum is kept within the int range.
        record.stepTime = BlastAttributeInt(level, "line_ms") / 12;
        record.needCount = BlastAttributeInt(level, "need_collect");
        record.startLines = BlastAttributeInt(level, "lines_on_start");
        record.index = BlastAttributeInt(level, "index");
        record.collectKind = GetBlastElementKind(level.attribute("collect_color").value());
        record.taskTextId = level.attribute("task_text").value();
        std::vector<int32_t> plainValues, plainWeights, bonusValues, bonusWeights;
        int64_t plainSum = 0, bonusSum = 0;
        auto weight = [](const pugi::xml_node& entry, int64_t& sum) {
            int32_t v = BlastAttributeInt(entry, "v");
            if (v < 0) v = 0;
            // With a sum of 2147483000, a weight of 1000 is cut to the remaining 647, and later
            // weights become 0.
            if (sum + v > INT32_MAX) v = int32_t(INT32_MAX - sum);
            sum += v;
            return v;
        };
        // Each "p" or "bp" entry adds one value and one weight, which keeps the two lists aligned
        // by position. Other tags are skipped.
        for (pugi::xml_node entry = level.first_child(); entry; entry = entry.next_sibling()) {
            const std::string tag = entry.name();
            if (tag == "p") {
                plainValues.push_back(GetBlastElementKind(entry.attribute("t").value()));
                plainWeights.push_back(weight(entry, plainSum));
            } else if (tag == "bp") {
                bonusValues.push_back(GetBlastElementKind(entry.attribute("t").value()));
                bonusWeights.push_back(weight(entry, bonusSum));
            }
        }
        record.plainKinds.Set(plainValues, plainWeights);
        record.bonusKinds.Set(bonusValues, bonusWeights);
        out = record;
        return true;
    }
    return false;
}

bool ReadBlastLevelFromBytes(const void* data, size_t size, int32_t index, BlastLevel& out)
{
    pugi::xml_document document;
    if (!document.load_buffer(data, size)) return false;
    return ReadBlastLevel(document, index, out);
}

// The two failures are reported differently: a file that cannot be loaded is noted as content left
// out, while a missing level only gets a trace line.
bool LoadBlastLevels(int32_t index, BlastLevel& out)
{
    pugi::xml_document document;
    const pugi::xml_parse_result result = LoadXmlDocument(document, kBlastLevelsPath);
    if (!result) {
        NoteContentLeftOut(XmlLoadErrorText(kBlastLevelsPath, result) + "; blast level " + std::to_string(index) +
                           " is played as built in");
        return false;
    }
    if (!ReadBlastLevel(document, index, out)) {
        TraceToFile(std::string(kBlastLevelsPath) + " holds no level " + std::to_string(index));
        return false;
    }
    return true;
}

} // namespace Kit
