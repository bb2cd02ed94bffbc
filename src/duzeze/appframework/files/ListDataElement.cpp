#include "duzeze/appframework/files/ListDataElement.h"

namespace Kit {

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true)
{
    elements.reserve(other.elements.size());
    for (const auto& e : other.elements)
        elements.push_back(e->Clone());
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other)
{
    if (this == &other)
        return *this;
    // Clone first, so that assigning a list one of its own elements holds is safe too.
    std::vector<std::unique_ptr<DataElement>> copies;
    copies.reserve(other.elements.size());
    for (const auto& e : other.elements)
        copies.push_back(e->Clone());
    elements = std::move(copies);
    return *this;
}

} // namespace Kit
