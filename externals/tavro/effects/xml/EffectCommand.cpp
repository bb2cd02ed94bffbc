/*
 * Turns one parsed command into something that can be played. ParseAttributes stores names only;
 * Bind looks the action up in the effect's table, turns param names into pointers to the effect's
 * floats and prepares a tween; Start then writes values or hands that tween to the effect's
 * manager. The id has to be set before Bind, because the tween takes its name from it and
 * completions are matched by that name.
 */
#include "tavro/effects/xml/EffectCommand.h"

#include "platform/sys/Excerpt.h"
#include "tavro/FatalDataError.h"
#include "tavro/effects/xml/XmlEffect.h"

namespace Kit {

// Leaves id, targets, boundAction, tween and owner at their defaults: the targets point into one
// effect's floats, so a copy made for another effect has to be bound itself.
EffectCommand::EffectCommand(const EffectCommand& other)
    : action(other.action), actionOnComplete(other.actionOnComplete), blockOnComplete(other.blockOnComplete),
      onComplete(other.onComplete)
{
}

EffectCommand::~EffectCommand() = default;

void EffectCommand::ParseAttributes(const pugi::xml_node& node)
{
    action = node.attribute("action").value();
    actionOnComplete = node.attribute("action_on_complete").value();
    blockOnComplete = node.attribute("block_on_complete").value();
    onComplete = node.attribute("on_complete").value();
    targets.clear();
}

float* EffectCommand::ResolveParam(const std::string& paramName) const
{
    return owner ? owner->ResolveParam(paramName) : nullptr;
}

void EffectCommand::FreeTween()
{
    tween.reset();
}

void EffectCommand::Bind(XmlEffect* effect)
{
    targets.clear();
    owner = effect;
    auto found = owner->actions.find(action);
    if (found == owner->actions.end())
        FatalDataError("EffectCommand: Action '" + plat::ExcerptCp1251(action) + "' was not found");
    boundAction = found->second;
    const XmlEffectAction& a = *boundAction;
    // One target per param, a null one where the name addresses nothing, so positions stay paired.
    targets.reserve(a.params.size());
    for (const std::string& param : a.params)
        targets.push_back(ResolveParam(param));

    FreeTween();
    // These types get no tween, so Start gives the manager nothing whose completion could lead to
    // the follow-up block.
    if (a.type == ANIM_SET || a.type == ANIM_SETIMAGE) return;
    if (a.type == ANIM_WAIT) {
        tween = std::make_unique<tween::TweenerParam>(a.time, tween::LINEAR, tween::EASE_OUT, 0.0f);
    } else {
        tween = std::make_unique<tween::TweenerParam>(a.time, a.transition, a.equation, 0.0f);
        // A position without a to value is neither tweened nor set.
        for (size_t i = 0; i < targets.size() && i < a.toValues.size(); ++i) {
            // With params "x,foo,y" and to values 1,2,3, the null target for "foo" is skipped and
            // y still gets 3, not 2.
            if (targets[i]) tween->AddProperty(targets[i], a.toValues[i]);
        }
    }
    tween->name = id;
}

void EffectCommand::Start()
{
    // A command that was never bound starts nothing.
    if (!boundAction || !owner) return;
    const XmlEffectAction& a = *boundAction;
    switch (a.type) {
    case ANIM_SET:
        for (size_t i = 0; i < targets.size() && i < a.toValues.size(); ++i) {
            if (targets[i]) *targets[i] = a.toValues[i];
        }
        return;
    case ANIM_SETIMAGE:
        owner->SetImageById(a.imageId);
        return;
    case ANIM_WAIT:
        if (tween) owner->mTweener.AddTween(*tween);
        return;
    default:
        // A position without a from value keeps its current value.
        for (size_t i = 0; i < targets.size() && i < a.fromValues.size(); ++i) {
            if (targets[i]) *targets[i] = a.fromValues[i];
        }
        if (tween) owner->mTweener.AddTween(*tween);
        return;
    }
}

void EffectCommand::RunCompletionBlock()
{
    // An empty name ends the chain here; a name without a block is fatal in RunBlock.
    if (owner && !blockOnComplete.empty()) owner->RunBlock(blockOnComplete);
}

} // namespace Kit
