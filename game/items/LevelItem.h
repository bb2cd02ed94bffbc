// The base of every object on the level board except the workers: template and record tables,
// cells, amounts, flags, the attention blink and the accessibility flag.
#pragma once

#include "game/BaseElement.h"
#include "game/ItemTemplate.h"
#include "game/ResourceAmounts.h"

#include "tavro/IWaveItem.h"
#include "tavro/SharedPtr.h"
#include "tavro/effects/Blink.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TemplateMap;

namespace Kit {

class Image;
class LevelBoard;

class LevelItem : public BaseElement, public IWaveItem
{
public:
    // The kind string "_none_"; each kind sets its own.
    LevelItem();
    ~LevelItem() override = default;

    ResourceAmounts baseGives;
    ResourceAmounts baseNeeds;
    ResourceAmounts gives;
    ResourceAmounts needs;
    int32_t timeForActionMs = 0;
    bool accessibleReported = false; // event 18 has been sent
    Image* image = nullptr;          // owned by the resource manager
    Image* image2 = nullptr;
    Image* animationImage = nullptr;
    Image* unitAnimationImage = nullptr;
    int32_t x = 0; // pixel position: the cell times 16
    int32_t y = 0;
    int32_t imageOffsetX = 0;
    int32_t imageOffsetY = 0;
    int32_t animOffsetX = 0;
    int32_t animOffsetY = 0;
    int32_t unitAnimOffsetX = 0;
    int32_t unitAnimOffsetY = 0;
    int32_t selOffsetX = 0;
    int32_t selOffsetY = 0;
    std::string tag;
    std::vector<std::pair<int32_t, int32_t>> tiles; // (column offset, row offset)
    SharedPtr<ItemTemplate> record;
    SharedPtr<ItemTemplate> itemTemplate;
    ItemTemplate::Table attributes;
    ItemTemplate::Table gameValues;
    int32_t frame = 0;
    int32_t frame2 = 0;
    bool enabled = true;
    bool active = true;
    bool accessible = false;
    int32_t selectionSize = 0; // 0 small, 1 middle, 2 big, -1 none
    int32_t removeMethod = 0;  // 0 none, 1 "bottom", 2 "visible"
    bool actionDone = false;
    bool actionRunning = false;
    int32_t actionProgressMs = 0;
    bool breakPending = false;
    Blink blink;
    bool blinkOnAccess = false;
    int32_t blinkCyclesPerStart = 2;
    int32_t blinkCyclesDone = 2; // the blink count
    int32_t blinkTimerMs = 0;    // the idle time
    Image* checkImage = nullptr;
    bool inLevel = true;
    LevelBoard* board = nullptr; // not owned

    // Reads the template of the record's name and the record: cell from "x" and "y", the merged
    // tables, footprint, amounts and flags. An empty record throws.
    virtual void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord);
    // Takes a template in: on set-up the tables are the template's with the record's over them,
    // later the template's entries are laid over the current tables.
    void ApplyTemplate(const SharedPtr<ItemTemplate>& source, bool setup);
    // Moves the item: pixel position 16 per cell, draw row and centre cell follow.
    void SetCell(int32_t column, int32_t row) override;
    // The centre cell (column, row) from the footprint.
    void ComputeCenterCell(int32_t& column, int32_t& row) const;

    virtual void SetBoard(LevelBoard* owner) { board = owner; }
    virtual void SetEnabled(bool on) { enabled = on; }
    // Clearing it on an enabled item with a check mark and no action done plays "SND_CHECK".
    virtual void SetActive(bool on);
    virtual bool IsAccessible() const { return accessible; }
    virtual bool IsActive() const { return active; }
    // No timed action runs and none has completed.
    virtual bool IsIdle() const { return !actionRunning && !actionDone; }
    // The cel "frame" of its image with the top-left corner at its position plus its image offset.
    void Draw(Graphics& g) override;
    virtual void Update(int32_t elapsedMs);
    virtual void UpdatePulse(int32_t elapsedMs);
    // The placement hook; empty here.
    virtual void OnTaken() {}
    // The blink runs again from its start for its count of blinks.
    void RestartBlink();
    // Sets the accessible flag; the first time it becomes true the item sends TagEvent 18.
    void OnWaveReached(bool reached) override;

    std::string GetAttribute(const std::string& key) const;
    int32_t GetAttributeInt(const std::string& key) const;
    bool HasAttribute(const std::string& key) const;
    void SetAttribute(const std::string& key, const std::string& value) { attributes[key] = value; }
    void RemoveAttribute(const std::string& key) { attributes.erase(key); }
    std::string GetGameValue(const std::string& key) const;
    int32_t GetGameValueInt(const std::string& key) const;
    bool HasGameValue(const std::string& key) const;
    void RemoveGameValue(const std::string& key) { gameValues.erase(key); }
    ResourceAmounts GetBaseNeeds() const { return baseNeeds; }
    int32_t GetImageCenterX() const;
    int32_t GetImageCenterY() const;

private:
    void UpdateDrawRow();
};

// A decimal integer read from the start of the text as a stream read does; 0 when none.
int32_t StringToInt(const std::string& text);

} // namespace Kit
