// The picture and the text id shown while a level loads.
#pragma once

#include <string>

namespace Kit {

struct LevelText
{
    std::string image;
    std::string text;
    bool operator==(const LevelText& other) const = default;
};

} // namespace Kit
