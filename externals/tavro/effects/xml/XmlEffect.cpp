/*
 * Plays animation scripts. A file is parsed once per name into a cached ParsedScript, from which
 * Load gives the effect its own actions and blocks. Start and Reset bind the commands and empty
 * the tweener; RunBlock then starts commands, whose tweens change the effect's floats. OnTweenStep
 * carries the floats into the drawing state, and OnTweenComplete finds the command by the tween's
 * name and may run a further block, so a script advances from completion to completion.
 */
#include "tavro/effects/xml/XmlEffect.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/app/AppBase.h"
#include "platform/sys/Excerpt.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlLoad.h"

#include <memory>
#include <utility>

namespace Kit {

namespace detail {

// A script as its file says, before any effect binds it.
struct ParsedScript
{
    std::map<std::string, SharedPtr<XmlEffectAction>> actions;
    std::map<std::string, SharedPtr<EffectBlock>> blocks;
};

void ParseScript(const pugi::xml_document& document, ParsedScript& script)
{
    script.actions.clear();
    script.blocks.clear();
    const pugi::xml_node root = document.child("animation");
    for (pugi::xml_node node = root.child("commands").first_child(); node; node = node.next_sibling()) {
        // Nodes without an id are skipped, since nothing could refer to them; the element's own
        // name is not checked.
        if (!node.attribute("id")) continue;
        SharedPtr<XmlEffectAction> action(KIT_NEW XmlEffectAction());
        action->Parse(node);
        // When an id appears twice, the later element replaces the earlier one.
        script.actions[action->id] = action;
    }
    for (pugi::xml_node node = root.child("program").first_child(); node; node = node.next_sibling()) {
        if (!node.attribute("id")) continue;
        SharedPtr<EffectBlock> block(KIT_NEW EffectBlock());
        block->Parse(node);
        script.blocks[block->id] = block;
    }
}

// Parsed scripts by name. Main thread only, as every effect.
std::map<std::string, std::shared_ptr<const ParsedScript>>& ScriptCache()
{
    static std::map<std::string, std::shared_ptr<const ParsedScript>> cache;
    return cache;
}

std::shared_ptr<const ParsedScript> ReadScript(const std::string& name)
{
    auto& cache = ScriptCache();
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    pugi::xml_document document;
    const pugi::xml_parse_result result = LoadXmlDocument(document, "res/animations/" + name + ".xml");
    if (result.status != pugi::status_ok)
        FatalDataError("animation '" + plat::ExcerptCp1251(name) + "' parse error: '" + result.description() +
                       "'");
    auto script = std::make_shared<ParsedScript>();
    ParseScript(document, *script);
    // Shared as const: effects copy from the cached script and cannot alter it for one another.
    cache[name] = script;
    return script;
}

} // namespace detail

XmlEffect::XmlEffect() = default;

XmlEffect::~XmlEffect()
{
    // The commands' tweens point into this effect; the manager's copies go with it.
    mTweener.RemoveAllTweens();
}

void XmlEffect::Load(const std::string& scriptName)
{
    try {
        name = scriptName;
        // The tables are emptied before the file is read, so a failed load leaves the new name
        // with empty tables. Tweens already running are not removed here; their targets are this
        // effect's own floats and stay valid, and their completions find no command.
        actions.clear();
        commands.clear();
        blocks.clear();
        const std::shared_ptr<const detail::ParsedScript> script = detail::ReadScript(scriptName);
        // Own copies: owners change actions of one effect, and commands are bound per effect.
        for (const auto& [id, action] : script->actions)
            actions[id] = SharedPtr<XmlEffectAction>(KIT_NEW XmlEffectAction(*action));
        for (const auto& [id, block] : script->blocks)
            blocks[id] = SharedPtr<EffectBlock>(KIT_NEW EffectBlock(*block));
    } catch (const FatalDataException&) {
        throw; // already reported
    } catch (...) {
        FatalDataError("XmlEffect::Load( '" + plat::ExcerptCp1251(scriptName) + "' ) failed");
    }
}

void XmlEffect::Parse(const pugi::xml_document& document)
{
    detail::ParsedScript script;
    detail::ParseScript(document, script);
    // The script is local to this call and bypasses the cache, so its records can be moved in
    // without the copying that Load needs. The effect's name stays as it was.
    actions = std::move(script.actions);
    blocks = std::move(script.blocks);
    commands.clear();
}

void XmlEffect::ClearScriptCache()
{
    detail::ScriptCache().clear();
}

float* XmlEffect::ResolveParam(const std::string& paramName)
{
    // The order has to match AnimParam and kAnimParamNames: the index of the matching name picks
    // the pointer. The pointers lead into this object and are valid only as long as it lives.
    float* values[PARAM_COUNT] = {&x,     &y,      &alpha,  &scalex, &scaley,
                                  &angle, &param1, &param2, &param3, &param4};
    for (int i = 0; i < PARAM_COUNT; ++i) {
        if (kAnimParamNames[size_t(i)] == paramName) return values[i];
    }
    return nullptr;
}

void XmlEffect::BindBlocks()
{
    // Start and Reset remove every tween right after binding, so no tween still running needs the
    // commands of an earlier binding: the registry starts afresh instead of growing at every start.
    commands.clear();
    for (auto& [id, block] : blocks)
        block->Bind(*this);
}

void XmlEffect::Start()
{
    BindBlocks();
    BaseEffect::Start();
    // This has to come before RunBlock, which adds the first tweens of the new run. The animated
    // floats are not reset here, so a param without a from value begins where the last run left
    // it.
    mTweener.RemoveAllTweens();
    // Each script played through Start needs a block with this id; without one RunBlock reports a
    // fatal data error.
    RunBlock("start");
}

void XmlEffect::Reset()
{
    BindBlocks();
    BaseEffect::Start();
    mTweener.RemoveAllTweens();
}

void XmlEffect::RunBlock(const std::string& blockId)
{
    auto found = blocks.find(blockId);
    if (found == blocks.end())
        FatalDataError("XmlEffect: Block '" + plat::ExcerptCp1251(blockId) + "' was not found");
    // A reference of its own keeps the block alive while its commands start, even if the table
    // changes meanwhile.
    const SharedPtr<EffectBlock> block = found->second;
    block->Run();
}

SharedPtr<XmlEffectAction> XmlEffect::GetAction(const std::string& actionId)
{
    auto found = actions.find(actionId);
    if (found == actions.end())
        FatalDataError("XmlEffect: EffectAction '" + plat::ExcerptCp1251(actionId) + "' was not found");
    return found->second;
}

void XmlEffect::SetImageById(const std::string& imageId)
{
    if (imageId.empty()) return;
    SetImage(::LookupImage(imageId, true));
}

void XmlEffect::OnTweenStep(const tween::TweenerParam&)
{
    // Values written by "set" commands and from lists change only the floats; they reach the
    // drawing state here, with the next tween step. The angle and param1 to param4 are not copied,
    // so owners read those from the effect directly.
    mAlpha = alpha;
    mScaleX = scalex;
    mScaleY = scaley;
    mOffset.x = x;
    mOffset.y = y;
}

void XmlEffect::OnTweenComplete(const tween::TweenerParam& param)
{
    auto found = commands.find(param.name);
    if (found == commands.end()) return; // a tween of a script loaded since
    // Kept apart from the registry: the listener may restart the effect, which binds anew.
    const SharedPtr<EffectCommand> command = found->second;
    const std::string tag = command->onComplete;
    const std::string actionId = command->action;
    if (tag == "stop") {
        // Stopping comes before the report, so a listener that starts the effect again is not
        // undone by it. The return means that a block_on_complete on such a command is not run.
        Stop();
        if (listener) listener->OnEffectComplete(name, tag, actionId);
        return;
    }
    // Completions are reported whatever the tag, an empty one included.
    if (listener) listener->OnEffectComplete(name, tag, actionId);
    if (tag == "stop_no_hide") return;
    // Runs after the listener, so changes the listener makes to the blocks already count for the
    // follow-up.
    command->RunCompletionBlock();
}

} // namespace Kit
