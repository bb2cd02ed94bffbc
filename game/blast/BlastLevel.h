// The blast game's levels ("res/xml/levels/blast.xml") and its element kinds.
#pragma once

#include "game/Probability.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kit {

class Image;

// The kind of an element; the file names them, the table below gives the codes.
enum BlastElementKind : int32_t
{
    BLAST_NO_COLOR = 0,
    BLAST_YELLOW = 1,
    BLAST_RED = 2,
    BLAST_BLUE = 3,
    BLAST_GREEN = 4,
    BLAST_ORANGE = 5,
    BLAST_SUPER_BOMB = 6,
    BLAST_YELLOW_BOMB = 7,
    BLAST_RED_BOMB = 8,
    BLAST_BLUE_BOMB = 9,
    BLAST_GREEN_BOMB = 10,
    BLAST_ORANGE_BOMB = 11,
    BLAST_REMOVE_LINE = 12,
    BLAST_CROSS = 13,
    BLAST_UNBREAKABLE = 14,
    BLAST_KIND_NONE = 16, // no forced bonus kind pending
    BLAST_KIND_COUNT = 17
};

// True for the kinds 6 to 13, which clear the bomb area when clicked.
inline bool IsBlastBomb(int32_t kind) { return kind >= BLAST_SUPER_BOMB && kind <= BLAST_CROSS; }

// One level of the file.
struct BlastLevel
{
    int32_t stepTime = 250;  // ms: "line_ms" / 12
    int32_t needCount = 25;  // elements of the collect kind to win
    int32_t startLines = 4;  // rows filled at the start
    int32_t index = 0;       // the level number
    int32_t forcedBonusKind = BLAST_KIND_NONE;
    int32_t collectKind = BLAST_NO_COLOR;
    std::string taskTextId;
    Probability<int32_t> plainKinds;
    Probability<int32_t> bonusKinds;
};

inline constexpr const char* kBlastLevelsPath = "res/xml/levels/blast.xml";

// The code of a kind name (exact, case-sensitive), 0 for any other text.
int32_t GetBlastElementKind(const std::string& name);
// The image resource id of a kind, or null for the kinds without an image.
const char* GetBlastElementImageId(int32_t kind);
// The image of a kind (a missing resource raises the resource manager's error); null for the
// kinds without an image.
Image* GetBlastElementImage(int32_t kind);

// Reads the file and copies the first level whose "index" text is exactly the decimal form of
// the index into out. When the file does not load or holds no such level, out is left as it was,
// and a trace line names the file and the index. True when a level was found.
bool LoadBlastLevels(int32_t index, BlastLevel& out);
// The same on a parsed document (no trace line).
bool ReadBlastLevel(const pugi::xml_document& document, int32_t index, BlastLevel& out);
// The same on the bytes of a file.
bool ReadBlastLevelFromBytes(const void* data, size_t size, int32_t index, BlastLevel& out);

// An integer attribute read as strtol with base 0 does; missing or without digits: 0.
int32_t BlastAttributeInt(const pugi::xml_node& node, const char* name);

} // namespace Kit
