// The heads-up task line of a level, measured as the game draws it: one line across the top panel,
// every task as its icon, its text, "(N left)" while a counted task is under way, and three blanks.
// The line is drawn whole, so a level's tasks must be written to fit the room the panel gives it;
// the generator refuses a level whose line would not fit with one of the game's string tables.
#pragma once

#include "Description.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace levelgen {

// The room of the line in pixels: from its first icon (screen x 105) to 12 pixels short of the "+"
// badge on the bonus bar's lid (screen x 899).
constexpr int kTaskLineRoom = 782;

// What the game measures the line with, read from below the source folder.
struct TaskLineContent
{
    // The task font's advance per code-page byte (the widest of its layers) and its spacing
    // between two characters.
    std::array<int, 256> advance{};
    int spacing = 0;
    // The widths of the task icons: an open task's and a done one's.
    int openIcon = 0, doneIcon = 0;
    // Each string table the game ships: its path below the source folder and its strings, as the
    // game looks them up (one pair of surrounding quotes removed).
    struct Table
    {
        std::string path;
        std::map<std::string, std::wstring> strings;
    };
    std::vector<Table> tables;
};

constexpr const char* kTaskFontPath = "res/fonts/ingame_task_10.txt";
constexpr const char* kOpenIconPath = "res/images/ingame/task_i.png";
constexpr const char* kDoneIconPath = "res/images/ingame/task_c.png";
constexpr const char* kStringTablePaths[] = {"res/xml/string.xml", "res/xml/string_rus.xml"};

// Reads the task font, the task icons and the string tables below `root`; false with a message.
bool ReadTaskLineContent(const std::string& root, TaskLineContent& content, std::string& fault);

// The widest the level's task line gets in play with the table, in pixels: every task at its
// widest (done, or open with the widest count still to go), from the first icon to the end of the
// last task's text. `firstOver`, when given, receives the index of the first task that does not
// end within kTaskLineRoom (the count of tasks when all do).
int TaskLineWidth(const std::vector<TaskEntry>& tasks, const TaskLineContent& content,
                  const TaskLineContent::Table& table, size_t* firstOver = nullptr);

// "FILE:LINE: FAULT" for the level's task line when it does not fit with one of the tables (the
// line of the first task that does not fit, and by how much the line is too wide), else "".
std::string TaskLineFault(const Description& d, const TaskLineContent& content);

} // namespace levelgen
