// The heads-up panel over the level: attached to the board of each level; its entry ends with
// event 55.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/SharedPtr.h"

namespace Kit {

class LevelBoard;

class MainWidget : public Widget
{
public:
    MainWidget() = default;

    // Attaches the panel to the board; the entry ends on the next update.
    void StartLevel(const SharedPtr<LevelBoard>& levelBoard)
    {
        board = levelBoard;
        entryPending = true;
    }
    // Sends event 55 (sender the panel) on the first update after StartLevel.
    void OnUpdate() override;

    SharedPtr<LevelBoard> board;
    bool entryPending = false;
};

} // namespace Kit
