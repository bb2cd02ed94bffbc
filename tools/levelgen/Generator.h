// The level generator: from a read description and the episode's item templates it lays out the
// terrain and the items, checks that the level can be played (everything on the grid and on
// free ground, the castle's start cell open, the road's length, the empty sections and every
// task's item within the castle's reach) and writes the level file, the background's and the
// water mask's SVG sources, and the level's entries of the breakdown and tutorial files.
#pragma once

#include "Description.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace levelgen {

struct Template
{
    std::string name, type, subtype, tag;
    std::vector<std::pair<int, int>> tiles; // (column offset, row offset)
    int startX = 0, startY = 0;
    // A building's stage: its status ("place", "normal", "broken"), its level and the next stage.
    std::string status, nextLevel;
    int level = 0;
    // What a building or generator puts on the board: the templates its "resources" name.
    std::vector<std::string> makes;
};

using TemplateTable = std::map<std::string, Template>;

// The templates a level of the episode sees (the templates elements without an episode and the
// episode's own; the first of a name counts, as the game reads them). False with a message when
// the text is no templates file.
bool ReadTemplates(const std::string& xml, const std::string& episode, TemplateTable& table, std::string& fault);

// The files of one level, by their path below the source folder.
struct LevelFiles
{
    std::map<std::string, std::string> files;
};

// Lays out and checks one level; on a fault returns false with "FILE:LINE: FAULT".
bool GenerateLevel(const Description& d, const TemplateTable& templates, LevelFiles& out, std::string& fault);

// "res/xml/broken.xml" and "res/xml/tutorial.xml" from every description, in level order.
std::string BrokenFile(const std::vector<Description>& levels);
std::string TutorialFile(const std::vector<Description>& levels);

// The paths below the source folder.
std::string LevelPath(int number);
std::string BackgroundPath(int number);
std::string MaskPath(int number);
constexpr const char* kBrokenPath = "res/xml/broken.xml";
constexpr const char* kTutorialPath = "res/xml/tutorial.xml";
constexpr const char* kTemplatesPath = "res/xml/levels/templates.xml";
constexpr const char* kDescriptionsPath = "tools/levelgen/levels";

} // namespace levelgen
