// A player of the blast game whose every click comes from the field's state: groups of the
// collect colour first, then the biggest group, bombs only when they pay or the rows are high.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace Kit {

class BlastField;

struct BlastBotChoice
{
    int32_t row = 0;
    int32_t column = 0;
    int32_t collectTaken = 0; // elements of the collect kind the click takes
    int32_t taken = 0;        // elements the click takes
    int32_t topRow = 0;       // the highest row (smallest number) among them
    int32_t bottomRow = 0;    // the lowest row (largest number) among them
    bool bomb = false;
};

class BlastBot
{
public:
    // Updates between two clicks at least.
    static constexpr int32_t kClickGap = 25;

    // The press goes to the main window's message queue unless a hook is given.
    BlastBot() = default;
    explicit BlastBot(std::function<void(int32_t x, int32_t y)> press) : mPress(std::move(press)) {}

    // The click the rule picks on the field as it stands, or none. Reads the field only.
    static std::optional<BlastBotChoice> Choose(const BlastField& field);
    // Once per update: when the field takes clicks and the gap has passed, presses the chosen
    // cell's centre. True when it pressed.
    bool Update(const BlastField& field);
    // The screen point of a cell's centre.
    static void CellCentre(int32_t row, int32_t column, int32_t& x, int32_t& y);

    int32_t updatesSinceClick = kClickGap;
    int32_t clicks = 0;

private:
    std::function<void(int32_t, int32_t)> mPress;
};

} // namespace Kit
