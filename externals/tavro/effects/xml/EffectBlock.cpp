/*
 * Holds an ordered list of effect commands read from XML, registers them with an effect and starts
 * them in file order. Parse fills the list, Bind then shares its commands with the owner, and Run
 * starts them.
 */
#include "tavro/effects/xml/EffectBlock.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "tavro/effects/xml/XmlEffect.h"

#include <string>

namespace Kit {

EffectBlock::EffectBlock(const EffectBlock& other) : id(other.id)
{
    commands.reserve(other.commands.size());
    // The commands themselves are copied, so the two blocks do not share them.
    for (const SharedPtr<EffectCommand>& c : other.commands)
        commands.push_back(SharedPtr<EffectCommand>(KIT_NEW EffectCommand(*c)));
}

void EffectBlock::Parse(const pugi::xml_node& node)
{
    commands.clear();
    const pugi::xml_attribute idAttribute = node.attribute("id");
    if (!idAttribute) {
        id.clear();
        return;
    }
    id = idAttribute.value();
    for (pugi::xml_node child = node.child("command"); child; child = child.next_sibling("command")) {
        SharedPtr<EffectCommand> command(KIT_NEW EffectCommand());
        command->ParseAttributes(child);
        commands.push_back(command);
    }
}

void EffectBlock::Bind(XmlEffect& owner)
{
    for (const SharedPtr<EffectCommand>& command : commands) {
        // The owner's map size serves as the next id: with three commands numbered "0" to "2"
        // already there, this one becomes "3".
        command->id = std::to_string(owner.commands.size());
        owner.commands[command->id] = command;
        command->Bind(&owner);
    }
}

void EffectBlock::Run()
{
    for (size_t i = 0; i < commands.size(); ++i) {
        // The local pointer keeps the command alive, and the index stays usable, even if Start
        // changes the list.
        const SharedPtr<EffectCommand> command = commands[i];
        command->Start();
    }
}

} // namespace Kit
