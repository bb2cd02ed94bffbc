// The heads-up task line: every task of the level as an icon, its text and what is left of it.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/SharedPtr.h"

#include <string>
#include <vector>

class LevelTask;

namespace Kit {

class Font;
class LevelManager;

class TasksList : public Widget
{
public:
    // The font "FONT_INGAME_TASK_10"; no clipping.
    TasksList();
    ~TasksList() override;
    // Rebuilds the line from the level manager's tasks and gives each task its width and anchor x
    // (the list's x + 16 + the width of the tasks before it). An empty task throws.
    void Refresh(LevelManager& level);
    void Refresh(const std::vector<SharedPtr<LevelTask>>& tasks);
    void OnUpdate() override;
    // The line at x kTextX on the baseline ascent - ascent padding, colour markup honoured.
    void OnDraw(Graphics* g) override;

    static constexpr int32_t kTextX = 10;

    std::wstring taskLine;
    std::wstring whiteTag = L"^ffffff^";
    std::wstring blackTag = L"^000000^";
    std::wstring notDoneIcon = L"|IMG_II_TASK_I|";
    std::wstring doneIcon = L"|IMG_II_TASK_C|";
    Font* font = nullptr; // owned by the resource manager
};

} // namespace Kit
