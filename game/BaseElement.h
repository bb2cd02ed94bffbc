// The root of everything placed on the board: kind strings, cells, click box and drawing hooks.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Kit {

class Graphics;

// Items and workers derive from it. The click-box fields come from the element's maker (an
// item's template bounds, shifted by the item's position).
class BaseElement
{
public:
    std::string kind;    // "BUILDING", "TREE", "OBSTACLE", ..., "WORKER"
    std::string subKind; // e.g. "TRANSPORT"
    int32_t cellRow = 0;
    int32_t cellColumn = 0;
    int32_t centreRow = 0; // paths to the element end at the centre cell
    int32_t centreColumn = 0;
    int32_t drawRow = 0; // orders the element in drawing
    int32_t drawColumn = 0;
    std::string name;
    std::string templateType;
    std::string templateSubtype;
    int32_t centerX = 0; // click-box centre in board pixels
    int32_t centerY = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    int32_t halfWidthSq = 0;
    int32_t halfHeightSq = 0;
    int32_t left = 0;
    int32_t top = 0;

    BaseElement() = default;
    virtual ~BaseElement() = default;

    // The draw cell as (row, column).
    virtual void GetDrawCell(std::pair<int32_t, int32_t>& cell) const;
    // Sets the cell and the draw cell.
    virtual void SetCell(int32_t column, int32_t row);
    virtual void SetCenterCell(int32_t column, int32_t row);
    // Inside the rectangle around the click-box centre; points on its edge are outside.
    virtual bool HitTest(int32_t x, int32_t y) const;
    // Drawing hooks the board calls pass by pass; empty here.
    virtual void Draw(Graphics& g);
    virtual void DrawPlain(Graphics& g);
    virtual void DrawOverlay(Graphics& g);
};

} // namespace Kit
