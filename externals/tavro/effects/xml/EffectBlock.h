// One block of an animation script's program: commands that start together.
#pragma once

#include "tavro/SharedPtr.h"
#include "tavro/effects/xml/EffectCommand.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Kit {

class XmlEffect;

class EffectBlock
{
public:
    EffectBlock() = default;
    // A block with fresh copies of the other's commands.
    EffectBlock(const EffectBlock& other);
    EffectBlock& operator=(const EffectBlock&) = delete;
    virtual ~EffectBlock() = default;

    // Its "id" and its "command" children in document order; without an "id" no commands.
    void Parse(const pugi::xml_node& node);
    // Gives every command the next id of the owner's registry, registers and binds it.
    void Bind(XmlEffect& owner);
    // Starts every command in order.
    void Run();

    std::string id;
    std::vector<SharedPtr<EffectCommand>> commands;
};

} // namespace Kit
