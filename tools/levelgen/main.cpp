// levelgen: makes the board levels from their descriptions (tools/levelgen/levels/levelNN.txt).
//
//   levelgen [--templates FILE] [DESCRIPTIONS OUT]
//
// reads every levelNN.txt of DESCRIPTIONS (default: the source folder's tools/levelgen/levels)
// and the item templates (default: the source folder's res/xml/levels/templates.xml), and writes
// below OUT (default: the source folder) each level's res/xml/levels/levelNN.xml, its background's
// and water mask's SVG sources in tools/imagegen/art/images/levels/, and res/xml/broken.xml and
// res/xml/tutorial.xml whole. Each level's task line is measured with the source folder's task
// font, task icons and string tables, and must fit the room the panel gives it. A description it refuses is named as "FILE:LINE: FAULT" on stderr;
// then nothing is written and the exit code is 1 (2 for a wrong command line or an unreadable
// file). Run tools/imagegen afterwards to render the pictures.
#include "Description.h"
#include "Generator.h"
#include "TaskLine.h"

#include "ToolHelp.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

const char kUsage[] = "usage: levelgen [--templates FILE] [DESCRIPTIONS OUT]\n";

int Usage() { return tools::ShowUsageError(kUsage); }

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    fs::path descriptions = fs::path(LEVELGEN_ROOT_DIR) / levelgen::kDescriptionsPath;
    fs::path out = LEVELGEN_ROOT_DIR;
    fs::path templatesFile = fs::path(LEVELGEN_ROOT_DIR) / levelgen::kTemplatesPath;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--templates" && i + 1 < argc) templatesFile = argv[++i];
        else if (!arg.empty() && arg[0] == '-') return Usage();
        else positional.push_back(arg);
    }
    if (positional.size() == 2) {
        descriptions = positional[0];
        out = positional[1];
    } else if (!positional.empty()) {
        return Usage();
    }

    std::string templatesText;
    if (!ReadFile(templatesFile, templatesText)) {
        std::cerr << templatesFile.string() << ": cannot be read\n";
        return 2;
    }
    // The task lines are measured with the source folder's font, icons and string tables.
    levelgen::TaskLineContent taskLine;
    std::string contentFault;
    if (!levelgen::ReadTaskLineContent(LEVELGEN_ROOT_DIR, taskLine, contentFault)) {
        std::cerr << contentFault << "\n";
        return 2;
    }
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(descriptions, error))
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    if (error) {
        std::cerr << descriptions.string() << ": " << error.message() << "\n";
        return 2;
    }
    std::sort(files.begin(), files.end());

    std::vector<levelgen::Description> levels;
    std::vector<std::pair<std::string, std::string>> written; // path below OUT, contents
    bool refused = false;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        std::string text, fault;
        if (!ReadFile(file, text)) {
            std::cerr << file.string() << ": cannot be read\n";
            return 2;
        }
        levelgen::Description d;
        if (!levelgen::ReadDescription(text, file.string(), d, fault)) {
            std::cerr << fault << "\n";
            refused = true;
            continue;
        }
        if (levelgen::NumberOfFileName(name) != d.number) {
            std::cerr << file.string() << ":" << d.numberLine << ": the level's number " << d.number
                      << " is not the file name's (levelNN.txt with NN its two digits)\n";
            refused = true;
            continue;
        }
        levelgen::TemplateTable templates;
        if (!levelgen::ReadTemplates(templatesText, d.episode, templates, fault)) {
            std::cerr << templatesFile.string() << ": " << fault << "\n";
            return 2;
        }
        levelgen::LevelFiles made;
        if (!levelgen::GenerateLevel(d, templates, made, fault)) {
            std::cerr << fault << "\n";
            refused = true;
            continue;
        }
        if (const std::string tooWide = levelgen::TaskLineFault(d, taskLine); !tooWide.empty()) {
            std::cerr << tooWide << "\n";
            refused = true;
            continue;
        }
        for (const auto& entry : made.files)
            written.push_back(entry);
        levels.push_back(std::move(d));
    }
    if (refused) return 1;
    if (levels.empty()) {
        std::cerr << descriptions.string() << ": no level descriptions\n";
        return 1;
    }
    written.emplace_back(levelgen::kBrokenPath, levelgen::BrokenFile(levels));
    written.emplace_back(levelgen::kTutorialPath, levelgen::TutorialFile(levels));
    for (const auto& [path, contents] : written) {
        const fs::path target = out / path;
        fs::create_directories(target.parent_path(), error);
        std::ofstream file(target, std::ios::binary | std::ios::trunc);
        file << contents;
        if (!file.flush()) {
            std::cerr << target.string() << ": cannot be written\n";
            return 2;
        }
    }
    std::cout << "levelgen: " << levels.size() << " levels, " << written.size() << " files\n";
    return 0;
}
