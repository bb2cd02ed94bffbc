// The base of every object on the level board except the workers: template and record tables,
// cells, amounts, the timed action with its round indicator, the flags, the attention blink, the
// sway, the tooltip and the drawing passes.
#pragma once

#include "game/BaseElement.h"
#include "game/ItemTemplate.h"
#include "game/ResourceAmounts.h"
#include "game/interface/RoundBar.h"

#include "tavro/IWaveItem.h"
#include "tavro/SharedPtr.h"
#include "tavro/effects/Blink.h"
#include "tavro/effects/xml/IXmlEffectListener.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TemplateMap;

namespace Kit {

class Image;
class LevelBoard;
class TriVertex;

// What an item's or a road section's tooltip is built into: kind 0 ordinary, 1 the red warning box.
struct TooltipText
{
    std::wstring text;
    int32_t kind = 0;
};

class LevelItem : public BaseElement, public IXmlEffectListener, public IWaveItem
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
    int32_t actionTimeMs = 0; // the length of the running action (a worker's job may be shorter)
    float highlightFactor = 0.44f;   // share of the blink maximum used as the hover highlight's alpha
    bool accessibleReported = false; // event 18 has been sent
    bool fixedTooltip = false;
    std::wstring fixedTooltipText;
    RoundBar progressBar; // drawn while the action runs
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
    bool animateImage = false;
    bool invisible = false;
    int32_t selectionSize = 0; // 0 small, 1 middle, 2 big, -1 none
    int32_t removeMethod = 0;  // 0 none, 1 "bottom", 2 "visible"
    bool actionDone = false;
    bool actionRunning = false;
    int32_t actionProgressMs = 0;
    bool progressBarHidden = false;
    bool breakPending = false;
    Blink blink;
    bool blinkOnAccess = false;
    int32_t blinkCyclesPerStart = 2;
    int32_t blinkCyclesDone = 2; // the blink count
    int32_t blinkTimerMs = 0;    // the idle time
    int32_t checkOffsetX = 0;
    int32_t checkOffsetY = 0;
    Image* checkImage = nullptr;
    bool swayOn = false;
    float celHeight = 0.0f; // the cel height the sway keeps in place (DrawStretched)
    float swayMax = 5.0f;
    float swayValue = 0.0f;
    float swaySpeed = 0.0f;
    float swayRiseSpeed = 0.0f;
    float swayFallSpeed = 0.0f;
    float drawScale = 1.0f;
    bool shaded = false;
    bool taskItemReported = false; // event 51 has been sent
    bool inLevel = true;           // in play: belongs to a running level
    int32_t animCounterMs = 0;
    int32_t animFrame = 0; // one frame per 10 ms
    bool animRunning = false;
    XmlEffect effect;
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
    // Running or done.
    virtual bool IsActionStartedOrDone() const { return actionRunning || actionDone; }
    // Check image set, not active, enabled and idle.
    virtual bool ShowsCheck() const;
    // The action runs from 0 with the indicator for the item's own time; TagEvent 53 when the item
    // has a tag.
    virtual void StartAction();
    // The same for a job of the given length (shorter under the action boost): the item keeps its
    // own time for the next job.
    void StartTimedAction(int32_t timeMs);
    // The action is done; "bottom" shows the second image; event 52 when in play.
    virtual void CompleteAction();
    // The running action's progress, then the effect and (in play) the blink.
    virtual void Update(int32_t elapsedMs);
    // The sway and the animation counter.
    virtual void UpdatePulse(int32_t elapsedMs);
    // Two blink cycles from now.
    void StartBlink();
    // CompleteEvent 51 once (with a tag), and a task comet to its open task.
    void NotifyTaskItemDone();
    // Sets the accessible flag; the first time it becomes true the item sends TagEvent 18.
    void OnWaveReached(bool reached) override;
    // The hover (clicked false) or click tooltip.
    virtual TooltipText GetTooltip(bool clicked);
    // The lines colour, the not-enough text and the missing amounts.
    std::wstring GetNotEnoughResourcesText();
    // Fixes the tooltip to the text from now on.
    virtual void SetTooltipText(const std::wstring& tipText);
    virtual void PlayUpgradeEffect() {}
    virtual void ReadEffectOffsets() {}
    // The placement hook; empty here.
    virtual void OnTaken() {}
    // Loads the animation "res_in" and starts it.
    virtual void PlayAppearEffect();
    virtual void PlayBornEffect() {}
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;

    // The body, then the hover highlight or the blink; invisible items only as their highlight.
    void Draw(Graphics& g) override;
    virtual void DrawInvisible(Graphics& g);
    // Draw without the sway.
    void DrawPlain(Graphics& g) override;
    // The running action's indicator and the check mark.
    void DrawOverlay(Graphics& g) override;
    virtual void DrawBody(Graphics& g, bool highlight);
    virtual void DrawFrame(Graphics& g, int32_t cel);
    // The cel as two triangles whose top edge is shifted sideways by the sway.
    virtual void DrawStretched(Graphics& g, Image* img, float atX, float atY, int32_t cel, float sway, bool shade);
    // The two triangles of DrawStretched (top left, top right, bottom left; bottom left, bottom
    // right, top right): the cel scaled by the draw scale, its top edge shifted by the sway and
    // its bottom edge moved back so that the point at the cel height stays in place.
    void SwayTriangles(const Image* img, float atX, float atY, int32_t cel, float sway, TriVertex out[6]) const;
    virtual void DrawAnimations(Graphics& g);
    virtual void DrawStatusSign(Graphics& /*g*/) {}
    virtual void DrawProgressBar(Graphics& g, float fraction);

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
    // The string-table text of the attribute "text".
    std::wstring GetText() const;

private:
    void UpdateDrawRow();
};

// A decimal integer read from the start of the text as a stream read does; 0 when none.
int32_t StringToInt(const std::string& text);

} // namespace Kit
