// The base of a descriptor-script value: one token or a list of values.
#pragma once

#include <memory>

namespace Kit {

class DataElement
{
public:
    explicit DataElement(bool isList) : isList(isList) {}
    virtual ~DataElement() = default;
    // A new deep copy.
    virtual std::unique_ptr<DataElement> Clone() const = 0;

    bool isList;

protected:
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = default;
};

} // namespace Kit
