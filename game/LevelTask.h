// One task of a level: its text, the tag that counts it, how many are needed and how many remain,
// and its part of the heads-up task line.
#pragma once

#include <cstdint>
#include <string>

class LevelTask
{
public:
    LevelTask() = default;
    virtual ~LevelTask() = default;

    // The looked-up text of the string id, the tag, a required count of at least 1 (also the
    // remaining count), not done; a resource task when the tag begins with "resource_".
    void Set(int32_t count, const std::string& textId, const std::string& completeTag);
    // One counted event: the remaining count drops (not below 0); at 0 "SND_TASKEND" plays and the
    // task is done (also again on a task already at 0).
    void CountDown();
    // A resource task's remaining count follows the stock: required minus the amount, not below 0.
    void UpdateFromStock();
    // Rebuilds the display: the white tag, the done or not-done icon, the text, the remaining count
    // once it differs from the required one (while not done) and three blanks.
    void BuildText(const std::wstring& whiteTag, const std::wstring& blackTag, const std::wstring& doneIcon,
                   const std::wstring& notDoneIcon);
    // The stock's amount that a "resource_..." tag names; 0 for any other tag.
    static int32_t StockAmountOf(const std::string& tag);

    bool done = false;
    int32_t width = 0;   // of the task's part of the task line, in pixels
    int32_t anchorX = 0; // screen x of that part, where task comets fly to
    std::wstring display;
    std::wstring text; // the looked-up description
    std::string tag;
    int32_t requiredCount = 0;
    int32_t remainingCount = 0;
    bool resourceTask = false;
};
