// One token of a descriptor script, kept as written (quotes included).
#pragma once

#include "duzeze/appframework/files/DataElement.h"

#include <string>

namespace Kit {

class SingleDataElement : public DataElement
{
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(std::string token) : DataElement(false), token(std::move(token)) {}
    std::unique_ptr<DataElement> Clone() const override { return std::make_unique<SingleDataElement>(token); }

    std::string token;
};

} // namespace Kit
