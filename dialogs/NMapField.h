// The world map: the painted valleys with moving water, one point per level, decorations made
// from the item templates, two volcanoes, an arrow over the next level, a ribbon with the count of
// finished levels and a tooltip with a level's results.
#pragma once

#include "game/interface/RibbonTip.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NControl.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class LevelData;

namespace pugi {
class xml_node;
}

namespace Kit {

class Dot;
class IDialog;
class LevelItem;
class NPyroEffect;
class NTooltipField;
class SignEffect;
class WaterBG;

// What the map file holds, before any item is made.
struct MapFileContent
{
    struct Decoration
    {
        int32_t x = 0; // cell column
        int32_t y = 0; // cell row
        std::string name;
    };
    std::vector<std::pair<float, float>> points; // as read, y without the board offset
    std::vector<Decoration> decorations;
    bool hasPoints = false; // "dots" has a "point" child
};

class NMapField : public Widget, public NControl
{
public:
    static constexpr int32_t kBoardOffsetY = 54;
    static constexpr size_t kMaxPoints = 40;

    // Builds the whole map: water, dots, the current point's selection, volcanoes, the tooltip
    // field (registered with the owner above its other controls) and the ribbon.
    NMapField(IDialog* owner, const std::string& id);
    ~NMapField() override;

    // Reads a parsed map document: the first "point" of "dots" and every later sibling are the
    // points, every child of "items" a decoration. Numbers stop at the first character that does
    // not fit; text without a number reads 0.
    static MapFileContent ReadMapDocument(const pugi::xml_node& root);

    // The map file that LoadPoints reads ("res/xml/levels/map.xml"; tests point it elsewhere).
    static std::string sMapFile;

    // Why the map file cannot carry a campaign of `levels` levels (it does not parse, or holds
    // fewer points), naming the file; empty when it can.
    static std::string CampaignFault(size_t levels);

    // A decoration's cell lies on the map's board grid (64 x 44 cells of 16 pixels).
    static bool CellOnMap(int32_t column, int32_t row);

    // Reads the map file into the points and decorations (templates first).
    void LoadPoints();
    // Reloads the profile, reads the map file and makes a dot per point with its look.
    void RebuildDots();
    // The arrow over the current point, running or frozen, and the current point selected.
    void SelectCurrentDot();
    SharedPtr<Dot> GetSelectedDot() const;
    // The last open dot (in drawing order) whose hit area holds the position.
    SharedPtr<Dot> FindDotAt(int32_t atX, int32_t atY) const;
    void SetHoveredDot(const SharedPtr<Dot>& dot);
    void SelectDot(const SharedPtr<Dot>& dot);
    void ShowDotTooltip(const SharedPtr<Dot>& dot);
    void HideTooltip();
    void ShowTooltip(const Rect& area, const std::wstring& text);
    // The text the tooltip shows for the dot.
    std::wstring MakeTooltipText(const Dot& dot) const;

    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    void OnMouseEnter() override {}
    void OnMouseLeave() override {}
    void OnMouseMove(int32_t atX, int32_t atY) override;
    using Widget::OnMouseDown;
    void OnMouseDown(int32_t atX, int32_t atY, int32_t button, int32_t clickCount) override;
    // The developer keys 'A', 'Z' and 'N' (developer mode only).
    void OnChar(wchar_t ch) override;

    // The number of open points.
    int32_t CountOpenDots() const;

    std::vector<std::pair<float, float>> points; // field coordinates
    std::vector<SharedPtr<Dot>> dots;            // sorted by y
    std::vector<SharedPtr<LevelItem>> items;     // sorted by row
    std::unique_ptr<SignEffect> arrow;
    int32_t arrowX = 0;
    int32_t arrowY = 0;
    NTooltipField* tooltipField = nullptr; // owned by the dialog's control table
    std::wstring tooltipText;
    SharedPtr<Dot> tooltipDot;
    SharedPtr<LevelData> levelData;
    std::unique_ptr<WaterBG> water;
    std::unique_ptr<NPyroEffect> volcanoes[2];
    RibbonTip ribbon;
    int32_t currentLevel = 1; // the first unfinished level, or 40

private:
    bool OwnerShown() const;
};

} // namespace Kit
