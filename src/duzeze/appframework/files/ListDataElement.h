// A list of descriptor-script values; it owns its elements, which may be lists themselves.
#pragma once

#include "duzeze/appframework/files/DataElement.h"

#include <vector>

namespace Kit {

class ListDataElement : public DataElement
{
public:
    ListDataElement() : DataElement(true) {}
    // Deep copies: every element is cloned.
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    ListDataElement(ListDataElement&&) = default;
    ListDataElement& operator=(ListDataElement&&) = default;
    ~ListDataElement() override = default;

    std::unique_ptr<DataElement> Clone() const override { return std::make_unique<ListDataElement>(*this); }

    std::vector<std::unique_ptr<DataElement>> elements;
};

} // namespace Kit
