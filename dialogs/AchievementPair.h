// One achievement of a level: the picture it is shown with before and after it was earned.
#pragma once

#include <string>

namespace Kit {

struct AchievementPair
{
    std::string base;
    std::string newer; // the "new" attribute
    bool operator==(const AchievementPair& other) const = default;
};

} // namespace Kit
