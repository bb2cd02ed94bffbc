// Feeds arbitrary bytes to the level generator's description reader as "level01.txt"; a
// description it reads is laid out and checked on a small template table and written to memory
// (the level file, the pictures' sources, the breakdown and tutorial files), and the level file
// must then hold its 44 rows of 64 cells.
#include "Description.h"
#include "Generator.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const char* kTemplates = R"(<root><templates>
  <buildings>
    <template name="castle" type="building" subtype="castle"><tiles>
      <tile sx="0" sy="0" pattern="1111"/><tile sx="0" sy="1" pattern="1111"/>
      <tile sx="0" sy="2" pattern="1111"/><tile sx="0" sy="3" pattern="1111"/></tiles>
      <gamevalues start_x="1" start_y="4"/></template>
    <template name="farm" type="building" subtype="farm"><tiles><tile sx="0" sy="0" pattern="11"/><tile sx="0" sy="1" pattern="11"/></tiles></template>
    <template name="boat" type="building" subtype="boatstation"><tiles><tile sx="0" sy="0" pattern="111"/><tile sx="0" sy="1" pattern="111"/></tiles>
      <gamevalues start_x="1" start_y="2"/></template>
  </buildings>
  <resources><template name="food" type="resource" subtype="food"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template></resources>
  <different>
    <template name="rock" type="obstacle" subtype="stones"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
    <template name="bridge" type="bridge" subtype="bridge"><tiles><tile sx="0" sy="0" pattern="111"/><tile sx="0" sy="1" pattern="111"/></tiles></template>
    <template name="landing" type="destpoint" subtype="destpoint"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
    <template name="smoke" type="animation" subtype="smoke"/>
  </different>
  <animals><template name="wolf" type="animal" subtype="wolf"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template></animals>
</templates></root>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static levelgen::TemplateTable* templates = [] {
        auto* table = new levelgen::TemplateTable();
        std::string fault;
        if (!levelgen::ReadTemplates(kTemplates, "EP01", *table, fault)) __builtin_trap();
        return table;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    levelgen::Description d;
    std::string fault;
    if (!levelgen::ReadDescription(text, "level01.txt", d, fault)) {
        if (fault.rfind("level01.txt:", 0) != 0) __builtin_trap(); // every fault names the file and line
        return 0;
    }
    levelgen::LevelFiles files;
    if (!levelgen::GenerateLevel(d, *templates, files, fault)) {
        if (fault.rfind("level01.txt:", 0) != 0) __builtin_trap();
        return 0;
    }
    const std::vector<levelgen::Description> levels = {d};
    const std::string broken = levelgen::BrokenFile(levels), tutorial = levelgen::TutorialFile(levels);
    pugi::xml_document level, brokenDoc, tutorialDoc;
    const std::string& xml = files.files.at(levelgen::LevelPath(d.number));
    if (!level.load_string(xml.c_str()) || !brokenDoc.load_string(broken.c_str()) || !tutorialDoc.load_string(tutorial.c_str()))
        __builtin_trap(); // what the generator writes is XML
    size_t rows = 0;
    for (pugi::xml_node row : level.child("root").child("passabilities").children("row")) {
        if (std::string(row.attribute("tiles").value()).size() != size_t(levelgen::kColumns)) __builtin_trap();
        ++rows;
    }
    if (rows != size_t(levelgen::kRows)) __builtin_trap();
    return 0;
}
