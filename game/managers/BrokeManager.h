// The scheduled breakdowns of a level ("res/xml/broken.xml"): once the player has finished a
// building named there, its delay runs; then an earthquake announces the break, and the building
// breaks when the quake ends.
#pragma once

#include "game/managers/BaseManager.h"

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class LevelItem;

// One entry of the schedule.
class BrokeTask
{
public:
    BrokeTask(std::string tag, int32_t time, int32_t breaks) : timeMs(time), buildingTag(std::move(tag)), count(breaks) {}
    virtual ~BrokeTask() = default;

    int32_t timeMs = 0; // the elapsed count at which it breaks its building; postponements move it
    std::string buildingTag;
    bool enabled = false; // the player has finished the building
    SharedPtr<LevelItem> building;
    int32_t count = 0; // breakdowns left
};

class BrokeManager : public BaseManager
{
public:
    BrokeManager() = default;
    ~BrokeManager() override = default;
    void OnEvent(Event* event) override;
    void Update(int32_t elapsedMs) override;
    // Resets, registers for events and reads the level's entries; entries whose tag names no
    // building on the board are dropped.
    virtual void LoadSchedule(LevelBoard* owner, int32_t level);

    void OnTaggedEvent(const std::string& tag);
    void EnableTask(const std::string& tag);
    void Arm();
    bool HasBreakableTask() const;
    SharedPtr<BrokeTask> GetCurrentTask() const;
    void SelectNextTask();
    void AnnounceBreak();
    void OnQuakeEnded();
    SharedPtr<LevelItem> FindItemByTag(const std::string& tag) const;

    // The path of the schedule file.
    static const char* const kFile;

    int32_t levelIndex = 0;
    bool active = false;
    bool delayed = false;
    int32_t elapsedMs = 0;
    int32_t currentIndex = -1;
    std::vector<SharedPtr<BrokeTask>> tasks;

private:
    bool IsBreakable(const BrokeTask& task) const;
};

} // namespace Kit
