// One command of an animation script's block: plays an action, and says what follows its end.
#pragma once

#include "platform/tween/TweenerParam.h"
#include "tavro/SharedPtr.h"
#include "tavro/effects/xml/XmlEffectAction.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Kit {

class XmlEffect;

class EffectCommand
{
public:
    EffectCommand() = default;
    // A fresh command with the parsed attributes of another (nothing of its binding).
    EffectCommand(const EffectCommand& other);
    EffectCommand& operator=(const EffectCommand&) = delete;
    virtual ~EffectCommand();

    // Reads "action", "action_on_complete", "block_on_complete" and "on_complete"; no targets.
    void ParseAttributes(const pugi::xml_node& node);
    // Finds the action in the owner's table (a missing one is a fatal data error), one target per
    // param (null for a name that addresses nothing) and builds the tween named with the id.
    void Bind(XmlEffect* owner);
    // The owner's value of that name, or null.
    float* ResolveParam(const std::string& name) const;
    void FreeTween();
    // Plays the bound action: sets values, changes the image or adds the tween to the owner's manager.
    void Start();
    // Runs the block named by block_on_complete, when there is one.
    void RunCompletionBlock();

    std::string id; // given at binding
    std::string action;
    std::string actionOnComplete; // kept, not played
    std::string blockOnComplete;
    std::string onComplete;
    std::vector<float*> targets;
    SharedPtr<XmlEffectAction> boundAction;
    std::unique_ptr<tween::TweenerParam> tween; // none for "set" and "setimage"
    XmlEffect* owner = nullptr;                 // not owned
};

} // namespace Kit
