#include "game/road/Road.h"

#include "duzeze/appframework/AppBase.h"
#include "duzeze/appframework/ResourceManager.h"

namespace Kit {

Road::Road() : roadPointsImage(gApp->mResourceManager->GetImageThrow("IMAGE_II_ROAD_POINTS").GetImage()) {}

void Road::Build(const std::string& roadTag, const std::vector<RoadPoint>& roadPoints, Image* empty, Image* normal,
                 Image* delimiter, Image* height)
{
    tag = roadTag;
    nextSectionChosen = true;
    nextSection.Reset();
    points = roadPoints;
    emptyTexture = empty;
    normalTexture = normal;
    delimiterTexture = delimiter;
    heightTexture = height;
    sections.clear();
}

void Road::SelectNextSection()
{
    nextSectionChosen = false;
    nextSection.Reset();
    for (const auto& section : sections) {
        if (section->kind == RoadPointEmpty && !section->busy) {
            nextSectionChosen = true;
            nextWorkPoint = section->workPoint;
            nextSection = section;
            section->selected = true;
            return;
        }
    }
}

SharedPtr<RoadSection> Road::GetSection(int32_t index) const
{
    if (index < 0 || size_t(index) >= sections.size()) return SharedPtr<RoadSection>();
    return sections[size_t(index)];
}

int32_t Road::GetFirstEmptySectionIndex() const
{
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i]->kind == RoadPointEmpty) return int32_t(i);
    return -1;
}

bool Road::HasBusySection() const
{
    for (const auto& section : sections)
        if (section->kind == RoadPointEmpty && section->busy) return true;
    return false;
}

} // namespace Kit
